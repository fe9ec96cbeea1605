// The log calls through the process-wide sink into a ring on an in-memory block.
#include "platform/Tracer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "classlib/CMemFile.h"
#include "platform/Log.h"
#include "os/AutoResetEvent.h"
#include "os/Thread.h"
#include "os/Utf16.h"

namespace quillora {
namespace {

// Waits without limit: on a loaded machine (Wine above all) a contended wait can pass the
// writer's time-out, which would detach the tracer in the middle of a test. Time-outs
// are simulated with refuse instead.
class InProcessLock : public TraceLock {
 public:
  // The time-out argument is ignored. With refuse set the call fails before it touches the event,
  // so a refused acquire takes nothing and needs no release.
  bool acquire(uint32_t) override { return !refuse.load() && event_.wait(); }
  void release() override { event_.set(); }
  std::atomic<bool> refuse{false};

 private:
  // Starts set, so the first acquire passes; a wait takes the signal and release gives it back.
  os::AutoResetEvent event_{true};
};

class TracerTest : public ::testing::Test {
 protected:
  TracerTest() {
    TraceRing::initialise(block.data());
    attachTracer(&ring);
  }
  // The members are destroyed after this body, so the tracer lets go of the ring while ring, lock
  // and block still exist.
  ~TracerTest() override { attachTracer(nullptr); }

  std::string dump(const wchar_t* heading = nullptr) {
    CMemFile file;
    writeTraceDump(heading, file);
    os::Utf16String text;
    // Joins two bytes, low byte first: 0x41 0x00 becomes 0x0041. The bound i + 1 leaves out an odd
    // last byte.
    for (uint64_t i = 0; i + 1 < file.GetLength(); i += 2) {
      text += static_cast<os::Utf16Char>(file.GetData()[i] | file.GetData()[i + 1] << 8);
    }
    return os::utf16ToUtf8(text);
  }
  // Text fields of the entry lines, oldest first.
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    const std::string text = dump();
    // Entry lines are the ones with seven fields: time, delta, level, category, text,
    // file and line.
    for (size_t at = 0, stop; (stop = text.find("\r\n", at)) != std::string::npos; at = stop + 2) {
      std::vector<std::string> fields;
      std::stringstream line(text.substr(at, stop - at));
      for (std::string field; std::getline(line, field, '\t');) fields.push_back(field);
      if (fields.size() != 7) continue;
      // For a field of blanks only, the search gives npos, and npos + 1 wraps to 0, so the whole
      // field is erased.
      fields[4].erase(fields[4].find_last_not_of(' ') + 1);
      out.push_back(fields[4]);
    }
    return out;
  }
  // Copies the bytes out instead of casting the pointer, which keeps clear of alignment and
  // aliasing rules.
  int32_t header(uint32_t at) const {
    int32_t value;
    std::memcpy(&value, block.data() + at, sizeof value);
    return value;
  }

