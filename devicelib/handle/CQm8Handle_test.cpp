/*
 * Drives a device handle end to end against a simulated HID port, checking return values and
 * last-error codes, the command lines the sensor logged, and what the notify was told. A rig joins
 * one port, one device and one handle. Calls go down through the handle to the port, and answers,
 * removals and download changes come back on other threads, so results are polled for rather than
 * read at once. Rigs alive together have separate ports but meet in the named client table and the
 * named download flag. That is why slots, packet ids and mode masks of one rig depend on which
 * others are open.
 */
#include "devicelib/handle/CQm8Handle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <time.h>
#endif

#include "devicelib/handle/Qm8Hid.h"
#include "devicelib/handle/Qm8HidErrors.h"
#include "devicelib/sim/SimHidPort.h"
#include "devicelib/sys/Qm8Processes.h"

namespace qm8_hid_library {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Polls on the calling thread. The predicate runs before the clock is looked at, so it is tried at
// least once, and a condition already true costs no sleep.
template <class Pred>
bool awaitTrue(Pred pred, std::chrono::milliseconds limit = 10s) {
  auto until = Clock::now() + limit;
  while (!pred()) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// What the notify saw, from whichever thread called it.
struct Seen {
  // Guards the two vectors only; the counters are atomic and are read without it.
  std::mutex lock;
  std::vector<bool> downloads;
  std::vector<std::pair<uint16_t, bool>> packets;  // kind, awaited
  std::atomic<int> removals{0};
  std::atomic<int> waits{0};
  std::atomic<int> reports{0};  // input reports, each seen just before the codec gets it

  // Returns a copy, so a case can compare it at leisure while another thread appends to the
  // original.
  std::vector<bool> Downloads() {
    std::lock_guard<std::mutex> hold(lock);
    return downloads;
  }
  std::vector<std::pair<uint16_t, bool>> Packets() {
    std::lock_guard<std::mutex> hold(lock);
    return packets;
  }
};

class Recorder : public CQm8Handle::IQm8HandleNotify {
 public:
  // Keeps a reference only. The handle owns the recorder, so the Seen must outlive the handle.
  explicit Recorder(Seen& seen) : seen_(seen) {}
  void OnWait(const Qm8DeviceContext&) override { ++seen_.waits; }
  void OnRemoved(const Qm8DeviceContext&) override { ++seen_.removals; }
  bool OnRawReport(const Qm8DeviceContext&, const uint8_t*, uint32_t) override {
    ++seen_.reports;
    // With false the report still goes on to the codec: the late-answer case gets its queued
    // reports back through OnPacket.
    return false;
  }
  void OnFirmwareDownload(const Qm8DeviceContext&, bool state) override {
    std::lock_guard<std::mutex> hold(seen_.lock);
    seen_.downloads.push_back(state);
  }
  void OnPacket(const Qm8DeviceContext&, const MmPacket& record, bool awaited) override {
    std::lock_guard<std::mutex> hold(seen_.lock);
    seen_.packets.emplace_back(record.kind, awaited);
  }

 private:
  Seen& seen_;
};

// One simulated sensor (or a silent device without one) and a handle on it.
struct Rig {
  explicit Rig(const std::string& script = "", bool withSensor = true) {
    SimScript parsed;
    std::string error;
    EXPECT_TRUE(ParseSimScript(script, parsed, error)) << error;
    // Without a sensor the device still opens and takes writes, but nothing answers. The cases
    // about time-outs, busy waits and unplugs rely on that.
    device = port.AddDevice(SimDeviceConfig{}, withSensor ? std::make_unique<SimSensor>(parsed, &log) : nullptr);
    handle = std::make_unique<CQm8Handle>(port);
    // Set before any opening, so that no event of the connection is missed.
    handle->SetNotify(std::make_unique<Recorder>(seen));
  }
  ~Rig() { handle.reset(); }
  bool Open() { return handle->Open(0x2200, 0x3100, 1, 0); }

  std::vector<std::string> Lines(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& line : log.Lines())
      if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    return out;
  }
  std::vector<std::string> Commands() { return Lines("host CMD"); }
  // Counts every command whose text begins with instant_mode=, and that includes the query
  // "instant_mode=?", not just requests for the mode.
  size_t InstantModeSends() {
    size_t n = 0;
    for (const std::string& line : Commands())
      if (line.find("\"instant_mode=") != std::string::npos) ++n;
    return n;
  }
  // Compares whole lines, so the packet id, the quotes and the eight hex digits must all match.
  bool Logged(const std::string& line) {
    auto lines = log.Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  // The order of these members matters: the sensor inside the port writes to the log, and the
  // handle uses both the port and, through its recorder, seen. Members are destroyed from the last
  // to the first, so each one goes before what it points at.
  SimWireLog log;
  SimHidPort port;
  int device = 0;
  Seen seen;
  std::unique_ptr<CQm8Handle> handle;
};

// The firmware tool's side of the download flag.
class DownloadTool {
 public:
  // Opens the section by the same name the handle uses, or creates it, so either side may come
  // first.
  DownloadTool() {
    bool created = false;
    EXPECT_TRUE(section_.Open(kDownloadLockName, kDownloadMemoryName, kSharedSectionBytes, created));
  }
  // The flag is the first four bytes of the section, written under the section's lock. Non-zero
  // stops the sends of every handle that sees this section, so a case that sets it has to put it
  // back to 0.
  void Set(int32_t value) {
    Qm8SectionLock hold(section_);
    std::memcpy(section_.Bytes(), &value, sizeof(value));
  }

 private:
  // This section is opened with a semaphore as its lock, while the client table's section in the
  // cases below uses the default kind.
  Qm8NamedSection section_{Qm8LockKind::Semaphore};
};

TEST(Qm8HandleInstantMode, TheTextOnTheWireCarriesTheLettersTimeAndExtraValue) {
  struct Case {
    int32_t mask, time, extra;
    const char* wire;
  };
  // Letters come out in ascending bit order: M 0x01, C 0x02, V 0x04, O 0x10, T 0x20, G 0x40, D
  // 0x80, S 0x100, X 0x200. The last mask, 0x3F7, is the sum of these nine and leaves out 0x08. An
  // extra value of -1 goes out as 0x00000000, just like 0.
  const Case cases[] = {
      {0x02, 1000, 1, "host CMD id=2 \"instant_mode=C,1000,0x00000001\""},
      {0x03, 1000, 0, "host CMD id=2 \"instant_mode=MC,1000,0x00000000\""},
      {0x30, 5000, -1, "host CMD id=2 \"instant_mode=OT,5000,0x00000000\""},
      {0x3F7, 1000, 0x1234abcd, "host CMD id=2 \"instant_mode=MCVOTGDSX,1000,0x1234abcd\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wire);
    // A new rig for each case: the previous one has closed by then, and the shared id counter
    // starts over, so the id is 2 every time.
    Rig rig;
    ASSERT_TRUE(rig.Open());
    EXPECT_EQ(rig.handle->SetInstantMode(c.mask, c.time, c.extra), 2);  // the packet id
    EXPECT_TRUE(awaitTrue([&] { return rig.Logged(c.wire); }));
  }
}

TEST(Qm8HandleInstantMode, AClientTextGoesThroughTheSameRequest) {
  Rig rig;
  ASSERT_TRUE(rig.Open());
  EXPECT_EQ(rig.handle->SendCommand("instant_mode=ot", true, 1000), 2);
  EXPECT_TRUE(awaitTrue([&] { return rig.Logged("host CMD id=2 \"instant_mode=OT,5000,0x00000000\""); }));
  // 70 % of the default 5000 ms is 3500 ms, which is 35 ticks of 100 ms.
  EXPECT_EQ(rig.handle->PeriodTicks(), 35);
}

TEST(Qm8HandleInstantMode, TheTextParserReadsLettersTimeAndExtraValue) {
  struct Case {
    const char* text;
    bool parsed;
    int32_t mask, time, extra;
  };
  // The time is read like a C literal, so 0x10 is 16 and 010 is 8, but the extra value is
  // hexadecimal without a prefix, so ff is 255. A time that is left out with its comma becomes
  // 5000, whereas a comma with nothing after it gives 0. A missing or empty extra value becomes
  // -1.
  const Case cases[] = {
      {"instant_mode=ot", true, 0x30, 5000, -1},
      {"instant_mode=C,1000,1", true, 0x02, 1000, 1},
      {"instant_mode=c,0x10,ff", true, 0x02, 16, 0xff},
      {"instant_mode=MC,010", true, 0x03, 8, -1},  // octal after a leading 0
      {"instant_mode=MC,1000,", true, 0x03, 1000, -1},
      {"instant_mode=Zx?,", true, 0x200, 0, -1},  // unknown letters are skipped
      {"instant_mode=?", false, 0, 0, 0},
      {"calibration_mode=8", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // No case expects -7, so an output the parser forgot to write shows up. After a refused text
    // the outputs are not looked at.
    int32_t mask = -7, time = -7, extra = -7;
    ASSERT_EQ(CQm8Handle::ParseInstantMode(c.text, mask, time, extra), c.parsed);
    if (!c.parsed) continue;
    EXPECT_EQ(mask, c.mask);
    EXPECT_EQ(time, c.time);
    EXPECT_EQ(extra, c.extra);
  }
}

TEST(Qm8HandleInstantMode, TimeZeroStopsTheRenewalAndSendsNothing) {
  Rig rig;
  ASSERT_TRUE(rig.Open());
  ASSERT_GT(rig.handle->SetInstantMode(0x20, 1000, -1), 0);
  // The first request has to be in the log before the count is compared at the end, or a late line
  // could pass for a renewal.
  ASSERT_TRUE(awaitTrue([&] { return rig.InstantModeSends() == 1; }));
  // The 1 here means success, not a packet id, since no packet is sent.
  EXPECT_EQ(rig.handle->SetInstantMode(0x20, 0, -1), 1);
  EXPECT_EQ(rig.handle->PeriodTicks(), 0);
  std::this_thread::sleep_for(1000ms);  // longer than a renewal period at 1000 ms
  EXPECT_EQ(rig.InstantModeSends(), 1u);
}

TEST(Qm8HandleInstantMode, TheRequestIsRenewedAtSeventyPercentOfItsTime) {
  Rig rig;
  ASSERT_TRUE(rig.Open());
  ASSERT_GT(rig.handle->SetInstantMode(0x20, 1000, -1), 0);
  EXPECT_EQ(rig.handle->PeriodTicks(), 7);
  std::vector<Clock::time_point> at;
  size_t seen = 0;
  ASSERT_TRUE(awaitTrue(
      [&] {
        // Each new line gets the time at which the poll found it, so the precision is that of the
        // polling, about a millisecond or more.
        size_t n = rig.InstantModeSends();
        for (; seen < n; ++seen) at.push_back(Clock::now());
        return at.size() >= 4;
      },
      5s));
  std::vector<long> gaps;
  // Starts at 2 to leave out the gap between the request itself and its first renewal. Four times
  // thus give two gaps, between renewals only.
  for (size_t i = 2; i < at.size(); ++i)
    gaps.push_back(static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(at[i] - at[i - 1]).count()));
  std::sort(gaps.begin(), gaps.end());
  // The expected gap is 7 ticks, 700 ms. With two gaps the index is 2 / 2 = 1, so the larger one
  // is tested; the bounds leave room for a busy machine.
  EXPECT_GE(gaps[gaps.size() / 2], 600);
  EXPECT_LE(gaps[gaps.size() / 2], 850);
}

// Times so short that 70 % of them is under one 100-ms tick still get a renewal at every
// tick; a period of 0 ticks would never renew, and the sensor would leave instant mode
// after its first 100 ms.
TEST(Qm8HandleInstantMode, ATimeShorterThanTwoTicksIsRenewedAtEveryTick) {
  struct Case {
    int32_t time, period;
  };
  // 70 % of 100 is 70 ms and of 142 is 99.4 ms, both under a tick and raised to 1. For 286 it is
  // 200.2 ms, which gives 2.
  const Case cases[] = {{100, 1}, {142, 1}, {286, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    Rig rig;
    ASSERT_TRUE(rig.Open());
    ASSERT_GT(rig.handle->SetInstantMode(0x20, c.time, -1), 0);
    EXPECT_EQ(rig.handle->PeriodTicks(), c.period);
  }
  Rig rig;
  ASSERT_TRUE(rig.Open());
  ASSERT_GT(rig.handle->SetInstantMode(0x20, 100, -1), 0);
  // Four sends are the request and three renewals, so the timer must go on and not fire just once.
  EXPECT_TRUE(awaitTrue([&] { return rig.InstantModeSends() >= 4; }, 5s));
}

TEST(Qm8HandleInstantMode, AnotherClientsMaskJoinsTheUnionAndIdsShareOneCounter) {
  Rig first, second;
  ASSERT_TRUE(first.Open());
  ASSERT_TRUE(second.Open());
  EXPECT_EQ(first.handle->ClientSlot(), 0);
  EXPECT_EQ(second.handle->ClientSlot(), 1);
  // The second client is open but has asked for nothing yet, so its mask adds no letter and the
  // text is C alone.
  EXPECT_EQ(first.handle->SetInstantMode(0x02, 5000, 0), 2);
  EXPECT_EQ(second.handle->SetInstantMode(0x20, 5000, 0), 3);
  EXPECT_TRUE(awaitTrue([&] { return first.Logged("host CMD id=2 \"instant_mode=C,5000,0x00000000\""); }));
  // Each rig logs its own device only, so the union CT (0x02 | 0x20) must have reached the second
  // client through the table, as did the id after the first client's 2.
  EXPECT_TRUE(awaitTrue([&] { return second.Logged("host CMD id=3 \"instant_mode=CT,5000,0x00000000\""); }));
}

TEST(Qm8HandleCommands, SynchronousAsynchronousAndClosedSends) {
  Rig rig(
      "on \"calibration_screen_margin=?\" rsp main \"calibration_screen_margin=5\"\n"
      "on \"instant_mode=?\" rsp main \"instant_mode=C,1000\"\n");
  // Sends while closed.
  EXPECT_EQ(rig.handle->SendCommand("calibration_screen_margin=?", true, 1000), -1);
  EXPECT_EQ(Qm8LastError(), -1);
  EXPECT_EQ(rig.handle->SendCommand("calibration_screen_margin=?", false, 1000), 0);
  EXPECT_EQ(Qm8LastError(), -1);

  ASSERT_TRUE(rig.Open());
  // A synchronous send returns 1 for an answer, not its packet id, yet it uses up an id: this one
  // takes 2, the query below 3, and the asynchronous send after them returns 4.
  EXPECT_EQ(rig.handle->SendCommand("calibration_screen_margin=?", false, 2000), 1);
  EXPECT_EQ(Qm8LastError(), 0);
  // The query of the mode is an ordinary command, not a request.
  EXPECT_EQ(rig.handle->SendCommand("instant_mode=?", false, 2000), 1);
  // Needs no polling, because the answer has already come back and the sensor logs a command
  // before that.
  EXPECT_TRUE(rig.Logged("host CMD id=3 \"instant_mode=?\""));
  // The one line counted is the query itself. Had it been treated as a request as well, there
  // would be more.
  EXPECT_EQ(rig.InstantModeSends(), 1u);
  EXPECT_EQ(rig.handle->SendCommand("cam1/mode=sideview", true, 1000), 4);

  rig.handle->Close();
  EXPECT_EQ(rig.handle->SendCommand("calibration_screen_margin=?", false, 1000), 0);
  EXPECT_EQ(Qm8LastError(), -1);
}

TEST(Qm8HandleCommands, AnUnansweredCommandTimesOutAndItsLateAnswerIsNotAwaited) {
  Rig rig("", false);
  rig.handle->SetInstantMode(0x02, 0, -1);  // before the opening: the mask lets answers through
  ASSERT_TRUE(rig.Open());
  const auto start = Clock::now();
  EXPECT_EQ(rig.handle->SendCommand("calibration_screen_margin=?", false, 300), 0);
  EXPECT_EQ(Qm8LastError(), -3);
  EXPECT_GE(Clock::now() - start, 290ms);  // whole milliseconds on the handle's clock
  EXPECT_GT(rig.seen.waits.load(), 0);

  // Plays the sensor's part by hand: the answer is cut into reports and queued as input after the
  // wait has given up.
  for (const SimReport& r : SimSensor::Fragment(SimAnswerPacket(SimAnswer{kSimRsp, 1, "x=1"}, 2)))
    rig.port.QueueInput(rig.device, r.data(), r.size());
  ASSERT_TRUE(awaitTrue([&] { return !rig.seen.Packets().empty(); }));
  // The packet is still handed to the notify, but marked as not awaited, since no caller is
  // waiting any more.
  EXPECT_EQ(rig.seen.Packets()[0], std::make_pair(uint16_t(kMmRsp), false));
}

TEST(Qm8HandleCommands, ASecondRawWaitIsRefusedAsBusy) {
  Rig rig("", false);
  ASSERT_TRUE(rig.Open());
  uint8_t report[64] = {1, 1, 8, 0x04, 0x21};
  // Starts as true, so that false at the end can only come from the call itself.
  std::atomic<bool> first{true};
  std::thread waiter([&] { first = rig.handle->SendRaw(report, sizeof report, false, 2000); });
  // Once its report is written, the first call is in its wait, so the send below is certain to be
  // the second.
  ASSERT_TRUE(awaitTrue([&] { return rig.port.Written(rig.device).size() == 1; }));
  EXPECT_FALSE(rig.handle->SendRaw(report, sizeof report, false, 100));
  EXPECT_EQ(Qm8LastError(), -6);
  rig.handle->Close();  // ends the first wait
  waiter.join();
  EXPECT_FALSE(first.load());
}

TEST(Qm8HandleCommands, AFailedRawWriteLeavesNoWaitBehind) {
  Rig rig("", false);
  ASSERT_TRUE(rig.Open());
  uint8_t report[64] = {1, 1, 8, 0x04, 0x21};
  // The write now fails in the port, and the handle reports that as -8 instead of waiting for an
  // answer.
  rig.port.SetFailWrites(rig.device, 31);
  EXPECT_FALSE(rig.handle->SendRaw(report, sizeof report, false, 100));
  EXPECT_EQ(Qm8LastError(), -8);
  rig.port.SetFailWrites(rig.device, 0);
  EXPECT_FALSE(rig.handle->SendRaw(report, sizeof report, false, 50));
  // A raw wait that runs out leaves the last error at 0, whereas a command that runs out sets -3.
  // A wait left over from the failed write would give -6 here.
  EXPECT_EQ(Qm8LastError(), 0);  // timed out, not refused as busy
}

// The wait's own time-out is far beyond the bound: a wait that ran to it would be seen,
// while a busy machine's delay in the reader thread would not fail the case.
TEST(Qm8HandleCommands, AnUnplugEndsASynchronousWaitAtOnce) {
  Rig rig("", false);
  ASSERT_TRUE(rig.Open());
  std::atomic<int> result{-9};
  // A plain variable is enough: the thread writes it before it ends, and it is read after the
  // join.
  Clock::time_point ended;
  std::thread waiter([&] {
    result = rig.handle->SendCommand("calibration_screen_margin=?", false, 60000);
    ended = Clock::now();
  });
  // The wait callback proves that the caller is inside its wait. An unplug before that would only
  // test a send on a closed handle.
  ASSERT_TRUE(awaitTrue([&] { return rig.seen.waits.load() > 0; }));
  const auto unplugged = Clock::now();
  rig.port.Unplug(rig.device);
  waiter.join();
  EXPECT_EQ(result.load(), 0);
  EXPECT_LT(ended - unplugged, 15s);
  // The reader thread wakes the wait first and tells the notify after: the removal may
  // come just after the wait has ended.
  EXPECT_TRUE(awaitTrue([&] { return rig.seen.removals.load() > 0; }));
  EXPECT_EQ(rig.seen.removals.load(), 1);
  EXPECT_FALSE(rig.handle->IsOpen());
  EXPECT_TRUE(awaitTrue([&] { return rig.handle->ClientSlot() == -1; }));  // the slot is given back
}

// Half a packet in the codec when the device goes: the next opening starts afresh, so its
// first answer is read whole rather than glued onto the old half and lost to the CRC.
TEST(Qm8HandleCommands, APacketCutByAnUnplugIsForgottenAtTheNextOpening) {
  Rig rig("on \"a=?\" rsp main \"a=1\"\n");
  ASSERT_TRUE(rig.Open());
  uint8_t half[64] = {1, 0, 61, 0x08, 0x10};  // a short packet's first fragment, never finished
  rig.port.QueueInput(rig.device, half, sizeof half);
  // The fragment must have reached the handle before the unplug, or there would be no old half for
  // the next opening to forget.
  ASSERT_TRUE(awaitTrue([&] { return rig.seen.reports.load() == 1; }));
  rig.port.Unplug(rig.device);
  ASSERT_TRUE(awaitTrue([&] { return rig.seen.removals.load() == 1; }));
  rig.port.Replug(rig.device);
  // The same handle is opened again without a Close in between; the removal alone has to leave it
  // ready for that.
  ASSERT_TRUE(rig.Open());
  EXPECT_EQ(rig.handle->SendCommand("a=?", false, 2000), 1);
}

#ifndef _WIN32
// Processor time of the calling thread alone, so the handle's other threads do not count towards
// the wait being measured.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// With no wait callback nothing paces the loop but the wait itself.
TEST(Qm8HandleCommands, AWaitWithoutCallbackDoesNotSpin) {
  Rig rig("", false);
  // Takes the recorder away, and its wait callback with it.
  rig.handle->SetNotify(nullptr);
  ASSERT_TRUE(rig.Open());
  const double before = ThreadCpuMs();
  EXPECT_EQ(rig.handle->SendCommand("calibration_screen_margin=?", false, 1000), 0);
  // A loop that spins would use close to the full 1000 ms; a tenth of that is allowed.
  EXPECT_LE(ThreadCpuMs() - before, 100.0);
}
#endif

TEST(Qm8HandleCommands, TheFirmwareVersionIsAskedOfTheNamedPartByItsKind) {
  struct Case {
    const char* script;
    uint16_t kind;
    const char* second;
  };
  // The first report out is the same in both cases. The kind the sensor gives then decides the
  // second query: the short one for 1, VER for 0. The part asked for as 0x2000 is logged as 0x2.
  const Case cases[] = {
      {"firmware_kind 1\n", 1, "host short version query, part 0x2"},
      {"firmware_kind 0\n", 0, "host VER query, part 0x2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second);
    Rig rig(c.script);
    ASSERT_TRUE(rig.Open());
    // Neither kind is 99, so the value must have been written by the query.
    uint16_t kind = 99;
    EXPECT_TRUE(rig.handle->QueryFirmwareVersion(0x2000, &kind, false, 2000));
    EXPECT_EQ(kind, c.kind);
    auto out = rig.Lines("out ");
    ASSERT_FALSE(out.empty());
    const std::string query = "out 01 01 08 04 21 00 00 00 00 f6 8c 00";
    // Only the first twelve bytes are compared; the rest of the report is left open.
    EXPECT_EQ(out[0].compare(0, query.size(), query), 0) << out[0];
    EXPECT_TRUE(awaitTrue([&] { return rig.Logged(c.second); }));
  }
}

TEST(Qm8HandleDownload, TheFlagBlocksSendsAndItsEndResendsInstantMode) {
  Rig rig;
  DownloadTool tool;
  ASSERT_TRUE(rig.Open());
  ASSERT_EQ(rig.handle->SetInstantMode(0x20, 1000, -1), 2);
  tool.Set(1);
  EXPECT_EQ(rig.handle->SendCommand("calibration_screen_margin=?", false, 1000), 0);
  EXPECT_EQ(Qm8LastError(), -2);
  EXPECT_EQ(rig.handle->SendCommand("calibration_screen_margin=?", true, 1000), -1);
  // Two sends were refused, yet the notify is told once: it hears of changes of the flag, not of
  // each blocked send.
  EXPECT_EQ(rig.seen.Downloads(), std::vector<bool>{true});
  const size_t sends = rig.InstantModeSends();
  tool.Set(0);
  // The timer's own check notices the end within a second, even at a 1000-ms period.
  ASSERT_TRUE(awaitTrue([&] { return rig.seen.Downloads().size() == 2; }, 1500ms));
  EXPECT_EQ(rig.seen.Downloads(), (std::vector<bool>{true, false}));
  EXPECT_TRUE(awaitTrue([&] { return rig.InstantModeSends() > sends; }));
}

// A client that is not top-most sends no renewals, so only the timer's own check can
// notice the download; at 1000 ms its period is shorter than that check's count.
TEST(Qm8HandleDownload, TheTimerOfAClientThatDoesNotRenewNoticesADownloadWithinASecond) {
  Rig first, rig;
  DownloadTool tool;
  ASSERT_TRUE(first.Open());
  ASSERT_TRUE(rig.Open());
  ASSERT_GT(first.handle->SetInstantMode(0x02, 5000, -1), 0);
  ASSERT_GT(rig.handle->SetInstantMode(0x20, 1000, -1), 0);
  const size_t sends = rig.InstantModeSends();
  tool.Set(1);
  // Comparing the whole list also shows that the start was reported just once.
  EXPECT_TRUE(awaitTrue([&] { return rig.seen.Downloads() == std::vector<bool>{true}; }, 1500ms));
  EXPECT_EQ(rig.InstantModeSends(), sends);
  tool.Set(0);
}

TEST(Qm8HandleTable, TheTimerSweepsTheSlotOfADeadProcessWithinTwoSeconds) {
  Rig rig;
  ASSERT_TRUE(rig.Open());
  ASSERT_GT(rig.handle->SetInstantMode(0x20, 1000, -1), 0);
  CQm8ClientTable ghost;
  int32_t error = 0;
  // Registers a second slot straight in the table, under a process id that no running process is
  // expected to have. The rig holds slot 0, so this one gets slot 1.
  ASSERT_TRUE(ghost.Register(kClientTableLockName, kClientTableMemoryName, 0x01, 0x7FFFFFF0u, error));
  ASSERT_EQ(ghost.Slot(), 1);
  Qm8NamedSection view;
  bool created = true;
  ASSERT_TRUE(view.Open(kClientTableLockName, kClientTableMemoryName, kSharedSectionBytes, created));
  // The slot is read through a separate opening of the section and under its lock, since the rig's
  // timer changes the table at the same time.
  auto slotOneMask = [&] {
    Qm8SectionLock hold(view);
    return reinterpret_cast<Qm80ClientTable*>(view.Bytes())->slotMask[1];
  };
  EXPECT_TRUE(awaitTrue([&] { return slotOneMask() == kFreeSlotMask; }, 2500ms));
}

#ifndef _WIN32
// The foreground application's client renews instant mode: natively a second client is a
// slot of a running process (init), and the test names the foreground process.
TEST(Qm8HandleTable, TheForegroundClientBecomesTopMostAndTheRequestIsSentAgain) {
  Rig rig;
  ASSERT_TRUE(rig.Open());
  ASSERT_GT(rig.handle->SetInstantMode(0x20, 5000, -1), 0);
  CQm8ClientTable other;
  int32_t error = 0;
  // Process 1 is running, so the sweep leaves this slot alone and it can become top-most.
  ASSERT_TRUE(other.Register(kClientTableLockName, kClientTableMemoryName, 0x01, 1, error));
  Qm8NamedSection view;
  bool created = true;
  ASSERT_TRUE(view.Open(kClientTableLockName, kClientTableMemoryName, kSharedSectionBytes, created));
  auto topMost = [&] {
    Qm8SectionLock hold(view);
    return reinterpret_cast<Qm80ClientTable*>(view.Bytes())->topMostSlot;
  };
  Qm8SetForegroundProcessId(1);
  EXPECT_TRUE(awaitTrue([&] { return topMost() == 1; }, 2500ms));
  // Counted while the other client is top-most, so that the growth looked for below follows the
  // rig's return to the top.
  const size_t sends = rig.InstantModeSends();
  Qm8SetForegroundProcessId(Qm8CurrentProcessId());
  EXPECT_TRUE(awaitTrue([&] { return topMost() == 0; }, 2500ms));
  EXPECT_TRUE(awaitTrue([&] { return rig.InstantModeSends() > sends; }));
  // Withdraws the process named for this test, so that the choice does not carry over into later
  // cases.
  Qm8SetForegroundProcessId(0);
}
#endif

// Globals, because the callback is a plain function and can capture nothing.
std::atomic<int> waits{0};
std::atomic<void*> user{nullptr};
void QM8_WINAPI CountWait(CQm8Handle*, void* u) {
  // Stored before the counter goes up, so whoever sees a count above 0 also sees the pointer.
  user = u;
  ++waits;
}

TEST(Qm8HidFunctions, NullHandlesAndTheCallbackTable) {
  EXPECT_EQ(Qm8HidSendCommand(nullptr, "x", 0, 100), 0);
  EXPECT_EQ(Qm8HidGetLastError(), -9);
  EXPECT_EQ(Qm8HidUseTopMostApplication(nullptr, 1), 0);
  EXPECT_EQ(Qm8HidGetLastError(), -9);

  SimWireLog log;
  SimHidPort port;
  port.AddDevice(SimDeviceConfig{}, std::make_unique<SimSensor>(SimScript{}, &log));
  // The plain functions take no port argument, so they are pointed at this local one. It has to be
  // withdrawn again before the port goes out of scope.
  Qm8HidUsePort(&port);
  EXPECT_EQ(Qm8HidEnumDevice(0x2200, 0x3100, 1), 1);
  ASSERT_NE(Qm8HidGetDeviceInfo(0x2200, 0x3100, 1, 0), nullptr);
  CQm8Handle* handle = Qm8HidOpen(0x2200, 0x3100, 1, 0);
  ASSERT_NE(handle, nullptr);
  // There is one device, so index 1 finds none: the result is null and the last error -1.
  EXPECT_EQ(Qm8HidOpen(0x2200, 0x3100, 1, 1), nullptr);
  EXPECT_EQ(Qm8HidGetLastError(), -1);

  Qm8HandleCallbacks table{};
  table.user = &waits;
  table.onWait = &CountWait;
  Qm8HidSetNotify(handle, &table);
  // This function returns 1 for success, where the handle's own method returns the packet id.
  EXPECT_EQ(Qm8HidSetInstantMode(handle, 0x02, 1000, 0), 1);
  EXPECT_EQ(Qm8HidSendCommand(handle, "unknown=?", 0, 2000), 1);  // answered by an RSE
  EXPECT_EQ(Qm8HidUseTopMostApplication(handle, 1), 1);
  ASSERT_NE(Qm8HidGetOpenedInfo(handle), nullptr);
  EXPECT_EQ(Qm8HidGetOpenedInfo(handle)->pid, 0x3100);
  Qm8HidClose(handle);
  Qm8HidUsePort(nullptr);
  // The answer may arrive before the wait callback is ever called, so a count of 0 is accepted and
  // the pointer is checked only after a call.
  if (waits.load() > 0) {
    EXPECT_EQ(user.load(), &waits);
  }
}

// Unplugs at random moments while a caller waits and sends and the timer renews; run
// under TSan this finds any field the three threads share without order.
TEST(Qm8HandleThreads, UnplugAtRandomMomentsDuringWaitsRenewalsAndSends) {
  // The fixed seed gives the same delays on each run; what varies is how the threads interleave.
  std::mt19937 random(1234);
  for (int round = 0; round < 200; ++round) {
    Rig rig("on \"a=?\" rsp main \"a=1\"\n");
    ASSERT_TRUE(rig.Open()) << round;
    rig.handle->SetInstantMode(0x22, 200, 1);  // renewed every 100 ms
    std::atomic<bool> stop{false};
    std::thread caller([&] {
      while (!stop.load()) {
        // The results are ignored, because each call may meet an open, a closing or a closed
        // handle. The short time-out keeps the thread quick to see stop.
        rig.handle->SendCommand("a=?", false, 50);
        rig.handle->SendCommand("b=?", true, 50);
        rig.handle->SetInstantMode(0x20, 200, 0);
      }
    });
    // Between 0 and just under 30 ms, so the unplug falls at different points of the caller's
    // loop.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
    rig.port.Unplug(rig.device);
    ASSERT_TRUE(awaitTrue([&] { return !rig.handle->IsOpen(); })) << round;
    stop = true;
    caller.join();
    EXPECT_TRUE(awaitTrue([&] { return rig.seen.removals.load() == 1; })) << round;  // told after closing is set
  }
}

}  // namespace
}  // namespace qm8_hid_library
