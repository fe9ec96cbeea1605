/*
 * Makes the program the default for a file extension, on a command line's order or after asking
 * the user. Both ways meet in associateExtension, which shows the system's page from Windows 8 on,
 * starts an elevated copy when rights are lacking, or else writes the registry itself. Version,
 * rights, prompt and root key come from an AssociationSystem table, so a caller can pass other
 * functions and another key than those of kWindows.
 */
#include "main/modes/CommandMode.h"

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "classlib/CProfile.h"
#include "classlib/CString.h"
#include "main/host/HostCalls.h"
#include "main/host/ModeDispatch.h"
#include "os/AnsiText.h"
#include "platform/Log.h"
#include "platform_windows/text/LanguageText.h"

namespace main {

namespace {

const char kCategory[] = "CommandMode";

// For log texts; null becomes an empty text.
std::string ansi(const wchar_t* text) { return quillora::os::utf16ToAnsi(text ? text : L""); }

std::wstring trim(const std::wstring& text) {
  // For " a b " first is 1 and the last kept character is at 3, so 3 - 1 + 1 = 3 characters
  // remain: "a b". A text of blanks alone has no first one and gives an empty text.
  const size_t first = text.find_first_not_of(L" \t\r\n");
  if (first == std::wstring::npos) return std::wstring();
  return text.substr(first, text.find_last_not_of(L" \t\r\n") - first + 1);
}

// The default value of root\path, empty when missing or not a text.
std::wstring defaultValue(HKEY root, const std::wstring& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return std::wstring();
  wchar_t value[260] = {};  // 520 bytes
  // Offers 518 of the 520 bytes, so the last character stays 0 even when the stored text has no
  // terminator. A longer value fails to read and counts as empty.
  DWORD size = sizeof value - sizeof(wchar_t);
  DWORD type = 0;
  const LONG read = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::wstring();
  // size now holds the bytes read, which may include the terminator; wcsnlen leaves it out of the
  // string.
  return std::wstring(value, wcsnlen(value, size / sizeof(wchar_t)));
}

bool setDefaultValue(HKEY root, const std::wstring& path, const std::wstring& value) {
  HKEY key = nullptr;
  // Opens the key or makes it with the missing keys above it, so callers need not prepare the
  // path.
  if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  // The registry counts bytes with the terminator: a text of 4 characters takes (4 + 1) * 2 = 10.
  const LONG written = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                      static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  return written == ERROR_SUCCESS;
}

// A key that may not be opened for reading counts as missing.
bool keyExists(HKEY root, const std::wstring& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

bool windows8OrLater() {
  using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  // RtlGetVersion does not depend on the program's manifest. If it is missing or fails, the answer
  // is false and the association goes by the registry.
  const auto get = reinterpret_cast<RtlGetVersionFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
  if (!get || get(&version) != 0) return false;
  // Windows 8 is 6.2: 6.1 gives false, 6.2 and 10.0 give true.
  return version.dwMajorVersion > 6 || (version.dwMajorVersion == 6 && version.dwMinorVersion >= 2);
}

// What the enumeration looks for and what it found; window stays null when no window matched.
struct WindowOfProcess {
  DWORD process;
  HWND window;
};

BOOL CALLBACK findWindowOfProcess(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<WindowOfProcess*>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  // TRUE goes on to the next window and FALSE ends the enumeration, so the first window of the
  // process is taken.
  if (process != search->process) return TRUE;
  search->window = window;
  return FALSE;
}

bool showDefaultProgramsPage() {
  // CLSID_ApplicationAssociationRegistrationUI and IID_IApplicationAssociationRegistrationUI.
  static const CLSID kClass = {0x1968106d, 0xf3b5, 0x44cf, {0x89, 0x0e, 0x11, 0x6f, 0xcb, 0x9e, 0xce, 0xf1}};
  static const IID kInterface = {0x1f76a169, 0xf994, 0x40ac, {0x8f, 0xc8, 0x09, 0x59, 0xe8, 0x87, 0x47, 0x10}};
  IUnknown* ui = nullptr;
  // Made only to learn whether the system has this interface: nothing but Release is called on it,
  // and control.exe opens the page. Without COM initialised on this thread the call fails and no
  // page is shown.
  const HRESULT made = CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, kInterface, reinterpret_cast<void**>(&ui));
  if (FAILED(made) || !ui) {
    quillora::logError(QX_HERE, kCategory, "association UI not available: 0x%08lx", static_cast<unsigned long>(made));
    return false;
  }
  SHELLEXECUTEINFOW execute{};
  execute.cbSize = sizeof execute;
  // SEE_MASK_NOCLOSEPROCESS is what fills hProcess; the handle is then ours to close.
  execute.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
  execute.lpVerb = L"open";
  execute.lpFile = L"control.exe";
  execute.lpParameters = L"/name Microsoft.DefaultPrograms /page pageDefaultProgram";
  execute.nShow = SW_HIDE;
  if (ShellExecuteExW(&execute) && execute.hProcess) {
    const DWORD process = GetProcessId(execute.hProcess);
    // Passes on the right to come to the foreground, which the process needs if its window appears
    // only after the search below.
    AllowSetForegroundWindow(process);
    WindowOfProcess search{process, nullptr};
    EnumWindows(findWindowOfProcess, reinterpret_cast<LPARAM>(&search));
    if (search.window) {
      SetForegroundWindow(search.window);
      SetActiveWindow(search.window);
    }
    CloseHandle(execute.hProcess);
  }
  ui->Release();
  // True even when control.exe did not start: it tells that the interface was there.
  return true;
}

void runElevated(const wchar_t* program, const wchar_t* parameters) {
  SHELLEXECUTEINFOW execute{};
  execute.cbSize = sizeof execute;
  execute.fMask = SEE_MASK_NOCLOSEPROCESS;
  // The verb that asks for elevation; when the user refuses, ShellExecuteExW fails and the refusal
  // is logged.
  execute.lpVerb = L"runas";
  execute.lpFile = program;
  execute.lpParameters = parameters;
  execute.nShow = SW_HIDE;
  if (!ShellExecuteExW(&execute) || !execute.hProcess) {
    quillora::logError(QX_HERE, kCategory, "elevated copy not started: %lu", GetLastError());
    return;
  }
  DWORD code = STILL_ACTIVE;
  // Waits until the copy has ended, so callers go on only after its work. The wait also wakes for
  // messages and the queue is emptied each time, so this thread's windows stay alive meanwhile.
  while (GetExitCodeProcess(execute.hProcess, &code) && code == STILL_ACTIVE) {
    MsgWaitForMultipleObjects(1, &execute.hProcess, FALSE, INFINITE, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  CloseHandle(execute.hProcess);
}

int ask(const wchar_t* text, const wchar_t* title) {
  return MessageBoxW(nullptr, text, title, MB_YESNO | MB_ICONQUESTION);
}

// Without this the shell could go on using the associations it has cached.
void associationChanged() { SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr); }

bool elevatedToken() { return isProcessElevated(); }

// Filled by position: several of these functions have the same signature, so the compiler would
// not notice two of them swapped.
const AssociationSystem kWindows = {HKEY_CLASSES_ROOT, windows8OrLater, elevatedToken, showDefaultProgramsPage,
                                    runElevated,       ask,             associationChanged};

std::wstring ownProgram() {
  std::vector<wchar_t> path(1024);
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  // A path that does not fit returns the buffer's size, 1024, and a failure returns 0; both give
  // an empty text, and no copy is started.
  return length < path.size() ? std::wstring(path.data(), length) : std::wstring();
}

}  // namespace

const AssociationSystem& windowsAssociationSystem() { return kWindows; }

bool isProcessElevated() {
  if (LOBYTE(LOWORD(GetVersion())) < 6) return true;  // no elevation before Windows 6
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return true;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  const BOOL read = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size);
  CloseHandle(token);
  // A token that cannot be opened or read counts as elevated, so associateExtension tries the
  // registry itself instead of starting another copy.
  return !read || elevation.TokenIsElevated != 0;
}

// In the registry branch the open command is checked first, then the previous default is kept, and
// the extension is written last, so a failure in either earlier step leaves the extension as it
// was.
void associateExtension(const wchar_t* extension, const wchar_t* progId, const AssociationSystem& system) {
  if (system.windows8OrLater()) {
    // The result is not used: from Windows 8 on nothing is written here, even when the page could
    // not be shown.
    system.showDefaultProgramsPage();  // Windows itself writes the association
    return;
  }
  if (!system.elevated()) {
    const std::wstring program = ownProgram();
    // The own program with the fixed command: nothing of the outside command line.
    if (!program.empty()) system.runElevated(program.c_str(), kDefaultExtCommand);
    return;
  }
  // A program identifier without an open command would leave the files unopenable.
  if (!keyExists(system.classesRoot, std::wstring(progId) + L"\\shell\\open\\command")) {
    quillora::logError(QX_HERE, kCategory, "%s has no open command: %s left as it is", ansi(progId).c_str(),
                       ansi(extension).c_str());
    return;
  }
  // If the extension held A and progId is B, A goes to B\PrevDefault and then B to the extension.
  // An empty previous value is not kept.
  const std::wstring previous = defaultValue(system.classesRoot, extension);
  // An association already ours is not its own previous one.
  if (!previous.empty() && previous != progId &&
      !setDefaultValue(system.classesRoot, std::wstring(progId) + L"\\PrevDefault", previous)) {
    quillora::logError(QX_HERE, kCategory, "previous default of %s not kept: unchanged", ansi(extension).c_str());
    return;
  }
  if (setDefaultValue(system.classesRoot, extension, progId)) system.associationChanged();
  else quillora::logError(QX_HERE, kCategory, "%s not associated", ansi(extension).c_str());
}

// Acts only on a line with /cmd: followed somewhere by default_ext, and only for the reader and
// board modes; anything else is logged and ignored.
void runCommandMode(int32_t callerMode, const wchar_t* commandLine, const AssociationSystem& system) {
  quillora::logInfo(QX_HERE, kCategory, "runCommandMode caller %d \"%s\"", callerMode, ansi(commandLine).c_str());
  const std::wstring line = trim(commandLine ? commandLine : L"");
  const size_t marker = line.find(L"/cmd:");
  if (marker == std::wstring::npos) return;
  // The 5 skips "/cmd:" itself. The rest is searched, not compared, so other words around
  // default_ext do no harm.
  if (trim(line.substr(marker + 5)).find(L"default_ext") == std::wstring::npos) return;
  if (callerMode == kModeReader) {
    associateExtension(L".pdf", kReaderProgId, system);
  } else if (callerMode == kModeBoard) {
    const CString extension = aliasText(CString(L".quillora3"));
    associateExtension(extension.GetString(), kDatabaseProgId, system);
  }
}

void promptDefaultPdfReader(const AssociationSystem& system) {
  CProfile& profile = AfxGetProfile();
  // Any text stored there means the question was put before.
  if (!profile.GetProfileString(L"Reader", L"FirstRun").IsEmpty()) return;
  const CString text = platform_windows::GetText(L"Reader", L"MSG_PDF_DEFAULT");
  if (system.ask(text.GetString(), L"Infomation") == IDYES) associateExtension(L".pdf", kReaderProgId, system);
  // Written whatever the answer and however the association went, so the question is not repeated.
  profile.WriteProfileString(L"Reader", L"FirstRun", CString(L"1"));
}

}  // namespace main
