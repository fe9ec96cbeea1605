// The recorder as the board runs it: this process is the board's host (the real BoardHost
// on the session's state memory, its advice and main windows the test's own), which starts
// the built "QuilloraRecorder.exe" beside the real library with the host's record code;
// the real recorder mode then records the screen into an MP4 through the real writer. The
// start's and the stop's times are printed; ffprobe reads the file.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "launchers/host/BoardHost.h"
#include "launchers/host/HeldTraceRing.h"
#include "launchers/host/ProcessTestSupport.h"
#include "launchers/host/StateLayout.h"
#include "launchers/host/StateMemory.h"
#include "platform_windows/directshow/FfprobeSupport.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/text/LanguageText.h"

namespace quillora::record {
namespace {

using host::BoardHost;
using host::StateMemory;
namespace state = host::state;

constexpr wchar_t kRecordKey[] = L"Software\\Varnoke\\Quillora3\\Record";

// The advice window's records: kind and text.
struct Advice {
  uint32_t kind;
  std::wstring text;
};
std::vector<Advice> advice;

LRESULT CALLBACK adviceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    const auto* bytes = static_cast<const uint8_t*>(copy->lpData);
    std::wstring text;
    for (DWORD i = 16; i + 1 < copy->cbData; i += 2) {
      const wchar_t unit = static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8));
      if (!unit) break;
      text += unit;
    }
    uint32_t kind = 0;
    if (copy->cbData >= 12) std::memcpy(&kind, bytes + 8, 4);
    advice.push_back({kind, text});
    return 1;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND makeWindow(const wchar_t* title) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = adviceProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"RecorderProcess test board";
  RegisterClassW(&windowClass);
  return CreateWindowExW(WS_EX_TOOLWINDOW, windowClass.lpszClassName, title, WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                         windowClass.hInstance, nullptr);
}

// Pumps this thread's messages (the recorder's sends to the advice window wait on them)
// until done or limitMs.
bool until(const std::function<bool()>& done, DWORD limitMs = 20000) {
  const ULONGLONG end = GetTickCount64() + limitMs;
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    if (done()) return true;
    if (GetTickCount64() > end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
  }
}

bool writeValue(const wchar_t* name, DWORD type, const void* data, DWORD size) {
  HKEY key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kRecordKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  const bool written = RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
  RegCloseKey(key);
  return written;
}

void deleteValue(const wchar_t* name) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kRecordKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
    RegDeleteValueW(key, name);
    RegCloseKey(key);
  }
}

// The tick of the first entry since `from` whose text holds `text`; 0 when none.
uint32_t tickOf(const host::testsupport::HeldTraceRing& ring, uint32_t from, const std::string& text) {
  for (const host::testsupport::HeldTraceRing::Entry& entry : ring.since(from)) {
    if (entry.text.find(text) != std::string::npos) return entry.tick;
  }
  return 0;
}

class RecorderProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(memory_.createOrOpen(), StateMemory::Opened::kCreated);
    memory_.write32(state::kVersion, host::kHostVersion);
    wchar_t hostFolder[MAX_PATH];
    GetFullPathNameW((host::testsupport::folderOf() + L"..\\..\\launchers\\host\\").c_str(), MAX_PATH, hostFolder,
                     nullptr);
    hostFolder_ = hostFolder;
    memory_.writeText(state::kLibraryPath, state::kLibraryPathUnits, (hostFolder_ + L"Quillora.dll").c_str());
    folder_ = host::testsupport::makeScratchFolder(L"recorder-process");
    // The recorder's language, English by default, for the notices' texts.
    platform_windows::setLanguageModule(nullptr);
    platform_windows::LoadLanguage(L"EN_US");
    advice.clear();
    main_ = makeWindow(L"");
    advice_ = makeWindow(L"AdviceManager");
    memory_.setWindow(state::kMainWindow, main_);
    memory_.setWindow(state::kAdviceWindow, advice_);
    // The MP4 writer on its software road, without sound (Wine has no loopback).
    const wchar_t noCodec[] = L"";
    const DWORD noSound = 2;
    const DWORD software = 0;
    ASSERT_TRUE(writeValue(L"ExternalCodec", REG_SZ, noCodec, sizeof noCodec));
    ASSERT_TRUE(writeValue(L"SelectedAudio", REG_DWORD, &noSound, 4));
    ASSERT_TRUE(writeValue(L"UseHardwareCodec", REG_DWORD, &software, 4));
    board_ = std::make_unique<BoardHost>(&memory_, (hostFolder_ + L"Quillora.exe").c_str());
  }
  void TearDown() override {
    // The handle stays the host's.
    if (process_ != nullptr && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_, 99);
      WaitForSingleObject(process_, 5000);
    }
    board_.reset();
    memory_.setWindow(state::kMainWindow, nullptr);
    memory_.setWindow(state::kAdviceWindow, nullptr);
    DestroyWindow(main_);
    DestroyWindow(advice_);
    for (const wchar_t* name : {L"ExternalCodec", L"SelectedAudio", L"UseHardwareCodec"}) deleteValue(name);
    host::testsupport::removeScratchFolder(folder_);
  }

  // The recorder of the host's record: its process handle (kept for the tear-down).
  HANDLE recorderProcess(int32_t id) {
    if (process_ == nullptr) board_->recorder(host::kRecorderProcess, id, &process_);
    return process_;
  }
  uint32_t stateWord(int32_t id) { return static_cast<uint32_t>(board_->recorder(host::kRecorderState, id)); }
  bool ended(int32_t id) {
    HANDLE process = recorderProcess(id);
    return process != nullptr && WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  }

  StateMemory memory_;
  std::wstring hostFolder_;
  std::wstring folder_;
  HWND main_ = nullptr;
  HWND advice_ = nullptr;
  std::unique_ptr<BoardHost> board_;
  HANDLE process_ = nullptr;
};

