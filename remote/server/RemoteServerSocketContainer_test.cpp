#include "remote/server/RemoteServerSocketContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "os/FileSystemTestSupport.h"
#include "platform/net/NetTestSupport.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' count of heap bytes in use (their allocator interface).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#define QUILLORA_HEAP_IN_USE 1
#endif

namespace quillora::remote {
namespace {

using os::TcpSocket;
using Wait = TcpSocket::Wait;
constexpr uint32_t kLong = 20000;

// Records the callbacks, one line each, under the container's callback lock.
class RecordingServer : public RemoteServerSocketContainer {
 public:
  explicit RecordingServer(Setup setup) : RemoteServerSocketContainer(std::move(setup)) {}
  ~RecordingServer() override { stop(); }

  std::vector<std::string> events() {
    os::MutexLock lock(callbackLock());
    return events_;
  }
  // Waits until count event lines equal to line were recorded; false after kLong.
  bool waitForCount(const std::string& line, long count) {
    for (int i = 0; i < 2000; ++i) {
      if (this->count(line) >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // Waits until an event line equal to line was recorded; false after kLong.
  bool waitFor(const std::string& line) {
    for (int i = 0; i < 2000; ++i) {
      {
        os::MutexLock lock(callbackLock());
        for (const std::string& e : events_)
          if (e == line) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  os::Utf16String fileToSend;

  // The presenter's answer to the last question about 127.0.0.<host>.
  void answer(uint8_t host, bool allow) {
    const uint32_t address = 0x7F000000u | host;
    answerApproval(address, question(host), allow);
  }
  uint32_t question(uint8_t host) {
    os::MutexLock lock(callbackLock());
    const auto found = questions_.find(0x7F000000u | host);
    return found == questions_.end() ? 0 : found->second;
  }
  long count(const std::string& line) {
    os::MutexLock lock(callbackLock());
    return std::count(events_.begin(), events_.end(), line);
  }

 protected:
  void onConnect(uint32_t) override { record("connect"); }
  void onDisconnect(uint32_t) override { events_.push_back("disconnect"); }
  void onCommand(uint32_t, const char* text, size_t length) override {
    events_.push_back("cmd " + std::string(text, length));
  }
  void onUpload(uint32_t, uint8_t kind, uint32_t size) override {
    events_.push_back("upload " + std::to_string(kind) + " " + std::to_string(size));
  }
  void onSendQueued() override {
    record("queued");
    if (!fileToSend.empty()) record(sendFile(fileToSend) ? "file sent" : "file not sent");
  }
  void onSendProgress(int percent) override { events_.push_back("sent " + std::to_string(percent)); }
  void onReceiveProgress(uint8_t kind, int percent) override {
    events_.push_back("progress " + std::to_string(kind) + " " + std::to_string(percent));
  }
  void onApprovalNeeded(uint32_t peer, uint32_t question) override {
    events_.push_back("ask " + std::to_string(peer & 255));
    questions_[peer] = question;
  }

 private:
  void record(const std::string& line) {
    os::MutexLock lock(callbackLock());
    events_.push_back(line);
  }
  std::vector<std::string> events_;
  std::map<uint32_t, uint32_t> questions_;  // address -> the last question asked about it
};

// Files in memory, except the upload, whose bytes are only counted: what the server holds
// of a large upload shows in the heap, not in the file.
class CountingFileSystem : public os::testsupport::MemoryFileSystem {
 public:
  os::OsError open(os::Utf16View path, OpenMode mode, std::unique_ptr<os::File>& out) override {
    if (!countUpload || mode != OpenMode::create) return MemoryFileSystem::open(path, mode, out);
    out = std::make_unique<CountingFile>(written);
    return 0;
  }
  bool countUpload = false;
  std::atomic<uint64_t> written{0};

 private:
  class CountingFile : public os::File {
   public:
    explicit CountingFile(std::atomic<uint64_t>& written) : written_(written) {}
    os::OsError read(void*, uint32_t, uint32_t& done) override {
      done = 0;
      return 0;
    }
    os::OsError write(const void*, uint32_t count) override {
      written_ += count;
      return 0;
    }
    os::OsError seek(int64_t) override { return 0; }
    os::OsError size(int64_t& out) override {
      out = static_cast<int64_t>(written_.load());
      return 0;
    }
    os::OsError flush() override { return 0; }

   private:
    std::atomic<uint64_t>& written_;
  };
};

struct Fixture {
  net::testsupport::ManualClock clock;
  CountingFileSystem files;
  RecordingServer server;

  Fixture() : server(setup()) {
    EXPECT_EQ(files.makeFolder(os::utf8ToUtf16("C:\\up")), 0u);
    EXPECT_TRUE(server.start());
  }

  RemoteServerSocketContainer::Setup setup() {
    RemoteServerSocketContainer::Setup s;
    s.listenOn = os::SocketAddress::loopback(0);
    s.clock = &clock;
    s.files = &files;
    s.uploadPath = os::utf8ToUtf16("C:\\up\\~BQ1");
    return s;
  }

  // A phone on 127.0.0.<host>.
  std::unique_ptr<TcpSocket> connect(uint8_t host = 2) {
    auto phone = std::make_unique<TcpSocket>();
    EXPECT_TRUE(phone->open());
    EXPECT_TRUE(phone->bind(os::SocketAddress::ipv4(0x7F000000u | host, 0)));
    EXPECT_EQ(phone->connect(os::SocketAddress::loopback(server.port()), kLong), Wait::kReady);
    return phone;
  }
};

bool send(TcpSocket& phone, const std::string& bytes) {
  return phone.sendAll(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), kLong);
}

std::string receive(TcpSocket& phone, size_t count) {
  std::string got;
  uint8_t buffer[4096];
  while (got.size() < count) {
    int32_t length = 0;
    if (phone.receive(buffer, sizeof buffer, length, kLong) != Wait::kReady || length == 0) break;
    got.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(length));
  }
  return got;
}

// Whether the server closed the phone's connection.
bool closedByServer(TcpSocket& phone) {
  uint8_t buffer[64];
  for (;;) {
    int32_t length = 0;
    const Wait got = phone.receive(buffer, sizeof buffer, length, kLong);
    if (got == Wait::kError || (got == Wait::kReady && length == 0)) return true;
    if (got != Wait::kReady) return false;
  }
}

std::string frame(uint8_t kind, const std::string& data) {
  std::string out(1, static_cast<char>(kind));
  const uint32_t total = static_cast<uint32_t>(data.size() + 5);
  for (int i = 0; i < 4; ++i) out += static_cast<char>(total >> (8 * i));
  return out + data;
}

TEST(RemoteServerSocketContainer, RequestsWaitForThePresenterAndRunInOrderOnceAllowed) {
  Fixture f;
  auto phone = f.connect();
  ASSERT_TRUE(f.server.waitFor("connect"));
  ASSERT_TRUE(send(*phone, R"({"cmd":"undo"}{"cmd":"redo"})"));
  ASSERT_TRUE(f.server.waitFor("ask 2"));
  EXPECT_EQ(f.server.events(), (std::vector<std::string>{"connect", "ask 2"}));

  f.server.answer(2, true);
  // The second request may still be on its way from the reading thread when the first
  // one asks.
  ASSERT_TRUE(f.server.waitFor(R"(cmd {"cmd":"redo"})"));
  EXPECT_EQ(f.server.events(),
            (std::vector<std::string>{"connect", "ask 2", R"(cmd {"cmd":"undo"})", R"(cmd {"cmd":"redo"})"}));
  // Allowed now: requests and uploads go straight through, however the reads fall.
  const std::string upload = frame(0x40, "0123456789");
  ASSERT_TRUE(send(*phone, upload.substr(0, 8)));
  ASSERT_TRUE(f.server.waitFor("progress 64 30"));
  ASSERT_TRUE(send(*phone, upload.substr(8) + "{}"));
  ASSERT_TRUE(f.server.waitFor("cmd {}"));
  EXPECT_TRUE(f.server.waitFor("upload 64 10"));

  // Replies and a file go out on the send thread.
  ASSERT_TRUE(f.server.sendText("{\"type\":\"response\",\"code\":0}", 28));
  EXPECT_EQ(receive(*phone, 28), "{\"type\":\"response\",\"code\":0}");
  std::unique_ptr<os::File> file;
  ASSERT_EQ(f.files.open(os::utf8ToUtf16("C:\\out.bin"), os::FileSystem::OpenMode::create, file), 0u);
  const std::string content(10'000, 'q');
  ASSERT_EQ(file->write(content.data(), static_cast<uint32_t>(content.size())), 0u);
  file.reset();
  f.server.fileToSend = os::utf8ToUtf16("C:\\out.bin");
  f.server.queueSend();
  const std::string got = receive(*phone, 10'005);
  EXPECT_EQ(got.substr(0, 5), std::string("\x80\x15\x27\0\0", 5));
  EXPECT_EQ(got.substr(5), content);
  ASSERT_TRUE(f.server.waitFor("file sent"));
  EXPECT_TRUE(f.server.waitFor("sent 40") && f.server.waitFor("sent 81") && f.server.waitFor("sent 100"))
      << ::testing::PrintToString(f.server.events());

  phone.reset();
  EXPECT_TRUE(f.server.waitFor("disconnect"));
}

TEST(RemoteServerSocketContainer, ADeniedOrUnansweredPhoneIsDroppedAndTurnedAway) {
  Fixture f;
  auto phone = f.connect(3);
  ASSERT_TRUE(send(*phone, R"({"cmd":"getBackup"})"));
  ASSERT_TRUE(f.server.waitFor("ask 3"));
  f.server.answer(3, false);
  EXPECT_TRUE(closedByServer(*phone));
  ASSERT_TRUE(f.server.waitFor("disconnect"));
  // Turned away at once now, without a word to the board.
  auto again = f.connect(3);
  EXPECT_TRUE(closedByServer(*again));

  // Another phone that gets no answer within the time is dropped too.
  auto other = f.connect(4);
  ASSERT_TRUE(send(*other, "{}"));
  ASSERT_TRUE(f.server.waitFor("ask 4"));
  f.clock.advance(RemoteAccessGate::kAnswerWithinMs);
  EXPECT_TRUE(closedByServer(*other));
  for (const std::string& e : f.server.events()) EXPECT_NE(e.rfind("cmd", 0), 0u) << e;
}

// The teacher's phone is asked about; a stranger's waits behind it with a request to
// clear the board; the teacher's time runs out and the stranger is asked about. The
// presenter's late Allow for the teacher, or that question's number with the stranger's
// address, lets nobody in: only the stranger's own question does.
TEST(RemoteServerSocketContainer, AnAnswerSettlesOnlyTheQuestionItWasGivenFor) {
  Fixture f;
  auto teacher = f.connect(2);
  ASSERT_TRUE(send(*teacher, R"({"cmd":"undo"})"));
  ASSERT_TRUE(f.server.waitFor("ask 2"));
  const uint32_t teachersQuestion = f.server.question(2);
  auto stranger = f.connect(3);  // waits in the backlog
  ASSERT_TRUE(send(*stranger, R"({"cmd":"AllClear"})"));
  f.clock.advance(RemoteAccessGate::kAnswerWithinMs);
  EXPECT_TRUE(closedByServer(*teacher));
  ASSERT_TRUE(f.server.waitFor("ask 3"));
  const uint32_t strangersQuestion = f.server.question(3);
  EXPECT_NE(strangersQuestion, teachersQuestion);

  f.server.answerApproval(0x7F000002u, teachersQuestion, true);
  f.server.answerApproval(0x7F000003u, teachersQuestion, true);
  f.server.answerApproval(0x7F000002u, strangersQuestion, true);
  EXPECT_TRUE(f.server.questionOpen(0x7F000003u, strangersQuestion));
  for (const std::string& e : f.server.events()) EXPECT_NE(e.rfind("cmd", 0), 0u) << e;

  f.server.answerApproval(0x7F000003u, strangersQuestion, true);
  EXPECT_TRUE(f.server.waitFor(R"(cmd {"cmd":"AllClear"})"));
}

// Either asked about now, or closed at once; bounded.
bool askedOrClosed(RecordingServer& server, TcpSocket& phone, const std::string& ask, long asksBefore) {
  for (int i = 0; i < 2000; ++i) {
    if (server.count(ask) > asksBefore) return true;
    uint8_t byte;
    int32_t length = 0;
    const Wait got = phone.receive(&byte, 1, length, 10);
    if (got == Wait::kError || (got == Wait::kReady && length == 0)) return true;
  }
  return false;
}

// A phone that connects, asks and leaves before the answer, over and over, is asked about
// once: its leaving counts as a refusal, and it is turned away after it.
TEST(RemoteServerSocketContainer, APhoneLeavingBeforeTheAnswerOverAndOverIsAskedAboutOnce) {
  Fixture f;
  for (int i = 0; i < 20; ++i) {
    const long asks = f.server.count("ask 4");
    const long left = f.server.count("disconnect");
    auto phone = f.connect(4);
    send(*phone, R"({"cmd":"AllClear"})");  // a closed connection may refuse it
    ASSERT_TRUE(askedOrClosed(f.server, *phone, "ask 4", asks)) << i;
    const bool asked = f.server.count("ask 4") > asks;
    phone.reset();
    if (asked) ASSERT_TRUE(f.server.waitForCount("disconnect", left + 1)) << i;
  }
  EXPECT_EQ(f.server.count("ask 4"), 1);
}

// Six addresses ask and leave: four questions stand open for the presenter, the other two
// phones are let go without one and counted in the trace. A question whose phone left can
// still be allowed in its time, and lets that address in.
TEST(RemoteServerSocketContainer, AtMostFourQuestionsAreOpenTheRestAreLetGoAndCounted) {
  Fixture f;
  net::testsupport::TraceRecorder traces;
  for (uint8_t host = 10; host < 16; ++host) {
    const std::string ask = "ask " + std::to_string(host);
    const long left = f.server.count("disconnect");
    auto phone = f.connect(host);
    ASSERT_TRUE(send(*phone, "{}"));
    ASSERT_TRUE(askedOrClosed(f.server, *phone, ask, 0)) << ask;
    const bool asked = f.server.count(ask) == 1;
    EXPECT_EQ(asked, host < 14) << ask;
    phone.reset();
    ASSERT_TRUE(f.server.waitForCount("disconnect", left + 1)) << ask;
  }
  const std::vector<std::string> lines = traces.lines();
  const auto counted = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.rfind("I RemoteSvr: Let go without a question : 127.0.0.14 (4 questions open, 1 phones let go", 0) == 0;
  });
  EXPECT_NE(counted, lines.end()) << ::testing::PrintToString(lines);

  f.server.answer(10, true);
  auto back = f.connect(10);
  ASSERT_TRUE(send(*back, R"({"cmd":"redo"})"));
  EXPECT_TRUE(f.server.waitFor(R"(cmd {"cmd":"redo"})"));
  EXPECT_EQ(f.server.count("ask 10"), 1);
}

TEST(RemoteServerSocketContainer, AFrameBeforeApprovalOrABadByteDropsThePhone) {
  Fixture f;
  auto phone = f.connect();
  ASSERT_TRUE(send(*phone, frame(0x80, "abc")));
  EXPECT_TRUE(closedByServer(*phone));
  ASSERT_TRUE(f.server.waitFor("disconnect"));

  auto next = f.connect();
  ASSERT_TRUE(send(*next, "{}"));
  ASSERT_TRUE(f.server.waitFor("ask 2"));
  f.server.answer(2, true);
  ASSERT_TRUE(send(*next, "\x41zzzzz"));
  EXPECT_TRUE(closedByServer(*next));
}

TEST(RemoteServerSocketContainer, OneAppAtATime) {
  Fixture f;
  auto first = f.connect(2);
  ASSERT_TRUE(f.server.waitFor("connect"));
  auto second = f.connect(5);  // waits in the backlog
  ASSERT_TRUE(send(*second, "{}"));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  for (const std::string& e : f.server.events()) EXPECT_NE(e, "ask 5");
  first.reset();
  EXPECT_TRUE(f.server.waitFor("ask 5"));
}

TEST(RemoteServerSocketContainer, AnUploadThatCannotBeWrittenDropsThePhone) {
  Fixture f;
  f.files.failWith = [](os::testsupport::MemoryFileSystem::Op op, const std::string&) -> os::OsError {
    return op == os::testsupport::MemoryFileSystem::Op::write ? os::kErrorDiskFull : 0;
  };
  auto phone = f.connect();
  ASSERT_TRUE(send(*phone, "{}"));
  ASSERT_TRUE(f.server.waitFor("ask 2"));
  f.server.answer(2, true);
  ASSERT_TRUE(send(*phone, frame(0x40, "data")));
  EXPECT_TRUE(closedByServer(*phone));
  for (const std::string& e : f.server.events()) EXPECT_NE(e.rfind("upload", 0), 0u) << e;
  f.files.failWith = nullptr;
  auto again = f.connect();
  ASSERT_TRUE(send(*again, frame(0x40, "data")));
  EXPECT_TRUE(f.server.waitFor("upload 64 4"));
}

TEST(RemoteServerSocketContainer, APhoneThatLeavesInTheMiddleOfAFileEndsTheSend) {
  Fixture f;
  std::unique_ptr<os::File> file;
  ASSERT_EQ(f.files.open(os::utf8ToUtf16("C:\\big.bin"), os::FileSystem::OpenMode::create, file), 0u);
  const std::string block(1 << 20, 'b');
  for (int i = 0; i < 64; ++i) ASSERT_EQ(file->write(block.data(), static_cast<uint32_t>(block.size())), 0u);
  file.reset();
  auto phone = f.connect();
  ASSERT_TRUE(send(*phone, "{}"));
  ASSERT_TRUE(f.server.waitFor("ask 2"));
  f.server.answer(2, true);
  net::testsupport::TraceRecorder traces;
  f.server.fileToSend = os::utf8ToUtf16("C:\\big.bin");
  f.server.queueSend();
  EXPECT_GE(receive(*phone, 100'000).size(), 100'000u);
  phone.reset();
  EXPECT_TRUE(f.server.waitFor("file not sent"));
  const std::vector<std::string> lines = traces.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "I RemoteSvr: Send Error"), lines.end())
      << ::testing::PrintToString(lines);
  EXPECT_TRUE(f.server.waitFor("disconnect"));
}

TEST(RemoteServerSocketContainer, A512MegabyteUploadIsWrittenAsItArrivesNotHeld) {
  Fixture f;
  f.files.countUpload = true;
  auto phone = f.connect();
  ASSERT_TRUE(send(*phone, "{}"));
  ASSERT_TRUE(f.server.waitFor("ask 2"));
  f.server.answer(2, true);
  constexpr uint32_t kSize = 512u << 20;
  std::string start(1, '\x80');
  for (int i = 0; i < 4; ++i) start += static_cast<char>((kSize + 5) >> (8 * i));
  ASSERT_TRUE(send(*phone, start));
  const std::string piece(1 << 20, 'u');
#ifdef QUILLORA_HEAP_IN_USE
  const size_t before = __sanitizer_get_current_allocated_bytes();
  size_t most = before;
#endif
  for (uint32_t sent = 0; sent < kSize; sent += static_cast<uint32_t>(piece.size())) {
    ASSERT_TRUE(send(*phone, piece));
#ifdef QUILLORA_HEAP_IN_USE
    most = std::max(most, __sanitizer_get_current_allocated_bytes());
#endif
  }
  ASSERT_TRUE(f.server.waitFor("upload 128 536870912"));
  EXPECT_EQ(f.files.written.load(), kSize);
#ifdef QUILLORA_HEAP_IN_USE
  EXPECT_LE(most - before, 16u << 20) << "the upload is streamed to its file";
#endif
}

TEST(RemoteServerSocketContainer, StartsOnceAndStopsWithAPhoneConnected) {
  Fixture f;
  EXPECT_FALSE(f.server.start());
  auto phone = f.connect();
  ASSERT_TRUE(f.server.waitFor("connect"));
  f.server.stop();
  EXPECT_TRUE(closedByServer(*phone));
  EXPECT_FALSE(f.server.sendText("{}", 2));
}

}  // namespace
}  // namespace quillora::remote
