/*
 * Drives CHIDAdaptor through SimHidPort, so matching, opening, reading, writing and closing run
 * without hardware. Tests put devices into the port, call the adaptor, then check three views: its
 * return values, the traffic and open handles the port counted, and what the callbacks stored in
 * Seen. Callbacks arrive on the adaptor's reader thread, so tests first wait with awaitTrue for a
 * state such as a pending read and only then act on it. Write timing uses StepClock in the
 * fixture, while tests that race threads build their own port and adaptor without it.
 */
#include "devicelib/hid/CHIDAdaptor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "devicelib/sim/SimHidPort.h"

namespace qm8_hid_library {
namespace {

using namespace std::chrono_literals;

// Polls about once a millisecond in real time, not StepClock time. The predicate is tested before
// the deadline, so a condition that already holds costs no sleep; a false return means it was
// still unmet after the limit.
template <class Pred>
bool awaitTrue(Pred pred, std::chrono::milliseconds limit = 10s) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Time that passes only when the code under test pauses.
class StepClock : public Qm8Clock {
 public:
  uint64_t NowMs() override { return now_.load(); }
  // Advances the time by the requested pause and returns at once, so a one-second limit in the
  // adaptor passes without a real second going by.
  void Pause(uint32_t ms) override { now_ += ms; }
  std::atomic<uint64_t> now_{5000};
};

SimDeviceConfig Sensor(const std::string& path) {
  SimDeviceConfig config;
  config.path = path;
  return config;
}

// What the callbacks saw, from the reader thread.
struct Seen {
  // Guards lengths and bytes, which the reader thread appends to while the test reads them. The
  // removal count is atomic and needs no lock.
  std::mutex lock;
  std::vector<uint32_t> lengths;
  std::vector<uint8_t> bytes;
  std::atomic<int> removals{0};

  static void OnRemoval(void* user) { ++static_cast<Seen*>(user)->removals; }
  static void OnData(const uint8_t* data, uint32_t length, void* user) {
    auto* seen = static_cast<Seen*>(user);
    std::lock_guard<std::mutex> hold(seen->lock);
    seen->lengths.push_back(length);
    // The bytes are copied into one run, so a test can compare the whole stream however the
    // reports were grouped into callbacks.
    seen->bytes.insert(seen->bytes.end(), data, data + length);
  }
  size_t Total() {
    std::lock_guard<std::mutex> hold(lock);
    return bytes.size();
  }
};

class CHIDAdaptorTest : public ::testing::Test {
 protected:
  int AddSensor(const std::string& path = SimDeviceConfig().path) { return port.AddDevice(Sensor(path)); }
  // Leaves the reader blocked in a pending read, so what a test does next meets a waiting reader
  // and not one still starting. Callbacks are set before Open because the reader may use them as
  // soon as it runs.
  void OpenFirst() {
    adaptor.SetCallbacks(&seen, &Seen::OnRemoval, &Seen::OnData);
    ASSERT_EQ(1, adaptor.Open(0x2200, 0x3100, 1, 0));
    ASSERT_TRUE(awaitTrue([&] { return port.ReadPending(0); }));
  }

