/*
 * Answers a launcher's callers from the host's shared state memory and the branding values, and
 * relays notices, boxes and recorder events to the board's windows. Answers that depend on the
 * state memory fail with 0 or null until attachStateMemory has found the memory the host made.
 * mutex_ guards that memory: methods copy what they need under it, window handles above all, and
 * send, post or wait after letting it go. The branding texts are outside the lock, so setBranding
 * has to finish before another thread asks for them.
 */
#include "launchers/common/LauncherHost.h"

#include <cstdarg>
#include <cstring>
#include <utility>

#include "classlib/CString.h"
#include "launchers/host/AdviceRecord.h"
#include "launchers/host/BoundedSend.h"
#include "launchers/host/RecorderRecord.h"
#include "platform/Log.h"
#include "platform_windows/host/HostCodes.h"

namespace launcher {

const wchar_t kDefaultHomePage[] = L"https://quillora.example/";

LauncherHost::LauncherHost(LauncherKind kind, std::wstring ownFolder, const wchar_t* stateName)
    : kind_(kind), ownFolder_(std::move(ownFolder)), stateName_(stateName), homePage_(kDefaultHomePage) {}

// Only memory that already exists counts as attached. A launcher that comes before the host gets 0
// and can call again; once attached, further calls return 1 without opening anything.
int LauncherHost::attachStateMemory() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (attached_) return 1;
  attached_ = memory_.open(stateName_.c_str()) == host::StateMemory::Opened::kExisting;
  return attached_ ? 1 : 0;
}

bool LauncherHost::attached() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return attached_;
}

const wchar_t* LauncherHost::publishedLibraryPath() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return attached_ ? memory_.text(host::state::kLibraryPath) : nullptr;
}

void LauncherHost::setBranding(const LauncherIni& ini, const std::wstring& iniFolder) {
  ini_ = ini;
  // The flag decides, not the text: without it the default home page stays, with it even an empty
  // text would replace the default.
  if (ini.hasHomePage) homePage_.assign(ini.homePage.begin(), ini.homePage.end());
  // Joined to the ini folder even when the value is itself absolute.
  if (!ini.iconImage.empty()) iconImage_ = iniFolder + L"\\" + std::wstring(ini.iconImage.begin(), ini.iconImage.end());
}

// Each code fixes the number and types of the arguments read after it, so a caller must pass
// exactly those. 0 means the query was not answered.
INT_PTR LauncherHost::query(int32_t code, ...) {
  va_list args;
  va_start(args, code);
  INT_PTR result = 0;
  switch (code) {
    case host::kQueryVersion: {
      std::lock_guard<std::mutex> lock(mutex_);
      result = attached_ ? static_cast<INT_PTR>(memory_.read32(host::state::kVersion)) : 0;
      break;
    }
    case host::kQueryStateMemory: {
      std::lock_guard<std::mutex> lock(mutex_);
      // This is the address of the mapping itself, so what a caller writes there the host sees
      // too; mutex_ does not cover such accesses.
      result = attached_ ? reinterpret_cast<INT_PTR>(memory_.data()) : 0;
      break;
    }
    case host::kQueryCrashText:
      result = reportCrash(va_arg(args, const wchar_t*));
      break;
    case host::kQueryBaseAddress: {
      std::lock_guard<std::mutex> lock(mutex_);
      result = attached_ ? static_cast<INT_PTR>(memory_.read32(host::state::kReferenceAddress)) : 0;
      break;
    }
    case host::kQueryHostString: {
      const int32_t item = va_arg(args, int32_t);
      auto* text = va_arg(args, CString*);
      // Every refusal leaves the caller's text as it was: the wrong kind of launcher, a null text
      // or an unknown item.
      if (kind_ != LauncherKind::kReader || !text) break;
      if (item == host::kStringHomePage) {
        *text = CString(homePage_.c_str());
        result = 1;
      } else if (item == host::kStringProductImage) {
        *text = CString(iconImage_.c_str());
        result = 1;
      } else if (item == host::kStringAlias) {
        // Here the text is input as well as output: its present content goes through the aliases
        // and the result replaces it.
        const quillora::os::Utf16String replaced =
            applyAliases(quillora::os::Utf16String(text->GetString(), text->GetLength()), ini_);
        *text = CString(replaced.c_str());
        result = 1;
      }
      break;
    }
    case host::kQueryAppIcon: {
      const int32_t item = va_arg(args, int32_t);
      HICON* icon = va_arg(args, HICON*);
      if (item == 0 && icon) {
        *icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconResource));
        result = 1;
      }
      break;
    }
    default:  // 14 too: a launcher has nothing to do when the library refuses it
      break;
  }
  va_end(args);
  return result;
}

