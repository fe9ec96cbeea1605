// The per-client device under Wine: a real message window and message loop over the
// device handle on the simulated port. Every client call comes on the opening thread;
// texts, command sets, the 0xFF02 feature poll, a quit met while waiting, the records'
// round trip and unplugs racing a close.
// clang-format off
#include <windows.h>
// clang-format on

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "devicelib/client/CQm80Handle.h"
#include "devicelib/sim/SimHidPort.h"

namespace qm8_hid_library {
namespace {

using namespace std::chrono_literals;

static_assert(sizeof(CQm80PendingPackets::Key) == sizeof(LPARAM), "the pending-packet key is an LPARAM");

constexpr char kPollPath[] = "\\\\?\\hid#vid_2200&pid_ff02#7&9&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";

// Runs the thread's messages until the condition holds or the limit passes.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (done()) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

// Every call with the thread it came on.
struct Recorder : CQm80Handle::ITPDPNotify {
  std::vector<std::string> calls;
  std::vector<DWORD> threads;
  std::function<void(const char*)> onRsp;
  int Count(const std::string& call) const {
    int n = 0;
    for (const std::string& c : calls) n += c == call;
    return n;
  }
  void Add(const std::string& call) {
    calls.push_back(call);
    threads.push_back(GetCurrentThreadId());
  }
  void OnOpen(const Qm8DeviceInfo* info) override { Add(info ? "open" : "open without info"); }
  void OnClose(const Qm8DeviceInfo*) override { Add("close"); }
  void OnMSG(const Qm8DeviceInfo* info, uint16_t, const char*, const char* text) override {
    Add(std::string(info ? "msg " : "msg without info ") + text);
  }
  void OnRSP(const Qm8DeviceInfo*, uint16_t, const char* name, int, uint8_t, const char* text) override {
    Add(std::string("rsp ") + name);
    if (onRsp) onRsp(text);
  }
};

// The texts of the commands the sensor decoded, in order.
std::vector<std::string> HostCommands(const SimWireLog& log) {
  std::vector<std::string> texts;
  for (const std::string& line : log.Lines()) {
    if (line.compare(0, 9, "host CMD ") != 0) continue;
    const size_t open = line.find('"');
    if (open == std::string::npos || line.size() < open + 2) continue;
    texts.push_back(line.substr(open + 1, line.size() - open - 2));
  }
  return texts;
}

std::vector<SimReport> MessageReports(const std::string& text) {
  return SimSensor::Fragment(SimMessagePacket(0x1, "ST", text));
}

// One simulated sensor behind the plain functions' port, and one client device.
struct Rig {
  explicit Rig(const std::string& script = "", SimDeviceConfig config = SimDeviceConfig{}) {
    SimScript parsed;
    std::string error;
    EXPECT_TRUE(ParseSimScript(script, parsed, error)) << error;
    device = port.AddDevice(config, std::make_unique<SimSensor>(parsed, &log));
    Qm8HidUsePort(&port);
  }
  ~Rig() {
    client.reset();
    Qm8HidUsePort(nullptr);
  }
  bool Open(uint16_t vid = 0x2200, uint16_t pid = 0x3100, int32_t interfaceNumber = 1) {
    return client->OpenDevice(&notify, vid, pid, interfaceNumber, 0) == 1;
  }
  void Queue(const std::vector<SimReport>& reports) {
    for (const SimReport& r : reports) port.QueueInput(device, r.data(), r.size());
  }
  SimWireLog log;
  SimHidPort port;
  int device = 0;
  Recorder notify;
  std::unique_ptr<CQm80Handle> client = std::make_unique<CQm80Handle>();
};

TEST(CQm80Handle, EveryCallComesOnTheOpeningThreadAndNoneAfterTheClose) {
  Rig rig;
  ASSERT_TRUE(rig.Open());
  EXPECT_EQ(rig.client->OpenDevice(&rig.notify, 0x2200, 0x3100, 1, 0), 1);  // already open: nothing changes
  ASSERT_EQ(rig.notify.calls, std::vector<std::string>{"open"});

  // The hidden window of its class on this thread.
  HWND window = rig.client->MessageWindow();
  ASSERT_TRUE(IsWindow(window));
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  EXPECT_STREQ(name, L"MORVANT_MSG_WND");
  EXPECT_EQ(GetWindowThreadProcessId(window, nullptr), GetCurrentThreadId());
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_TRUE(GetWindowLongW(window, GWL_STYLE) & WS_POPUP);
  EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);