  // The port and clock are declared before the adaptor built on them, so they are constructed
  // first and destroyed after it.
  SimHidPort port;
  StepClock clock;
  CHIDAdaptor adaptor{port, clock};
  Seen seen;
};

TEST(CHIDAdaptorFilter, ReadsTheInterfaceNumberAfterMI) {
  // 520 characters put the "&mi_03" behind the part that is read, so that path counts as having no
  // interface marker and matches interface 0, not 3.
  const std::string longHead(520, 'x');
  struct Case {
    std::string path;
    int32_t interfaceNumber;
    bool matches;
  } cases[] = {
      {"\\\\?\\hid#vid_2200&pid_3100#7&1", 0, true},  // no "MI_": interface 0 only
      {"\\\\?\\hid#vid_2200&pid_3100#7&1", 1, false},
      {"\\\\?\\hid#vid_2200&pid_3100&mi_01#7&1", 1, true},  // upper-cased first
      {"\\\\?\\hid#vid_2200&pid_3100&mi_01#7&1", 0, false},
      {"\\\\?\\hid#vid_2200&pid_3100&MI_12#7&1", 12, true},
      {"\\\\?\\hid#vid_2200&pid_3100&MI_2#", 2, true},  // one digit, then not a number
      {longHead + "&mi_03", 0, true},                   // past the 511 characters read
  };
  const HidAttributes sensor{sizeof(HidAttributes), 0x2200, 0x3100, 1};
  for (const Case& c : cases)
    EXPECT_EQ(c.matches, CHIDAdaptor::MatchesFilter(c.path, sensor, 0x2200, 0x3100, c.interfaceNumber))
        << c.path.substr(0, 60) << " interface " << c.interfaceNumber;
  // The path and interface 0 match here, so the refusals come from the product and vendor numbers
  // alone.
  EXPECT_FALSE(CHIDAdaptor::MatchesFilter(cases[0].path, sensor, 0x2200, 0x3101, 0));
  EXPECT_FALSE(CHIDAdaptor::MatchesFilter(cases[0].path, sensor, 0x2201, 0x3100, 0));
}

TEST_F(CHIDAdaptorTest, CountsAndFindsMatchesInEnumerationOrder) {
  // The port numbers its devices 0 to 3 in the order added, while the adaptor numbers only
  // matches. "second" is therefore device 3 for the port but match 1 for the adaptor.
  AddSensor("\\\\?\\hid#vid_2200&pid_3100&mi_01#first");
  SimDeviceConfig locked = Sensor("\\\\?\\hid#vid_2200&pid_3100&mi_01#unopenable");
  // Its vendor, product and interface would all match; a device that cannot be opened is left out
  // of the count and takes no match number.
  locked.openable = false;
  port.AddDevice(locked);
  SimDeviceConfig mouse = Sensor("\\\\?\\hid#vid_845e&pid_0001#mouse");
  mouse.vid = 0x845E;
  mouse.pid = 0x0001;
  port.AddDevice(mouse);
  AddSensor("\\\\?\\hid#vid_2200&pid_3100&mi_01#second");

  EXPECT_EQ(2, adaptor.Count(0x2200, 0x3100, 1));
  EXPECT_EQ(0, adaptor.Count(0x2200, 0x3100, 0));
  EXPECT_EQ(1, adaptor.Count(0x845E, 0x0001, 0));
  const Qm8DeviceInfo* info = adaptor.FindPath(0x2200, 0x3100, 1, 1);
  ASSERT_NE(nullptr, info);
  EXPECT_STREQ("\\\\?\\hid#vid_2200&pid_3100&mi_01#second", info->path);
  EXPECT_EQ(1, info->index);
  EXPECT_EQ(1, info->interfaceNumber);
  EXPECT_EQ(0xFF00, info->usagePage);
  EXPECT_EQ(1, info->usage);
  // Two matches have the numbers 0 and 1, so asking for number 2 finds nothing.
  EXPECT_EQ(nullptr, adaptor.FindPath(0x2200, 0x3100, 1, 2));
  EXPECT_EQ(0, port.OpenHandles()) << "a temporary enumeration closes everything again";

  ASSERT_EQ(1, adaptor.Open(0x2200, 0x3100, 1, 1));
  EXPECT_STREQ("\\\\?\\hid#vid_2200&pid_3100&mi_01#second", adaptor.Info().path);
  // The pending read on device 3, and none on device 0, proves that Open took the second match and
  // not simply the first.
  EXPECT_TRUE(awaitTrue([&] { return port.ReadPending(3); }));
  EXPECT_FALSE(port.ReadPending(0));
}

TEST_F(CHIDAdaptorTest, ReportsALongPathCutTo511AndStillOpensIt) {
  std::string path = "\\\\?\\hid#vid_2200&pid_3100&mi_01#" + std::string(600, 'a');
  // The path is exactly 600 characters with its "mi_01" near the front, so the interface is still
  // found although the record has room for only 511 and the terminator.
  path.resize(600);
  AddSensor(path);
  const Qm8DeviceInfo* info = adaptor.FindPath(0x2200, 0x3100, 1, 0);
  ASSERT_NE(nullptr, info);
  EXPECT_EQ(511u, std::strlen(info->path));
  EXPECT_EQ(path.substr(0, 511), info->path);
  // Opening has to use the full path: the port knows the device by 600 characters, and the cut
  // copy in the record would name nothing.
  EXPECT_EQ(1, adaptor.Open(0x2200, 0x3100, 1, 0));
}

TEST(CHIDAdaptorPort, FindsNothingWithoutARequiredHidFunction) {
  // Each of these five functions is needed to find or identify a device, so withholding a single
  // one must make every lookup come back empty instead of failing midway with a handle open.
  for (HidFunction missing : {HidFunction::GetCaps, HidFunction::GetAttributes, HidFunction::GetHidGuid,
                              HidFunction::GetPreparsedData, HidFunction::FreePreparsedData}) {
    SimHidPort port;
    port.AddDevice(SimDeviceConfig());
    port.Withhold(missing);
    CHIDAdaptor adaptor(port);
    EXPECT_EQ(0, adaptor.Count(0x2200, 0x3100, 1)) << static_cast<int>(missing);
    EXPECT_EQ(nullptr, adaptor.FindPath(0x2200, 0x3100, 1, 0)) << static_cast<int>(missing);
    EXPECT_EQ(0, adaptor.Open(0x2200, 0x3100, 1, 0)) << static_cast<int>(missing);
    EXPECT_FALSE(adaptor.IsOpen());
    EXPECT_EQ(0, port.OpenHandles());
  }
}

// The reader is blocked in a read with no input coming, so Close can finish only by ending that
// read itself.
TEST_F(CHIDAdaptorTest, CloseEndsAWaitingReaderAndClosesEveryHandle) {
  AddSensor();
  OpenFirst();
  EXPECT_TRUE(adaptor.IsOpen());
  EXPECT_TRUE(adaptor.ReaderRunning());
  EXPECT_EQ(3, port.OpenHandles());
  adaptor.Close();
  EXPECT_FALSE(adaptor.ReaderRunning());
  EXPECT_FALSE(adaptor.IsOpen());
  EXPECT_EQ(0, port.OpenHandles());
  EXPECT_EQ(0, seen.removals.load()) << "closing is not a removal";
  EXPECT_EQ(1, adaptor.Open(0x2200, 0x3100, 1, 0)) << "and it opens again";
}

TEST_F(CHIDAdaptorTest, DeliversWholeReportsAtMostTenPerRead) {
  AddSensor();
  OpenFirst();
  std::vector<uint8_t> expected;
  for (int i = 0; i < 25; ++i) {
    uint8_t report[64];
    // Report i starts at i * 7, and the highest value is 24 * 7 + 63 = 231, so no byte wraps. A
    // lost, repeated or swapped report therefore changes the stream.
    for (int b = 0; b < 64; ++b) report[b] = static_cast<uint8_t>(i * 7 + b);
    port.QueueInput(0, report, sizeof report);
    expected.insert(expected.end(), report, report + 64);
  }
  // All 1600 bytes must have arrived before Close, which ends the reader and could otherwise cut
  // the delivery short.
  ASSERT_TRUE(awaitTrue([&] { return seen.Total() == expected.size(); }));
  adaptor.Close();
  std::lock_guard<std::mutex> hold(seen.lock);
  EXPECT_EQ(expected, seen.bytes);
  for (uint32_t length : seen.lengths) {
    // Ten reports of 64 bytes make the 640 limit, so 25 reports need at least three callbacks. How
    // they are grouped depends on timing, so only the bounds are checked.
    EXPECT_EQ(0u, length % 64);
    EXPECT_LE(length, 640u);
  }
}

// Unplugging, a failing read, and a read that fails at once all reach the owner once.
TEST_F(CHIDAdaptorTest, AReadThatEndsBadlyIsReportedAsARemovalOnce) {
  enum How { kUnplug, kGenFailure, kAccessDenied };
  for (How how : {kUnplug, kGenFailure, kAccessDenied}) {
    SCOPED_TRACE(how);
    // A new port, adaptor and record for each cause hide the fixture's own, so a removal counted
    // in one pass cannot show up in the next.
    SimHidPort port;
    port.AddDevice(SimDeviceConfig());
    CHIDAdaptor adaptor(port);
    Seen seen;
    adaptor.SetCallbacks(&seen, &Seen::OnRemoval, &Seen::OnData);
    ASSERT_EQ(1, adaptor.Open(0x2200, 0x3100, 1, 0));
    ASSERT_TRUE(awaitTrue([&] { return port.ReadPending(0); }));
    if (how == kUnplug)
      port.Unplug(0);
    else
      port.SetFailReads(0, how == kGenFailure ? kErrorGenFailure : 5);
    // The reader ends by itself here, before any Close. The device still counts as open
    // afterwards, and the later Close must not report a second removal.
    ASSERT_TRUE(awaitTrue([&] { return !adaptor.ReaderRunning(); }));
    EXPECT_EQ(1, seen.removals.load());
    EXPECT_TRUE(adaptor.IsOpen()) << "the owner closes";
    adaptor.Close();
    EXPECT_EQ(1, seen.removals.load());
    EXPECT_EQ(0, port.OpenHandles());
  }
}

TEST_F(CHIDAdaptorTest, WritesOneZeroPaddedReportAndRefusesALongerOne) {
  AddSensor();
  OpenFirst();
  // Ten bytes of a heap buffer: reading a 64-byte report from it would be caught by ASan.
  std::unique_ptr<uint8_t[]> ten(new uint8_t[10]);
  for (int i = 0; i < 10; ++i) ten[i] = static_cast<uint8_t>(0xA0 + i);
  EXPECT_EQ(1, adaptor.Write(ten.get(), 10));
  // The ten given bytes come first and the other 54 are zero, because the device takes a full
  // 64-byte report.
  std::vector<uint8_t> expected(64, 0);
  std::memcpy(expected.data(), ten.get(), 10);
  ASSERT_EQ(1u, port.Written(0).size());
  EXPECT_EQ(expected, port.Written(0)[0]);

  std::vector<uint8_t> long65(65, 1);
  EXPECT_EQ(0, adaptor.Write(long65.data(), 65));
  EXPECT_EQ(kQm80ErrorSendFail, adaptor.LastError());
  // The count is still one: the 65-byte report was refused before any part of it reached the port.
  EXPECT_EQ(1u, port.Written(0).size());
}

TEST_F(CHIDAdaptorTest, AFailedWriteSetsTheErrorByItsCause) {
  AddSensor();
  OpenFirst();
  // Only the "not connected" code becomes the no-device error. The other two, 87 among them, show
  // that different causes fall back to the send failure.
  const struct {
    uint32_t error;
    int32_t expected;
  } cases[] = {
      {kErrorDeviceNotConnected, kQm80ErrorNoDevice}, {kErrorGenFailure, kQm80ErrorSendFail}, {87, kQm80ErrorSendFail}};
  uint8_t report[64] = {1, 1, 1, 0x55};
  for (const auto& c : cases) {
    port.SetFailWrites(0, c.error);
    EXPECT_EQ(0, adaptor.Write(report, 64)) << c.error;
    EXPECT_EQ(c.expected, adaptor.LastError()) << c.error;
  }
}

TEST_F(CHIDAdaptorTest, AStalledWriteIsCancelledAfterTheLimit) {
  AddSensor();
  OpenFirst();
  port.SetStallWrites(0, true);
  uint8_t report[64] = {1, 1, 1, 0x55};
  // Both readings come from StepClock, so the 900 to 1100 range measures the pauses the adaptor
  // asked for and does not depend on how loaded the machine is.
  const uint64_t start = clock.NowMs();
  EXPECT_EQ(0, adaptor.Write(report, 64));
  const uint64_t took = clock.NowMs() - start;
  EXPECT_GE(took, 900u);
  EXPECT_LE(took, 1100u);
  port.SetStallWrites(0, false);
  // This passes only if the cancelled write was fully ended, since a handle carries one write at a
  // time.
  EXPECT_EQ(1, adaptor.Write(report, 64)) << "the next write goes through";
}

TEST_F(CHIDAdaptorTest, WritesWithoutAnOpenDeviceFail) {
  uint8_t report[64] = {};
  EXPECT_EQ(0, adaptor.Write(report, 64));
  EXPECT_EQ(0, adaptor.GetFeature(report, 2));
}

TEST_F(CHIDAdaptorTest, FeatureReportsGoThroughTheQueryHandle) {
  AddSensor();
  OpenFirst();
  // The first byte is the report ID, and 0xEE is a filler that must be overwritten by the device's
  // answer of 1.
  uint8_t feature[2] = {10, 0xEE};
  EXPECT_EQ(1, adaptor.GetFeature(feature, 2));
  EXPECT_EQ(1, feature[1]);
  uint8_t set[2] = {10, 0};
  EXPECT_EQ(1, adaptor.SetFeature(set, 2));
  EXPECT_EQ(1u, port.Features(0).size());
}

// A reader busy in the data callback while Close runs on another thread: Close waits for
// the callback to return, however long it takes, and the thread is never killed (a thread
// killed inside a call leaves its locks and the heap held).
TEST_F(CHIDAdaptorTest, CloseWaitsForAReaderInsideTheDataCallback) {
  // Static because the callback is a plain function pointer and its lambda can capture nothing.
  // They are reset below since statics keep their values when the test is repeated in one process.
  static std::atomic<int> inside{0};
  static std::atomic<bool> release{false};
  inside = 0;
  release = false;
  AddSensor();
  adaptor.SetCallbacks(&seen, &Seen::OnRemoval, [](const uint8_t*, uint32_t, void*) {
    ++inside;
    while (!release.load()) std::this_thread::sleep_for(1ms);
  });
  ASSERT_EQ(1, adaptor.Open(0x2200, 0x3100, 1, 0));
  uint8_t report[64] = {1};
  port.QueueInput(0, report, 64);
  // Close may start only once the reader is inside the callback; earlier, it could end the reader
  // before the report was delivered.
  ASSERT_TRUE(awaitTrue([&] { return inside.load() == 1; }));
  std::atomic<bool> closed{false};
  // Close blocks until the callback returns, so it needs its own thread while this one checks the
  // state and then releases the callback.
  std::thread closer([&] {
    adaptor.Close();
    closed = true;
  });
  // Longer than any time limit a Close could give the reader before killing it.
  std::this_thread::sleep_for(1200ms);
  EXPECT_FALSE(closed.load());
  EXPECT_TRUE(adaptor.ReaderRunning()) << "the reader was not killed";
  release = true;
  closer.join();
  EXPECT_FALSE(adaptor.ReaderRunning());
  EXPECT_EQ(0, port.OpenHandles());
}

TEST_F(CHIDAdaptorTest, CloseFromTheReadersOwnCallbackEndsIt) {
  AddSensor();
  // The adaptor is its own user pointer, so the data callback calls Close on the reader thread,
  // which cannot wait for its own end.
  adaptor.SetCallbacks(
      &adaptor, [](void*) {}, [](const uint8_t*, uint32_t, void* user) { static_cast<CHIDAdaptor*>(user)->Close(); });
  ASSERT_EQ(1, adaptor.Open(0x2200, 0x3100, 1, 0));
  uint8_t report[64] = {1};
  port.QueueInput(0, report, 64);
  ASSERT_TRUE(awaitTrue([&] { return !adaptor.ReaderRunning(); }));
  // This Close comes from outside after the reader has ended, and whatever the inner one had to
  // leave open must be gone after it.
  adaptor.Close();
  EXPECT_EQ(0, port.OpenHandles());
}

// Unplugging at random moments while Close and writes run: no hang, no second removal, no
// handle left, and (under TSan) no race.
TEST_F(CHIDAdaptorTest, UnplugRacingCloseAndWrites) {
  // The fixed seed gives the same delays on each run, though the threads may still interleave
  // differently.
  std::mt19937 random(110);
  for (int round = 0; round < 200; ++round) {
    SimHidPort port;
    port.AddDevice(SimDeviceConfig());
    CHIDAdaptor adaptor(port);
    Seen seen;
    adaptor.SetCallbacks(&seen, &Seen::OnRemoval, &Seen::OnData);
    ASSERT_EQ(1, adaptor.Open(0x2200, 0x3100, 1, 0));
    // Both delays lie between 0 and 2999 microseconds, so over 200 rounds the unplug comes
    // sometimes before and sometimes after the Close.
    const auto unplugAfter = std::chrono::microseconds(random() % 3000);
    const auto closeAfter = std::chrono::microseconds(random() % 3000);
    std::thread unplugger([&] {
      std::this_thread::sleep_for(unplugAfter);
      port.Unplug(0);
    });
    std::thread writer([&] {
      uint8_t report[64] = {1, 1, 1, 0x55};
      // Results are ignored because a write may meet an open, unplugged or already closed device,
      // and each is allowed here.
      for (int i = 0; i < 20; ++i) adaptor.Write(report, 64);
    });
    std::this_thread::sleep_for(closeAfter);
    adaptor.Close();
    unplugger.join();
    writer.join();
    adaptor.Close();
    // Zero is right when Close ended the reader before the unplug was noticed, and one when the
    // unplug came first.
    EXPECT_LE(seen.removals.load(), 1) << "round " << round;
    EXPECT_FALSE(adaptor.ReaderRunning());
    ASSERT_EQ(0, port.OpenHandles()) << "round " << round;
  }
}

}  // namespace
}  // namespace qm8_hid_library
