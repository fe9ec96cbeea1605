// The device handle inside a Windows process: the client table in the real named memory,
// read through a second mapping as another process sees it, and a second client in a
// process of its own (killed while registered, or while it holds the table's lock).
// clang-format off
#include <windows.h>
// clang-format on

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "devicelib/handle/CQm8Handle.h"
#include "devicelib/handle/Qm8HidErrors.h"
#include "devicelib/sim/SimHidPort.h"

namespace qm8_hid_library {
namespace {

using namespace std::chrono_literals;

constexpr char kChildSwitch[] = "--qm8-client";
constexpr char kHoldSwitch[] = "--qm8-hold-table-lock";
constexpr char kReadyEvent[] = "Qm8HandleTest@ready";
constexpr char kQuitEvent[] = "Qm8HandleTest@quit";

template <class Pred>
bool awaitTrue(Pred pred, std::chrono::milliseconds limit = 10s) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > until) return false;
    Sleep(1);
  }
  return true;
}

// The named memory as another process maps it.
class SecondMapping {
 public:
  explicit SecondMapping(const std::string& name) {
    mapping_ = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name.c_str());
    if (mapping_) view_ = static_cast<uint8_t*>(MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, 2056));
  }
  ~SecondMapping() {
    if (view_) UnmapViewOfFile(view_);
    if (mapping_) CloseHandle(mapping_);
  }
  bool ok() const { return view_ != nullptr; }
  int32_t I32(size_t at) const {
    int32_t v;
    std::memcpy(&v, view_ + at, 4);
    return v;
  }
  void SetI32(size_t at, int32_t v) { std::memcpy(view_ + at, &v, 4); }
  uint16_t Mask(int slot) const { return static_cast<uint16_t>(view_[12 + 2 * slot] | view_[13 + 2 * slot] << 8); }
  uint8_t Byte(size_t at) const { return view_[at]; }

 private:
  HANDLE mapping_ = nullptr;
  uint8_t* view_ = nullptr;
};

struct Rig {
  explicit Rig(SimDeviceConfig config = SimDeviceConfig{}, const std::string& logFile = "") : log(logFile) {
    device = port.AddDevice(config, std::make_unique<SimSensor>(SimScript{}, &log));
    handle = std::make_unique<CQm8Handle>(port);
  }
  ~Rig() { handle.reset(); }
  bool Logged(const std::string& line) {
    for (const std::string& l : log.Lines())
      if (l == line) return true;
    return false;
  }
  SimWireLog log;
  SimHidPort port;
  int device = 0;
  std::unique_ptr<CQm8Handle> handle;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A second client process: opens its own simulated sensor, asks for touch points and
// stays until told to quit (or is killed).
int RunClient(const char* logFile) {
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, kReadyEvent);
  HANDLE quit = CreateEventA(nullptr, TRUE, FALSE, kQuitEvent);
  Rig rig(SimDeviceConfig{}, logFile);
  if (!rig.handle->Open(0x2200, 0x3100, 1, 0)) return 2;
  if (rig.handle->SetInstantMode(0x20, 5000, 0) <= 0) return 3;
  if (!awaitTrue([&] { return !rig.log.Lines().empty(); })) return 4;
  SetEvent(ready);
  WaitForSingleObject(quit, 20000);
  rig.handle->Close();
  CloseHandle(ready);
  CloseHandle(quit);
  return 0;
}

// A program that takes the client table's lock and keeps it until it is killed.
int RunLockHolder() {
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, kReadyEvent);
  Qm8NamedSection table;
  bool created = false;
  if (!table.Open(kClientTableLockName, kClientTableMemoryName, kSharedSectionBytes, created)) return 2;
  table.Lock();
  SetEvent(ready);
  Sleep(30000);
  return 3;
}

struct Child {
  PROCESS_INFORMATION process{};
  bool Start(const std::string& logFile) { return Run(std::string(kChildSwitch) + " \"" + logFile + "\""); }
  bool Run(const std::string& arguments) {
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string command = std::string("\"") + exe + "\" " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    return CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
  }
  ~Child() {
    if (process.hProcess) {
      TerminateProcess(process.hProcess, 1);
      WaitForSingleObject(process.hProcess, 5000);
      CloseHandle(process.hProcess);
      CloseHandle(process.hThread);
    }
  }
};

