// A recording from the board's hot keys: "Start, Stop" (Ctrl+Shift+Alt+R) starts the
// recorder process through the host, "Pause, Resume" (Ctrl+Shift+Alt+P) pauses it, "Start,
// Stop" again stops it; the file is an AVI through Wine's MS-RLE compressor (chosen in the
// profile before the start) in the documents folder's "Quillora3", and the board shows
// the saved notice.
#include <windows.h>

#include <shlobj.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "launchers/boarduser/Steps.h"
#include "launchers/host/StateLayout.h"
#include "launchers/host/StateMemory.h"
#include "os/AwaitTestSupport.h"
#include "platform_windows/input/SystemInputTestSupport.h"

namespace boarduser {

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

// The newest ".avi" of the recordings folder whose first bytes are "RIFF....AVI ", with
// its size; empty when none.
std::wstring newestAvi(uint64_t* size) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((recordingsFolder() + L"\\*.avi").c_str(), &found);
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
  const HANDLE file = CreateFileW(newest.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::wstring();
  char head[12] = {};
  DWORD read = 0;
  ReadFile(file, head, sizeof head, &read, nullptr);
  CloseHandle(file);
  return read == 12 && std::string(head, 4) == "RIFF" && std::string(head + 8, 4) == "AVI " ? newest : std::wstring();
}

}  // namespace

bool recordThroughMsRle() {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kRecordKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  const wchar_t codec[] = L"Wine MS-RLE video codec";
  const DWORD noSound = 2;
  const bool written =
      RegSetValueExW(key, L"ExternalCodec", 0, REG_SZ, reinterpret_cast<const BYTE*>(codec), sizeof codec) ==
          ERROR_SUCCESS &&
      RegSetValueExW(key, L"SelectedAudio", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&noSound), sizeof noSound) ==
          ERROR_SUCCESS;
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

// The recorder ends, the host holds 0, and the file is an AVI of some frames.
bool stopRecording(Run&) {
  pressKeys({VK_CONTROL, VK_SHIFT, VK_MENU, 'R'});
  const bool ended = quillora::testsupport::awaitTrue(
      [] { return !FindWindowW(kRecorderClass, nullptr) && recorderState() == 0; }, std::chrono::seconds(20));
  uint64_t size = 0;
  const std::wstring file = newestAvi(&size);
  fwprintf(stdout, L"record-stop: %ls, %llu bytes\n", file.c_str(), static_cast<unsigned long long>(size));
  Sleep(800);  // the saved notice painted
  return ended && !file.empty() && size > 4096;
}

}  // namespace boarduser