// Stores the text first, then runs the reporter program and waits for it. A 0 can therefore also
// mean that the text was stored but the reporter did not start.
int32_t LauncherHost::reportCrash(const wchar_t* text) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!attached_) return 0;
    // At most 319 units and the terminator, whatever the caller gave.
    memory_.writeText(host::state::kCrashText, host::state::kCrashTextUnits, text);
  }
  const std::wstring reporter = ownFolder_ + L"Quillora.exe";
  // CreateProcessW may write into the command line, hence an array and not a literal. The leading
  // space leaves the program-name argument empty, so /report is parsed as the first real argument.
  wchar_t commandLine[] = L" /report";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(reporter.c_str(), commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return 0;
  CloseHandle(process.hThread);
  // The caller is held until the reporter ends, however long that takes. The lock is already free,
  // so other threads can go on using the state memory.
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hProcess);
  return 1;
}

// Returns 0 in every case, so the caller cannot tell whether the notice reached a window.
int32_t LauncherHost::notify(int32_t code, ...) {
  if (kind_ != LauncherKind::kReader || code != 3) return 0;
  va_list args;
  va_start(args, code);
  const int32_t value = va_arg(args, int32_t);
  va_end(args);
  HWND board = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (attached_) board = memory_.window(host::state::kMainWindow);
  }
  // Sent with the lock released, so a board slow to answer does not keep other threads from the
  // state memory.
  if (board) host::sendBounded(board, kInstantModeMessage, kInstantModeCode, value);
  return 0;
}

int32_t LauncherHost::box(int32_t type, ...) {
  va_list args;
  va_start(args, type);
  if (type == host::kBoxAdvice) {
    const auto key = va_arg(args, uint32_t);
    const wchar_t* text = va_arg(args, const wchar_t*);
    const int32_t kind = va_arg(args, int32_t);
    const int32_t time = va_arg(args, int32_t);
    const int32_t delay = va_arg(args, int32_t);
    // The record's order differs from the arguments': key 0x1234, text, kind 2, time 4000, delay
    // 250 become 2, 4000, 250, 0x1234 and the text.
    sendToAdvice("_AdviceBox", host::kAdviceRecord, static_cast<uint32_t>(kind), static_cast<uint32_t>(time),
                 static_cast<uint32_t>(delay), key, text);
  } else if (type == host::kBoxConfirm) {
    const wchar_t* text = va_arg(args, const wchar_t*);
    const auto yes = va_arg(args, uint32_t);
    const auto close = va_arg(args, uint32_t);
    // The close code takes the first field and the yes code the fourth: yes 32854 and close 32857
    // are sent as 32857, 0, 0, 32854.
    sendToAdvice("_ConfirmBox", host::kConfirmRecord, close, 0, 0, yes, text);
  }
  va_end(args);
  return 0;
}

