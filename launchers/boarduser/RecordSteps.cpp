// A recording from the board's hot keys: "Start, Stop" (Ctrl+Shift+Alt+R) starts the
// recorder process through the host, "Pause, Resume" (Ctrl+Shift+Alt+P) pauses it, "Start,
// Stop" again stops it; the file is an MP4 (H.264, no sound: the run's prefix has no sound
// driver) in the documents folder's "Quillora3", and the board shows the saved notice.
#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "launchers/boarduser/RecordingProbe.h"
#include "launchers/boarduser/Steps.h"
#include "launchers/host/StateLayout.h"
#include "launchers/host/StateMemory.h"
#include "os/AwaitTestSupport.h"
#include "platform_windows/input/SystemInputTestSupport.h"

namespace boarduser {

using platform_windows::testsupport::clickAt;
using platform_windows::testsupport::pressKeys;

namespace {

constexpr wchar_t kRecordKey[] = L"Software\\Varnoke\\Quillora3\\Record";
constexpr wchar_t kRecorderClass[] = L"Quillora 3.0 : Recorder";
constexpr uint32_t kRecording = 0x40000000;
constexpr uint32_t kPaused = 0x80000000;

// The recorder's state word the host keeps, read from its state memory.
uint32_t recorderState() {
  host::StateMemory memory;
  if (memory.open() != host::StateMemory::Opened::kExisting) return 0;
  return memory.read32(host::state::kRecorder + host::state::kRecorderState);
}

std::wstring recordingsFolder() {
  wchar_t documents[MAX_PATH] = L"";
  SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, documents);
  return std::wstring(documents) + L"\\Quillora3";
}

// The newest ".mp4" of the recordings folder whatever it holds, with its size; empty
// when none.
std::wstring newestFile(uint64_t* size) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((recordingsFolder() + L"\\*.mp4").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return std::wstring();
  std::wstring newest;
  FILETIME newestTime = {};
  do {
    if (CompareFileTime(&found.ftLastWriteTime, &newestTime) >= 0) {
      newest = recordingsFolder() + L"\\" + found.cFileName;
      newestTime = found.ftLastWriteTime;
      *size = (uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow;
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return newest;
}

// The newest ".mp4" of the recordings folder whose first box is "ftyp", with its size;
// empty when none.
std::wstring newestMp4(uint64_t* size) {
  const std::wstring newest = newestFile(size);
  if (newest.empty()) return newest;
  const HANDLE file = CreateFileW(newest.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::wstring();
  char head[12] = {};
  DWORD read = 0;
  ReadFile(file, head, sizeof head, &read, nullptr);
  CloseHandle(file);
  return read == 12 && std::string(head + 4, 4) == "ftyp" ? newest : std::wstring();
}

BOOL CALLBACK collectBoxes(HWND window, LPARAM found) {
  wchar_t name[40] = L"";
  GetClassNameW(window, name, 40);
  RECT rect;
  // A box is made at 1 x 1 and then placed: only placed ones count.
  if (wcscmp(name, L"Quillora 3.0 : AdviceBox") == 0 && IsWindowVisible(window) && GetWindowRect(window, &rect) &&
      rect.right - rect.left > 1) {
    reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
  }
  return TRUE;
}

std::vector<HWND> shownBoxes() {
  std::vector<HWND> boxes;
  EnumWindows(collectBoxes, reinterpret_cast<LPARAM>(&boxes));
  return boxes;
}

HWND retryNotice = nullptr;

}  // namespace

bool recordMp4WithoutSound() {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kRecordKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  const wchar_t noCodec[] = L"";
  const DWORD noSound = 2;
  const DWORD software = 0;
  const bool written =
      RegSetValueExW(key, L"ExternalCodec", 0, REG_SZ, reinterpret_cast<const BYTE*>(noCodec), sizeof noCodec) ==
          ERROR_SUCCESS &&
      RegSetValueExW(key, L"SelectedAudio", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&noSound), sizeof noSound) ==
          ERROR_SUCCESS &&
      RegSetValueExW(key, L"UseHardwareCodec", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&software),
                     sizeof software) == ERROR_SUCCESS;
  RegCloseKey(key);
  return written;
}

// The recorder's window is made (in its own process) and the host holds "recording".
bool startRecording(Run&) {
  pressKeys({VK_CONTROL, VK_SHIFT, VK_MENU, 'R'});
  const bool started = quillora::testsupport::awaitTrue(
      [] { return FindWindowW(kRecorderClass, nullptr) && (recorderState() & kRecording); }, std::chrono::seconds(20));
  if (!started) fwprintf(stderr, L"record-start: state %x\n", recorderState());
  Sleep(1500);  // a second and more of frames
  return started;
}

bool pauseRecording(Run&) {
  pressKeys({VK_CONTROL, VK_SHIFT, VK_MENU, 'P'});
  const bool paused = quillora::testsupport::awaitTrue(
      [] { return (recorderState() & (kRecording | kPaused)) == (kRecording | kPaused); }, std::chrono::seconds(10));
  if (!paused) fwprintf(stderr, L"record-pause: state %x\n", recorderState());
  return paused;
}

// The recorder ends, the host holds 0, and the file is an MP4 of some fragments that
// ffprobe reads as one H.264 stream of the second and more recorded before the pause.
bool stopRecording(Run&) {
  pressKeys({VK_CONTROL, VK_SHIFT, VK_MENU, 'R'});
  const bool ended = quillora::testsupport::awaitTrue(
      [] { return !FindWindowW(kRecorderClass, nullptr) && recorderState() == 0; }, std::chrono::seconds(20));
  uint64_t size = 0;
  const std::wstring file = newestMp4(&size);
  fwprintf(stdout, L"record-stop: %ls, %llu bytes\n", file.c_str(), static_cast<unsigned long long>(size));
  bool plays = true;
  if (!file.empty()) {
    const RecordingProbe probe = probeRecording(file);
    if (probe.reachable) {
      fwprintf(stdout, L"record-stop: ffprobe: %d stream(s), %hs, %d packets, %.3f s\n", probe.streams,
               probe.videoCodec.c_str(), probe.videoPackets, probe.duration);
      if (!probe.decodeErrors.empty()) fwprintf(stdout, L"record-stop: ffmpeg: %hs\n", probe.decodeErrors.c_str());
      plays = probe.streams == 1 && probe.videoCodec == "h264" && probe.videoPackets >= 2 && probe.duration >= 1.0 &&
              probe.decodeErrors.empty();
    } else {
      fwprintf(stdout, L"record-stop: no ffprobe here (scripts/setup installs it); the header only\n");
    }
  }
  // Checked: the run leaves no recording in the user's documents, which Wine may share
  // with the machine's user.
  if (!file.empty()) DeleteFileW(file.c_str());
  Sleep(800);  // the saved notice painted
  return ended && !file.empty() && size > 4096 && plays;
}

}  // namespace boarduser

namespace boarduser {

// A recorder that dies while recording: the board's watch notices within its 10 s, tells
// the user to retry (a notice box) and the host holds 0 again.
bool killRecorder(Run&) {
  pressKeys({VK_CONTROL, VK_SHIFT, VK_MENU, 'R'});
  HWND recorder = nullptr;
  const bool started = quillora::testsupport::awaitTrue(
      [&] { return (recorder = FindWindowW(kRecorderClass, nullptr)) && (recorderState() & kRecording); },
      std::chrono::seconds(20));
  if (!started) return failed(L"killRecorder: no recording");
  const std::vector<HWND> before = shownBoxes();
  DWORD id = 0;
  GetWindowThreadProcessId(recorder, &id);
  const HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
  if (!process) return failed(L"killRecorder: the recorder's process cannot be opened");
  const DWORD killedAt = GetTickCount();
  TerminateProcess(process, 1);
  WaitForSingleObject(process, 10000);
  CloseHandle(process);
  retryNotice = nullptr;
  const bool told = quillora::testsupport::awaitTrue(
      [&] {
        for (HWND box : shownBoxes()) {
          if (std::find(before.begin(), before.end(), box) == before.end()) retryNotice = box;
        }
        return retryNotice && recorderState() == 0;
      },
      std::chrono::seconds(25));
  RECT where = {};
  if (retryNotice) GetWindowRect(retryNotice, &where);
  fwprintf(stdout, L"record-killed: told after %lu ms, box %ld,%ld %ld,%ld\n", GetTickCount() - killedAt, where.left,
           where.top, where.right, where.bottom);
  // The killed recording's file stays where the user finds it; the run leaves none, not
  // even the empty one of a recorder killed before its first fragment.
  uint64_t size = 0;
  const std::wstring file = newestFile(&size);
  if (!file.empty()) DeleteFileW(file.c_str());
  Sleep(1500);  // the notice painted
  return told ? true : failed(L"killRecorder: no retry notice, or the host still holds a recording");
}

bool clickRetryNoticeAway(Run&) {
  if (!retryNotice) return failed(L"clickRetryNoticeAway: no notice");
  RECT notice = {};
  GetWindowRect(retryNotice, &notice);
  clickAt((notice.left + notice.right) / 2, (notice.top + notice.bottom) / 2);
  const HWND clicked = retryNotice;
  retryNotice = nullptr;
  const bool gone = quillora::testsupport::awaitTrue(
      [&] {
        const std::vector<HWND> boxes = shownBoxes();
        return std::find(boxes.begin(), boxes.end(), clicked) == boxes.end();
      },
      std::chrono::seconds(10));
  return gone ? true : failed(L"clickRetryNoticeAway: the notice stays");
}

}  // namespace boarduser