  ASSERT_EQ(rig.client->SendCommand("instant_mode=M,5000,0x00000000", 0, 1000), 1);
  rig.Queue(MessageReports("one"));
  ASSERT_TRUE(PumpUntil([&] { return rig.notify.Count("msg one") == 1; }));
  EXPECT_EQ(rig.client->SendCommand("unknown=?", 0, 1000), 1);  // its answer comes while it waits
  EXPECT_EQ(rig.notify.calls.back(), "rsp RSE");

  // Records still on their way when the device closes give no call.
  rig.Queue(MessageReports("late"));
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (rig.client->PendingPackets() == 0 && std::chrono::steady_clock::now() < until) Sleep(1);  // no pumping
  ASSERT_EQ(rig.client->PendingPackets(), 1u);
  const size_t before = rig.notify.calls.size();
  rig.client->CloseDevice();
  EXPECT_FALSE(rig.client->IsOpen());
  EXPECT_EQ(rig.client->PendingPackets(), 0u);
  PumpUntil([] { return false; }, 200ms);
  EXPECT_EQ(rig.notify.calls.size(), before);

  // A removal is a call on this thread too.
  ASSERT_TRUE(rig.Open());
  rig.port.Unplug(rig.device);
  ASSERT_TRUE(PumpUntil([&] { return rig.notify.Count("close") == 1; }));
  EXPECT_FALSE(rig.client->IsOpen());
  EXPECT_EQ(rig.client->SendCommand("x", 1, 100), -1);
  EXPECT_EQ(rig.client->SendCommand("x", 0, 100), 0);
  for (DWORD thread : rig.notify.threads) EXPECT_EQ(thread, GetCurrentThreadId());
}

TEST(CQm80Handle, InstantModeTextsBecomeRequestsAndOtherTextsCommands) {
  struct Case {
    const char* text;
    std::vector<std::string> wire;  // what the sensor got
    int32_t mask, timeMs, extra;    // the client's request afterwards
  };
  const Case cases[] = {
      {"instant_mode=MC,1000,0x00000000", {"instant_mode=MC,1000,0x00000000"}, 0x03, 1000, 0},
      {"instant_mode=ot", {"instant_mode=OT,5000,0x00000000"}, 0x30, 5000, -1},
      {"instant_mode= t g ", {"instant_mode=TG,5000,0x00000000"}, 0x60, 5000, -1},
      {"instant_mode=?", {"instant_mode=?"}, 0, 5000, 0},
      {"instant_mode=", {"instant_mode=,5000,0x00000000"}, 0, 5000, -1},
      // Time 0: renewal stops and nothing goes out.
      {"instant_mode=,", {}, 0, 0, -1},
      {"instant_mode=C,abc,zz", {}, 0x02, 0, 0},
  };
  for (const Case& c : cases) {
    Rig rig;
    ASSERT_TRUE(rig.Open());
    const size_t before = HostCommands(rig.log).size();
    EXPECT_EQ(rig.client->SendCommand(c.text, 0, 1000), 1) << c.text;
    const std::vector<std::string> all = HostCommands(rig.log);
    EXPECT_EQ(std::vector<std::string>(all.begin() + before, all.end()), c.wire) << c.text;
    EXPECT_EQ(rig.client->GetInstantMask(), c.mask) << c.text;
    EXPECT_EQ(rig.client->GetTime(), c.timeMs) << c.text;
    EXPECT_EQ(rig.client->GetExtra(), c.extra) << c.text;
  }
}

TEST(CQm80Handle, CommandSetsGoOutInOrderAndStopAtTheFirstFailure) {
  Rig rig;
  ASSERT_TRUE(rig.Open());
  auto sent = [&rig](size_t from) {
    const std::vector<std::string> all = HostCommands(rig.log);
    return std::vector<std::string>(all.begin() + from, all.end());
  };
  size_t from = HostCommands(rig.log).size();
  EXPECT_EQ(rig.client->SetSideView(2, 0, 1000), 1);
  EXPECT_EQ(sent(from), (std::vector<std::string>{"cam1/mode=silence", "cam2/mode=silence", "cam2/sub/mode=silence",
                                                  "cam1/sub/mode=sideview"}));
  from = HostCommands(rig.log).size();
  EXPECT_EQ(rig.client->SetDetectionAll(0, 1000), 1);
  EXPECT_EQ(sent(from), (std::vector<std::string>{"cam1/mode=detection", "cam2/mode=detection",
                                                  "cam1/sub/mode=detection", "cam2/sub/mode=detection"}));
  from = HostCommands(rig.log).size();
  EXPECT_EQ(rig.client->EnableTouch(1, 0, 1000), 1);
  EXPECT_EQ(sent(from), std::vector<std::string>{"touch_enable=1"});
  ASSERT_EQ(rig.client->SendCommand("instant_mode=C,1000,0x00000000", 0, 1000), 1);
  from = HostCommands(rig.log).size();
  EXPECT_EQ(rig.client->EnableMouse(0), 1);
  EXPECT_EQ(sent(from), std::vector<std::string>{"instant_mode=CX,1000,0x00000000"});
  EXPECT_EQ(rig.client->GetInstantMask(), 0x202);
  from = HostCommands(rig.log).size();
  EXPECT_EQ(rig.client->EnableMouse(1), 1);
  EXPECT_EQ(rig.client->GetInstantMask(), 0x002);

  // The sensor stops taking writes after the first answer of the set.
  rig.notify.onRsp = [&rig](const char*) { rig.port.SetFailWrites(rig.device, kErrorGenFailure); };
  from = HostCommands(rig.log).size();
  EXPECT_EQ(rig.client->SetDetectionAll(0, 1000), 0);
  EXPECT_EQ(sent(from), std::vector<std::string>{"cam1/mode=detection"});
}

TEST(CQm80Handle, TheFeaturePollOfAn0xFF02SensorRefusesClosesOnceAndCounts) {
  SimDeviceConfig config;
  config.pid = 0xFF02;
  config.path = kPollPath;
  {
    Rig rig("feature10 0\n", config);
    EXPECT_FALSE(rig.Open(0x2200, 0xFF02, 0));
    EXPECT_FALSE(rig.client->IsOpen());
    EXPECT_TRUE(rig.notify.calls.empty());
  }
  {
    Rig rig("", config);
    ASSERT_TRUE(rig.Open(0x2200, 0xFF02, 0));
    rig.port.SetFeature10(rig.device, 0);
    // The next poll (2 s) closes the device and says so once; its timer goes with the window.
    ASSERT_TRUE(PumpUntil([&] { return rig.notify.Count("close") > 0; }, 5s));
    EXPECT_EQ(rig.notify.Count("close"), 1);
    EXPECT_FALSE(rig.client->IsOpen());
    EXPECT_FALSE(IsWindow(rig.client->MessageWindow()));
    EXPECT_EQ(rig.port.OpenHandles(), 0);
  }
  {
    Rig rig("", config);
    SimDeviceConfig second = config;
    second.path = "\\\\?\\hid#vid_2200&pid_ff02#7&a&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
    SimDeviceConfig third = second;
    third.path = "\\\\?\\hid#vid_2200&pid_ff02#7&b&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
    rig.port.AddDevice(second, nullptr);
    const int off = rig.port.AddDevice(third, nullptr);
    rig.port.SetFeature10(off, 0);
    EXPECT_EQ(rig.client->EnumDevice(0x2200, 0xFF02, 0), 2);
    EXPECT_STREQ(rig.client->GetDevPath(1), second.path.c_str());
    EXPECT_EQ(rig.client->EnumDevice(0x2200, 0x3100, 1), 0);
    EXPECT_EQ(rig.client->GetDevPath(0), nullptr);
  }
}

VOID CALLBACK QuitSeven(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  PostQuitMessage(7);
}

TEST(CQm80Handle, AQuitMetWhileACommandWaitsEndsTheLoopAfterIt) {
  SimHidPort port;
  port.AddDevice(SimDeviceConfig{}, nullptr);  // nobody answers
  Qm8HidUsePort(&port);
  Recorder notify;
  {
    CQm80Handle client;
    ASSERT_EQ(client.OpenDevice(&notify, 0x2200, 0x3100, 1, 0), 1);
    SetTimer(nullptr, 0, 100, &QuitSeven);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.SendCommand("calibration_mode=8", 0, 500), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 450ms);
    // The message loop after the command.
    MSG msg{};
    bool ended = false;
    const auto until = std::chrono::steady_clock::now() + 2s;
    while (!ended && std::chrono::steady_clock::now() < until) {
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
          ended = true;
          break;
        }
        DispatchMessageW(&msg);
      }
      if (!ended) MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(msg.wParam, 7u);
  }
  Qm8HidUsePort(nullptr);
}