TEST(Qm8HandleWin, TheTableInTheNamedMemoryHoldsTheCreatorAndFreesItsSlotOnClose) {
  Rig rig;
  ASSERT_TRUE(rig.handle->Open(0x2200, 0x3100, 1, 0));
  SecondMapping table("Qm80Handle@SHARED_MEMORY");
  ASSERT_TRUE(table.ok());
  EXPECT_EQ(table.I32(8), 1);
  EXPECT_EQ(table.I32(1552), 0);
  EXPECT_EQ(table.I32(524), -1);
  EXPECT_EQ(table.Byte(1556), 1);
  EXPECT_EQ(table.Mask(0), 0);
  EXPECT_EQ(table.I32(528), static_cast<int32_t>(GetCurrentProcessId()));
  for (int slot = 1; slot < 256; ++slot) {
    ASSERT_EQ(table.Mask(slot), 0xFFFF) << slot;
    ASSERT_EQ(table.I32(528 + 4 * slot), 0) << slot;
  }
  Rig second;
  ASSERT_TRUE(second.handle->Open(0x2200, 0x3100, 1, 0));
  EXPECT_EQ(table.Mask(1), 0);
  ASSERT_GT(rig.handle->SetInstantMode(0x02, 5000, 0), 0);
  second.handle->Close();
  EXPECT_EQ(table.Mask(1), 0xFFFF);
  EXPECT_EQ(table.I32(8), 1);
  EXPECT_EQ(table.I32(0) & 0xFFFF, 0x02);  // the union without the closed client
}

TEST(Qm8HandleWin, AnotherModelsTableIsNamedAfterItsPathWithPercentSigns) {
  SimDeviceConfig primary;
  SimDeviceConfig other;
  other.pid = 0x3200;
  other.path = "\\\\?\\hid#vid_2200&pid_3200&mi_01#7&2&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
  SimWireLog log;
  SimHidPort port;
  port.AddDevice(primary, nullptr);
  port.AddDevice(other, nullptr);
  CQm8Handle handle(port);
  ASSERT_TRUE(handle.Open(0x2200, 0x3200, 1, 0));
  SecondMapping plain("Qm80Handle@SHARED_MEMORY");
  EXPECT_FALSE(plain.ok());
  SecondMapping named("Qm80Handle@SHARED_MEMORY@%%?%hid#vid_2200&pid_3200&mi_01#7&2&0&0000#"
                      "{4d1e55b2-f16f-11cf-88cb-001111000030}");
  EXPECT_TRUE(named.ok());
  // Why the path's "\" cannot stay: the system refuses such a name.
  HANDLE refused = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 2056,
                                      "Qm80Handle@SHARED_MEMORY@\\\\?\\hid#x");
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(GetLastError(), 3u);
}

TEST(Qm8HandleWin, ACorruptedTableDoesNotCrashTheClient) {
  Rig rig;
  ASSERT_TRUE(rig.handle->Open(0x2200, 0x3100, 1, 0));
  SecondMapping table("Qm80Handle@SHARED_MEMORY");
  ASSERT_TRUE(table.ok());
  table.SetI32(1552, 999);
  table.SetI32(8, 300);
  for (int slot = 0; slot < 256; ++slot) table.SetI32(528 + 4 * slot, -1);
  EXPECT_GT(rig.handle->SetInstantMode(0x20, 1000, 0), 0);
  EXPECT_TRUE(table.I32(1552) == -1 || (table.I32(1552) >= 0 && table.I32(1552) < 256));
  Rig second;
  EXPECT_TRUE(second.handle->Open(0x2200, 0x3100, 1, 0));
  EXPECT_GE(second.handle->ClientSlot(), 0);
  EXPECT_LT(second.handle->ClientSlot(), 256);
}

TEST(Qm8HandleWin, AWaitWithoutCallbackUsesLittleProcessorTime) {
  SimHidPort port;
  port.AddDevice(SimDeviceConfig{}, nullptr);  // nobody answers
  CQm8Handle handle(port);
  ASSERT_TRUE(handle.Open(0x2200, 0x3100, 1, 0));
  // A message nobody takes out of the queue must not keep waking the wait either.
  MSG msg;
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0);
  FILETIME created, exited, kernel0, user0, kernel1, user1;
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel0, &user0);
  EXPECT_EQ(handle.SendCommand("calibration_screen_margin=?", false, 1000), 0);
  EXPECT_EQ(Qm8LastError(), -3);
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel1, &user1);
  auto ticks = [](const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  const uint64_t used100ns = ticks(kernel1) - ticks(kernel0) + ticks(user1) - ticks(user0);
  EXPECT_LE(used100ns, 100u * 10000u);  // 100 ms of 1000
}