// The host's start to "Start OK", and its stop to the finished file: the recorder records
// the screen (1080p where the screen is that big), reports recording, stops on the host's
// command, reports 0, says where the file went and ends; the file plays.
TEST_F(RecorderProcessTest, StartAndStopThroughTheHostWithTheirTimes) {
  const int32_t width = (std::min)(GetSystemMetrics(SM_CXSCREEN), 1920) & ~1;
  const int32_t height = (std::min)(GetSystemMetrics(SM_CYSCREEN), 1080) & ~1;
  const std::wstring path = folder_ + L"clip.mp4";
  host::testsupport::HeldTraceRing ring;
  const uint32_t from = ring.next();

  const uint32_t asked = GetTickCount();
  const int32_t id = board_->recorder(host::kRecorderStart, 0, 0, width, height, path.c_str());
  ASSERT_NE(id, 0);
  ASSERT_NE(recorderProcess(id), nullptr);
  ASSERT_TRUE(until([&] { return (stateWord(id) & 0x40000000) != 0 || ended(id); }, 30000));
  ASSERT_EQ(stateWord(id) & 0x40000000, 0x40000000u) << "recording";
  const uint32_t reported = GetTickCount();
  const uint32_t modeAt = tickOf(ring, from, "] start ");
  const uint32_t startOk = tickOf(ring, from, "Start OK");
  ASSERT_NE(startOk, 0u);
  ASSERT_NE(modeAt, 0u);
  printf("start: the recorder mode to \"Start OK\" %u ms; the host's start to \"Start OK\" %u ms, to the state "
         "reported %u ms (the process's start included)\n",
         startOk - modeAt, startOk - asked, reported - asked);

  // A second and a half of frames; the span is what is recorded.
  until([] { return false; }, 1500);
  const uint32_t stopAt = GetTickCount();
  EXPECT_EQ(board_->recorder(host::kRecorderControl, id, 2), 1);
  ASSERT_TRUE(until([&] { return stateWord(id) == 0 || ended(id); }, 20000));
  const uint32_t stateZero = GetTickCount();
  ASSERT_TRUE(until([&] { return ended(id); }, 20000)) << "the recorder ends after its stop";
  const uint32_t endedAt = GetTickCount();
  printf("stop: the host's stop to state 0 %u ms, to the recorder's end (file closed) %u ms\n", stateZero - stopAt,
         endedAt - stopAt);
  EXPECT_EQ(stateWord(id), 0u);

  // The saved notice names the file.
  ASSERT_TRUE(until([] { return !advice.empty(); }, 5000));
  EXPECT_NE(advice.back().text.find(L"clip.mp4"), std::wstring::npos);

  auto v = directshow::fake::probe(path, "v", "stream=codec_name,width,height,nb_read_frames,r_frame_rate");
  EXPECT_EQ(v["codec_name"], "h264");
  EXPECT_EQ(v["width"], std::to_string(width));
  EXPECT_EQ(v["height"], std::to_string(height));
  EXPECT_GE(std::atoi(v["nb_read_frames"].c_str()), 1);
  EXPECT_EQ(v["r_frame_rate"], "30/1") << "the file's nominal rate is the recording's";
  // The real GDI copies under Wine take part of each slot, unevenly: the frames must
  // still reach ffmpeg in order, a slot or more apart.
  EXPECT_EQ(directshow::fake::decodeErrors(path), "") << "ffmpeg -v error -i clip.mp4 -f null -";
  // The first frames' times: the second follows the first by a slot unless the copy was
  // late (printed; a figure of the machine's load, not a test).
  std::string times = directshow::fake::runOnLinux(
      "ffprobe -v error -select_streams v -show_entries packet=pts_time -of csv=p=0 '" +
          directshow::fake::unixPath(path) + "' | head -n 3",
      path + L".times.txt");
  std::replace(times.begin(), times.end(), '\n', ' ');
  printf("first frames at: %s(s)\n", times.c_str());
}

// A path of 1,024 units: the host keeps 1,023 of them; they name a folder that is not
// there, so the recorder refuses the start with its notice, makes no file and ends.
TEST_F(RecorderProcessTest, ALongPathIsCutByTheHostAndRefusedByTheRecorder) {
  const std::wstring missing = folder_ + L"not there\\";
  std::wstring path = missing + std::wstring(1024 - missing.size() - 4, L'r') + L".mp4";
  ASSERT_EQ(path.size(), 1024u);
  const int32_t id = board_->recorder(host::kRecorderStart, 0, 0, 320, 240, path.c_str());
  ASSERT_NE(id, 0);
  EXPECT_EQ(std::wstring(memory_.text(state::kRecorder + state::kRecorderPath)), path.substr(0, 1023));
  ASSERT_NE(recorderProcess(id), nullptr);
  ASSERT_TRUE(until([&] { return ended(id); }, 30000));
  EXPECT_EQ(stateWord(id), 0u);
  ASSERT_TRUE(until([] { return !advice.empty(); }, 5000));
  EXPECT_EQ(advice.front().text, std::wstring(platform_windows::GetText(L"Record", L"RCD_INITFAIL").GetString()));
  EXPECT_EQ(GetFileAttributesW(missing.c_str()), INVALID_FILE_ATTRIBUTES) << "no folder made";
}

}  // namespace
}  // namespace quillora::record