  // Declared before ring, which is built on block and lock: members are constructed in this order
  // and destroyed in reverse.
  std::vector<unsigned char> block = std::vector<unsigned char>(TraceRing::kBlockSize);
  InProcessLock lock;
  TraceRing ring{block.data(), block.size(), lock, 20};
};

TEST_F(TracerTest, LogCallsBecomeEntriesWithLevelPositionAndFormattedText) {
  // One position shared by the three calls, so that the line number expected below is known.
  const SourcePos here = QX_HERE;
  logInfo(here, "QX", "n=%d %s", 5, "five");
  logError(here, "QX:Strk", "failed %s", "read");
  logDebug(here, "QX", "%05.1f", 2.5);
  const std::string text = dump();
  const std::string position = std::string("\t") + __FILE__ + "\t(" + std::to_string(here.line) + ")\r\n";
  EXPECT_NE(text.find("\t1    \tQX                       \tn=5 five"), std::string::npos) << text;
  EXPECT_NE(text.find("\t2    \tQX:Strk                  \tfailed read"), std::string::npos);
  EXPECT_NE(text.find("\t6    \tQX                       \t002.5"), std::string::npos);
  EXPECT_NE(text.find(position), std::string::npos) << text;
  EXPECT_EQ(texts().size(), 3u);
}

TEST_F(TracerTest, LongFormattedTextIsCutSafely) {
  // The formatted text would have 10001 characters. The sink cuts it at 1023, before the bar at
  // offset 5000, and the entry keeps 319 of those, so only x is left.
  const std::string longText(5000, 'x');
  logInfo(QX_HERE, "QX", "%s|%s", longText.c_str(), longText.c_str());
  EXPECT_EQ(texts(), std::vector<std::string>{std::string(319, 'x')});
}

TEST_F(TracerTest, ProcessNotAttachedTracesNothingAndDumpsOnlyItsFrame) {
  attachTracer(nullptr);
  EXPECT_EQ(traceSink(), &emptyTraceSink);
  logError(QX_HERE, "QX", "lost");
  // The ring outlives its detachment, so its header can still show that nothing was written.
  EXPECT_EQ(header(TraceRing::kNextAt), 0);
  const std::string text = dump(L"Crash in board mode");
  // "yyyy-mm-dd hh:mm:ss" twice, the same time in both lines.
  ASSERT_EQ(text.size(), 21u + 28 + 2 + 26) << text;
  // The heading's 19 characters and the line end make 21, where the first stamp begins. The other
  // lengths asserted are 28 (stamp 19, " WRITE " 7, line end 2), 2 for the blank line and 26 (19 +
  // 5 + 2).
  const std::string stamp = text.substr(21, 19);
  EXPECT_EQ(text, "Crash in board mode\r\n" + stamp + " WRITE \r\n\r\n" + stamp + " END \r\n");
  EXPECT_EQ(stamp.find_first_not_of("0123456789-: "), std::string::npos) << stamp;
}

TEST_F(TracerTest, LockTimeOutDropsTheEntryAndStopsTracingForGood) {
  logInfo(QX_HERE, "QX", "before");
  lock.refuse = true;
  logInfo(QX_HERE, "QX", "dropped");
  // The lock can be had again from here on, so what stays untraced below is due to the stop and
  // not to the lock.
  lock.refuse = false;
  EXPECT_FALSE(tracerWriting());
  EXPECT_EQ(traceSink(), &emptyTraceSink);
  logInfo(QX_HERE, "QX", "after");
  // Goes around the sink, which is already the empty one: holdAttachment itself has to turn the
  // entry away.
  writeTraceEntry("a.cpp", 1, kTraceInfo, "QX", "direct");
  EXPECT_EQ(texts(), std::vector<std::string>{"before"}) << "the ring stays readable for the dump";
}

TEST_F(TracerTest, ExceptionThatEndsAThreadIsTraced) {
  os::Thread worker;
  ASSERT_TRUE(worker.start([] { throw std::runtime_error("disk full"); }));
  // Joined before the dump, so that the worker's entry is in the ring when it is read.
  worker.join();
  const std::string text = dump();
  EXPECT_NE(text.find("\t2    \tQX                       \tthread ended by an exception: disk full"), std::string::npos)
      << text;
}

TEST_F(TracerTest, ThreadsLogConcurrently) {
  constexpr int kThreads = 4;
  constexpr int kEach = 100;
  std::vector<std::unique_ptr<os::Thread>> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.push_back(std::make_unique<os::Thread>());
    threads.back()->start([t] {
      for (int i = 0; i < kEach; ++i) logInfo(QX_HERE, "QX", "%d %d", t, i);
    });
  }
  for (auto& thread : threads) thread->join();
  EXPECT_TRUE(tracerWriting());
  // 400 entries go through 256 places: the next one is 400 % 256 = 144. The overrun count expected
  // is 145, one more than the 144 entries overwritten.
  EXPECT_EQ(header(TraceRing::kNextAt), kThreads * kEach % 256);
  EXPECT_EQ(header(TraceRing::kOverrunsAt), kThreads * kEach - 255);
  const std::vector<std::string> lines = texts();
  ASSERT_EQ(lines.size(), 256u);
  // Starts at -1 so that entry 0 of a thread passes. The oldest entries are overwritten, so a
  // thread's numbers may begin anywhere but must rise.
  std::vector<int> last(kThreads, -1);
  for (const std::string& line : lines) {
    // The text is "thread i"; stoi stops at the blank, and the second call starts behind it.
    const int t = std::stoi(line);
    const int i = std::stoi(line.substr(line.find(' ') + 1));
    EXPECT_GT(i, last[t]) << "thread " << t << " out of order";
    last[t] = i;
  }
}

TEST_F(TracerTest, ReattachingFreesTheOldRingOnlyOnceNoThreadUsesIt) {
  // A ring with its own memory and lock, with one entry, freed as soon as the next one
  // is attached.
  struct OwnRing {
    OwnRing() {
      TraceRing::initialise(block.data());
      ring.write("a.cpp", 1, kTraceInfo, "QX", "first");
    }
    std::vector<unsigned char> block = std::vector<unsigned char>(TraceRing::kBlockSize);
    InProcessLock lock;
    TraceRing ring{block.data(), block.size(), lock, 20};
  };
  // Other threads either write or dump; not both, as the dump reads without the lock.
  struct Case {
    const char* what;
    void (*use)(int thread, int i);
  };
  const Case cases[] = {
      {"writers", [](int thread, int i) { logInfo(QX_HERE, "QX", "%d %d", thread, i); }},
      {"dumps",
       [](int, int) {
         CMemFile file;
         writeTraceDump(nullptr, file);
       }},
  };
  constexpr int kThreads = 3;
  constexpr int kRounds = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::atomic<bool> stop{false};
    std::vector<std::unique_ptr<os::Thread>> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.push_back(std::make_unique<os::Thread>());
      // stop and c are captured by reference: both outlive the threads, which are joined within
      // the same pass of the loop. t changes, so it is copied.
      threads.back()->start([&stop, &c, t] {
        for (int i = 0; !stop.load(); ++i) c.use(t, i);
      });
    }
    std::unique_ptr<OwnRing> attached;
    for (int round = 0; round < kRounds; ++round) {
      auto next = std::make_unique<OwnRing>();
      attachTracer(&next->ring);
      // Runs only after attachTracer has returned. Were a thread still inside the old ring, it
      // would now use freed memory. In the first round nothing is freed here, since the ring
      // replaced is the fixture's or none.
      attached = std::move(next);  // frees the ring attached before
    }
    stop.store(true);
    for (auto& thread : threads) thread->join();
    // Still true only if no writer's lock wait failed during the 200 exchanges.
    EXPECT_TRUE(tracerWriting());
    attachTracer(nullptr);  // before the last ring is freed
  }
}

}  // namespace
}  // namespace quillora
