// The real port on Wine's own HID devices: its mouse (845e:0001) and keyboard (845e:0002).
#include "devicelib/hid/HidPortWin.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "devicelib/hid/CHIDAdaptor.h"

namespace qm8_hid_library {
namespace {

constexpr uint16_t kWineVid = 0x845E;
constexpr uint16_t kWineMouse = 0x0001;
constexpr uint16_t kWineKeyboard = 0x0002;

TEST(HidPortWin, FindsWinesMouseAndKeyboardOnly) {
  CHIDAdaptor adaptor(WindowsHidPort());
  EXPECT_EQ(1, adaptor.Count(kWineVid, kWineMouse, 0));
  // A path without an interface marker matches interface 0 and no other, so the same mouse is not
  // found under 1.
  EXPECT_EQ(0, adaptor.Count(kWineVid, kWineMouse, 1)) << "its path has no MI_, so interface 0";
  EXPECT_EQ(0, adaptor.Count(0x2200, 0x3100, 1)) << "no sensor here";

  const Qm8DeviceInfo* keyboard = adaptor.FindPath(kWineVid, kWineKeyboard, 0, 0);
  ASSERT_NE(nullptr, keyboard);
  std::string path = keyboard->path;
  // The case of the letters in a device path is not fixed, so the copy is lowered before the
  // search.
  for (char& c : path) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  EXPECT_NE(std::string::npos, path.find("vid_845e&pid_0002")) << keyboard->path;
  // Page 1 with usage 6 is the standard HID code for a keyboard, which shows that the capabilities
  // were read from the right device.
  EXPECT_EQ(1, keyboard->usagePage);
  EXPECT_EQ(6, keyboard->usage);
  EXPECT_EQ(nullptr, adaptor.FindPath(kWineVid, kWineKeyboard, 0, 1));
}

TEST(HidPortWin, OpensTheMouseAndClosesItsWaitingReaderWithoutKillingIt) {
  CHIDAdaptor adaptor(WindowsHidPort());
  ASSERT_EQ(1, adaptor.Open(kWineVid, kWineMouse, 0, 0));
  EXPECT_TRUE(adaptor.IsOpen());
  // A duplicate stays valid after the adaptor lets go of its own handle, so the thread's end and
  // exit code can still be examined after Close. The test closes it itself.
  HANDLE thread = adaptor.DuplicateThreadHandle();
  ASSERT_NE(nullptr, thread);
  EXPECT_EQ(THREAD_PRIORITY_TIME_CRITICAL, GetThreadPriority(thread));
  Sleep(250);  // more than two read slices
  // A zero timeout only samples the state: WAIT_TIMEOUT means the thread is still alive after
  // several slices without input.
  EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(thread, 0)) << "the reader waits for reports";
  EXPECT_TRUE(adaptor.ReaderRunning());

  // The mouse has no output report: nothing can be written to it.
  uint8_t report[64] = {1};
  EXPECT_EQ(0, adaptor.Write(report, 1));

  const ULONGLONG before = GetTickCount64();
  adaptor.Close();
  const ULONGLONG took = GetTickCount64() - before;
  // Well under the one-second wait of a reader that is waited out, even on a loaded machine.
  EXPECT_LT(took, 900u) << "the pending read is cancelled, not waited out";
  // Without any waiting the thread has already ended, so Close returned only after its reader did.
  EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(thread, 0)) << "the reader has ended";
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(0u, code) << "it returned; a killed thread would carry the killer's code";
  CloseHandle(thread);
  EXPECT_FALSE(adaptor.IsOpen());
}

TEST(HidPortWin, WithoutHidDGetAttributesFindsNothing) {
  // GetAttributes is enumerator 1, so the mask is 2 and the other functions stay available.
  // GetCaps is checked below to show that.
  std::unique_ptr<HidPort> port = MakeWindowsHidPortWithout(1u << static_cast<int>(HidFunction::GetAttributes));
  EXPECT_FALSE(port->Provides(HidFunction::GetAttributes));
  EXPECT_TRUE(port->Provides(HidFunction::GetCaps));
  CHIDAdaptor adaptor(*port);
  // The mouse is present, as the first test shows, so the empty results come from the withheld
  // function alone.
  EXPECT_EQ(0, adaptor.Count(kWineVid, kWineMouse, 0));
  EXPECT_EQ(nullptr, adaptor.FindPath(kWineVid, kWineMouse, 0, 0));
  EXPECT_EQ(0, adaptor.Open(kWineVid, kWineMouse, 0, 0));
}

}  // namespace
}  // namespace qm8_hid_library