CQm80Handle* closedByTimer = nullptr;
VOID CALLBACK CloseClient(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  closedByTimer->CloseDevice();
}

// A handler run by the wait that closes the client must not pull the handle out from
// under the waiting call: the close comes once the call has returned.
TEST(CQm80Handle, ACloseAskedWhileACommandWaitsComesAfterIt) {
  SimHidPort port;
  port.AddDevice(SimDeviceConfig{}, nullptr);  // nobody answers
  Qm8HidUsePort(&port);
  Recorder notify;
  {
    CQm80Handle client;
    ASSERT_EQ(client.OpenDevice(&notify, 0x2200, 0x3100, 1, 0), 1);
    closedByTimer = &client;
    SetTimer(nullptr, 0, 100, &CloseClient);
    EXPECT_EQ(client.SendCommand("calibration_mode=8", 0, 500), 0);
    EXPECT_FALSE(client.IsOpen());
    EXPECT_EQ(port.OpenHandles(), 0);
    EXPECT_EQ(client.SendCommand("x", 1, 100), -1);
    ASSERT_EQ(client.OpenDevice(&notify, 0x2200, 0x3100, 1, 0), 1);  // and it opens again
  }
  Qm8HidUsePort(nullptr);
}

TEST(CQm80Handle, TenThousandRecordsRoundTripWithoutALeftCopy) {
  const int64_t live = CQm80PendingPackets::LiveCopies();
  Rig rig;
  ASSERT_TRUE(rig.Open());
  ASSERT_EQ(rig.client->SendCommand("instant_mode=M,5000,0x00000000", 0, 1000), 1);
  const std::vector<SimReport> one = MessageReports("p");
  ASSERT_EQ(one.size(), 1u);
  constexpr int kRecords = 10000;
  int queued = 0;
  ASSERT_TRUE(PumpUntil(
      [&] {
        // In batches, as the sensor would send them, not all in one queue.
        for (int i = 0; i < 200 && queued < kRecords; ++i, ++queued) rig.Queue(one);
        return rig.notify.Count("msg p") == kRecords;
      },
      60s))
      << rig.notify.Count("msg p");
  EXPECT_EQ(rig.client->PendingPackets(), 0u);
  EXPECT_EQ(CQm80PendingPackets::LiveCopies(), live);
}