void LauncherHost::sendToAdvice(const char* what, uint32_t kind, uint32_t first, uint32_t second, uint32_t third,
                                uint32_t fourth, const wchar_t* text) {
  HWND advice = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!attached_) {
      quillora::logError(QX_HERE, category(), "%s mem == NULL", what);
      return;
    }
    advice = memory_.window(host::state::kAdviceWindow);
  }
  if (!advice) {
    quillora::logError(QX_HERE, category(), "%s hwndAdvice == NULL", what);
    return;
  }
  host::sendRecord(advice, kind, host::makeAdviceRecord(first, second, third, fourth, text));
}

uint8_t* LauncherHost::recordOf(int32_t process) {
  // Process 0 marks a free record, so it must not match: a free record would otherwise pass as the
  // caller's own.
  if (!attached_ || process == 0) return nullptr;
  uint8_t* record = memory_.data() + host::state::kRecorder;
  return static_cast<int32_t>(memory_.read32(host::state::kRecorder + host::state::kRecorderProcess)) == process
             ? record
             : nullptr;
}

void LauncherHost::setRecorderWindow(HWND window) {
  if (kind_ != LauncherKind::kRecorder) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!recordOf(static_cast<int32_t>(GetCurrentProcessId()))) return;
  memory_.setWindow(host::state::kRecorder + host::state::kRecorderWindow, window);
  // A null window gives the record up. From then on recordOf finds no owner, and later recorder
  // calls for this process do nothing.
  if (!window) memory_.write32(host::state::kRecorder + host::state::kRecorderProcess, 0);
}

int32_t LauncherHost::recorder(int32_t code, ...) {
  if (kind_ != LauncherKind::kRecorder) return 0;
  va_list args;
  va_start(args, code);
  int32_t result = 0;
  if (code == host::kRecorderArguments) {
    result = recorderArguments(args);
  } else if (code == host::kRecorderSetState) {
    const int32_t process = va_arg(args, int32_t);
    const int32_t state = va_arg(args, int32_t);
    recorderEvent(process, kRecorderStateCode, true, state);
  } else if (code == host::kRecorderFailed) {
    const int32_t process = va_arg(args, int32_t);
    recorderEvent(process, kRecorderEndedCode, false, 0);
  }
  va_end(args);
  return result;
}

int32_t LauncherHost::recorderArguments(va_list args) {
  const int32_t process = va_arg(args, int32_t);
  int32_t* edges[4];
  // A loop keeps the pointers in the order they were passed: left, top, right, bottom.
  for (int32_t*& edge : edges) edge = va_arg(args, int32_t*);
  auto* path = va_arg(args, CString*);
  // Logs the values the caller came with, before they are overwritten; a null pointer is logged as
  // 0.
  quillora::logInfo(QX_HERE, category(), "DoRecorder_GetRecorderArgs %d %d %d %d %d", process,
                    edges[0] ? *edges[0] : 0, edges[1] ? *edges[1] : 0, edges[2] ? *edges[2] : 0,
                    edges[3] ? *edges[3] : 0);
  std::lock_guard<std::mutex> lock(mutex_);
  const uint8_t* record = recordOf(process);
  // With no record of this process the caller's edges and path stay untouched.
  if (!record) return 0;
  const host::RecorderArguments read = host::readRecorderArguments(record);
  for (int i = 0; i < 4; ++i) {
    if (edges[i]) *edges[i] = read.edges[i];
  }
  if (path) *path = CString(read.path);
  return 1;
}

int32_t LauncherHost::recorderEvent(int32_t process, WPARAM code, bool storeState, int32_t state) {
  HWND board = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!recordOf(process)) return 0;
    if (storeState) {
      // State and tick are written before the event is posted, so the board finds them in place
      // when it handles the message.
      memory_.write32(host::state::kRecorder + host::state::kRecorderState, static_cast<uint32_t>(state));
      memory_.write32(host::state::kRecorder + host::state::kRecorderTick, GetTickCount());
    }
    board = memory_.window(host::state::kMainWindow);
  }
  if (board) PostMessageW(board, kRecorderEventMessage, code, static_cast<LPARAM>(process));
  return 0;
}

}  // namespace launcher