TEST(Qm8HandleWin, TheDownloadFlagSetByAnotherProgramBlocksSends) {
  Rig rig;
  ASSERT_TRUE(rig.handle->Open(0x2200, 0x3100, 1, 0));
  ASSERT_EQ(rig.handle->SetInstantMode(0x20, 1000, -1), 2);
  SecondMapping flag("Qm80DownloadCheck@SHARED_MEMORY");
  ASSERT_TRUE(flag.ok());
  flag.SetI32(0, 1);
  EXPECT_EQ(rig.handle->SendCommand("calibration_screen_margin=?", true, 1000), -1);
  EXPECT_EQ(Qm8LastError(), -2);
  flag.SetI32(0, 0);
  // The end is noticed by the timer and instant mode is asked for again.
  EXPECT_TRUE(awaitTrue([&] { return rig.Logged("host CMD id=3 \"instant_mode=T,1000,0x00000000\""); }, 3s));
}

TEST(Qm8HandleWin, ASecondProcessSharesTheIdsAndTheUnionAndIsSweptWhenKilled) {
  Rig rig;
  ASSERT_TRUE(rig.handle->Open(0x2200, 0x3100, 1, 0));
  ASSERT_EQ(rig.handle->SetInstantMode(0x02, 5000, 0), 2);  // no renewal takes an id meanwhile
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  const std::string childLog = std::string(folder) + "qm8-handle-client.log";
  DeleteFileA(childLog.c_str());
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, kReadyEvent);
  ResetEvent(ready);
  Child child;
  ASSERT_TRUE(child.Start(childLog));
  ASSERT_EQ(WaitForSingleObject(ready, 10000), WAIT_OBJECT_0);
  CloseHandle(ready);
  // The child's request carries the next id and both masks.
  EXPECT_NE(ReadFile(childLog).find("host CMD id=3 \"instant_mode=CT,5000,0x00000000\""), std::string::npos)
      << ReadFile(childLog);
  EXPECT_EQ(rig.handle->SendCommand("cam1/mode=sideview", true, 1000), 4);

  SecondMapping table("Qm80Handle@SHARED_MEMORY");
  ASSERT_TRUE(table.ok());
  EXPECT_EQ(table.Mask(1), 0x20);
  TerminateProcess(child.process.hProcess, 1);
  WaitForSingleObject(child.process.hProcess, 5000);
  EXPECT_TRUE(awaitTrue([&] { return table.Mask(1) == 0xFFFF; }, 2500ms));
  EXPECT_EQ(table.I32(8), 1);
}

// A program killed while it holds the table's lock: the system hands the lock on as
// abandoned, so the survivor's close and a newcomer's open go on at once, on a table that
// is checked first.
TEST(Qm8HandleWin, AClientKilledHoldingTheTableLockHoldsUpNoOtherClient) {
  // Both are left alive if a call never returns: its thread still uses them.
  auto survivor = std::make_unique<Rig>();
  auto newcomer = std::make_unique<Rig>();
  ASSERT_TRUE(survivor->handle->Open(0x2200, 0x3100, 1, 0));
  ASSERT_GT(survivor->handle->SetInstantMode(0x02, 5000, 0), 0);
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, kReadyEvent);
  ResetEvent(ready);
  Child holder;
  ASSERT_TRUE(holder.Run(kHoldSwitch));
  ASSERT_EQ(WaitForSingleObject(ready, 10000), WAIT_OBJECT_0);
  CloseHandle(ready);

  std::atomic<int> done{0};
  std::atomic<bool> opened{false};
  std::thread closing([&] {
    survivor->handle->Close();
    ++done;
  });
  std::thread opening([&] {
    opened = newcomer->handle->Open(0x2200, 0x3100, 1, 0);
    ++done;
  });
  TerminateProcess(holder.process.hProcess, 1);
  if (!awaitTrue([&] { return done.load() == 2; }, 20s)) {
    closing.detach();
    opening.detach();
    survivor.release();
    newcomer.release();
    FAIL() << "a client still waits for the lock of a program that is gone";
  }
  closing.join();
  opening.join();
  EXPECT_TRUE(opened.load());
  // The survivor's slot is free and the newcomer is the one client.
  SecondMapping table("Qm80Handle@SHARED_MEMORY");
  ASSERT_TRUE(table.ok());
  EXPECT_EQ(table.I32(8), 1);
  const int slot = newcomer->handle->ClientSlot();
  ASSERT_GE(slot, 0);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(table.Mask(i), i == slot ? 0 : 0xFFFF) << i;
  EXPECT_EQ(table.I32(528 + 4 * slot), static_cast<int32_t>(GetCurrentProcessId()));
}

}  // namespace
}  // namespace qm8_hid_library

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], qm8_hid_library::kChildSwitch) == 0)
    return qm8_hid_library::RunClient(argv[2]);
  if (argc == 2 && std::strcmp(argv[1], qm8_hid_library::kHoldSwitch) == 0) return qm8_hid_library::RunLockHolder();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