// Unplugs at random moments while synchronous commands run and the device closes: no
// round may hang (a removal sent to this thread while it waits in the close would), and
// the device ends closed with one close call at most.
TEST(CQm80Handle, UnplugsRacingCloseAndCommandsNeverHang) {
  const int64_t live = CQm80PendingPackets::LiveCopies();
  std::atomic<int> round{0};
  std::atomic<bool> finished{false};
  std::thread watchdog([&] {
    int seen = -1;
    while (!finished.load()) {
      const int now = round.load();
      if (now == seen) {
        std::fprintf(stderr, "round %d hangs\n", now);
        std::fflush(stderr);
        std::_Exit(3);
      }
      seen = now;
      for (int i = 0; i < 600 && !finished.load(); ++i) Sleep(50);
    }
  });
  std::mt19937 random(112);
  for (int r = 0; r < 200; ++r, round.store(r)) {
    Rig rig;
    ASSERT_TRUE(rig.Open()) << r;
    rig.client->SendCommand("instant_mode=MC,1000,0x00000000", 0, 1000);
    const int unplugAfterMs = static_cast<int>(random() % 25);
    const int closeAfterCommands = static_cast<int>(random() % 4);
    std::thread unplug([&rig, unplugAfterMs] {
      Sleep(unplugAfterMs);
      rig.port.Unplug(rig.device);
    });
    for (int i = 0; i < closeAfterCommands; ++i) {
      rig.Queue(MessageReports("m"));
      rig.client->SendCommand("unknown=?", 0, 200);
      PumpUntil([] { return true; }, 0ms);
    }
    rig.client->CloseDevice();
    unplug.join();
    PumpUntil([] { return false; }, 5ms);
    EXPECT_FALSE(rig.client->IsOpen()) << r;
    EXPECT_LE(rig.notify.Count("close"), 1) << r;
    EXPECT_EQ(rig.port.OpenHandles(), 0) << r;
  }
  finished.store(true);
  watchdog.join();
  EXPECT_EQ(CQm80PendingPackets::LiveCopies(), live);
}

}  // namespace
}  // namespace qm8_hid_library
