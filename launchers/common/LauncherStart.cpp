/*
 * Takes a launcher from its start to its exit code. runLauncher calls initInstance, which attaches
 * the tracer, gets the host's state memory through attachHost, parses the command line, gives the
 * reader its branding, then chooses and loads the library. callMode makes the call into the
 * library's export and passes the LauncherHost along, so the library can query it while the call
 * runs. State memory comes before the library because the library's path is published there. A
 * failed step leaves a null library or skips the call, and the exit code stays 0.
 */
#include "launchers/common/LauncherStart.h"

#include <windows.h>

#include <commctrl.h>
#include <ole2.h>
#include <shlobj.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "launchers/args/LauncherIni.h"
#include "launchers/args/LibraryPath.h"
#include "os/AnsiText.h"
#include "platform/Log.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/trace/SharedTraceMemory.h"

namespace launcher {

namespace {

using Quillora3Export = int32_t (*)(SharedInterface* host, int32_t mode, ...);

constexpr size_t kMaxIniBytes = 1u << 20;  // the ini reader refuses longer texts anyway

std::string ansi(const std::wstring& text) { return quillora::os::utf16ToAnsi(text); }

// The whole file, opened denying other writers; false when it cannot be opened.
bool readIni(const std::wstring& path, std::vector<uint8_t>& bytes) {
  // Sharing is for reading only, so the open also fails while another process has the file open
  // for writing; the caller then treats the file as missing.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  // A file over 1 MiB leaves bytes empty but still counts as found, so the Documents folder is not
  // tried after it.
  if (GetFileSizeEx(file, &size) && size.QuadPart <= static_cast<LONGLONG>(kMaxIniBytes)) {
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    if (!bytes.empty() && !ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) read = 0;
    // Trims to what was really read: a failed read gives an empty text, not a buffer of zeros.
    bytes.resize(read);
  }
  CloseHandle(file);
  return true;
}

void readLauncherIni(LauncherHost& host, const std::wstring& folder) {
  std::vector<uint8_t> bytes;
  // Drops the trailing backslash, which folder must have; the joins below add their own.
  std::wstring iniFolder = folder.substr(0, folder.size() - 1);
  if (!readIni(iniFolder + L"\\Quillora.ini", bytes)) {
    wchar_t documents[MAX_PATH];
    // The flag makes the Documents folder if it is missing. Having no branding is no error: the
    // launcher goes on without it.
    if (SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, documents) != S_OK) return;
    iniFolder = std::wstring(documents) + L"\\Quillora3\\cfg";
    if (!readIni(iniFolder + L"\\Quillora.ini", bytes)) return;
  }
  // The folder goes along with the text because the image name is relative to it: r.png in an ini
  // beside the launcher becomes that folder plus r.png.
  host.setBranding(parseLauncherIni(bytes.data(), bytes.size()), iniFolder);
}

bool startHost(const std::wstring& folder) {
  std::wstring program = folder + L"Quillora.exe";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  // Closing the handles does not end the host. Nothing waits on the process itself; attachHost
  // tells that it is up by its state memory.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

// Attaches the host's state memory, starting the host when it is missing and waiting
// for it a bounded time.
bool attachHost(LauncherHost& host, const std::wstring& folder, const char* category) {
  if (host.attachStateMemory()) return true;
  if (!startHost(folder)) return false;
  // Sleeps first, since the attach just above has already failed. 30000 / 100 gives at most 300
  // tries; a host that makes its memory after 300 ms is picked up on about the third or fourth.
  for (unsigned waited = 0; waited < kStatePollLimitMs; waited += kStatePollMs) {
    Sleep(kStatePollMs);
    if (host.attachStateMemory()) return true;
  }
  quillora::logError(QX_HERE, category, "no state memory after %u ms pid:%lx tid:%lx", kStatePollLimitMs,
                     GetCurrentProcessId(), GetCurrentThreadId());
  return false;
}

// The library has the launcher's mode only as a stand-in, which told the user so on the
// board: said on stderr and in the trace too, for whoever started the launcher.
void reportNotBuilt(const char* category, const char* mode) {
  quillora::logError(QX_HERE, category, "%s mode not built in this library: exit %d", mode, host::kExitModeNotBuilt);
  fprintf(stderr, "Quillora3: the %s is not available in this version.\n", mode);
  fflush(stderr);
}

// The mode's call; true when the library answered that the mode is not built.
bool callMode(Quillora3Export entry, LauncherHost& host, LauncherKind kind, const LaunchArgs& args,
              const std::wstring& commandLine, const char* category) {
  const DWORD pid = GetCurrentProcessId();
  const DWORD tid = GetCurrentThreadId();
  // Tells the library which launcher passes the command on, since both use the same command mode.
  const int32_t ownMode = kind == LauncherKind::kReader ? host::kModeReader : host::kModeRecorder;
  // The command flag is tested before the kind, so "a.pdf /cmd:default_ext" goes out as a command
  // and not as a document to read. The library's answer is not looked at here.
  if (args.modeFlag == kCommandMode) {
    quillora::logInfo(QX_HERE, category, "go Command pid:%lx tid:%lx", pid, tid);
    entry(&host, host::kModeCommand, ownMode, commandLine.c_str());
    quillora::logInfo(QX_HERE, category, "exit Command pid:%lx tid:%lx", pid, tid);
  } else if (kind == LauncherKind::kReader) {
    quillora::logInfo(QX_HERE, category, "go Reader");
    // The arguments after the mode are variadic, so the compiler does not check them: their
    // number, types and order must match what the library takes out for that mode. The reader gets
    // the command line whole, quotes included.
    const int32_t result = entry(&host, host::kModeReader, commandLine.c_str());
    quillora::logInfo(QX_HERE, category, "exit Reader");
    if (result == host::kModeNotBuilt) {
      reportNotBuilt(category, "reader");
      return true;
    }
  } else if (args.modeFlag == kRecorderMode) {
    quillora::logInfo(QX_HERE, category, "go Recoder %d,%d,%d,%d", args.left, args.top, args.right, args.bottom);
    const std::wstring path(args.path.begin(), args.path.end());
    const int32_t result =
        entry(&host, host::kModeRecorder, args.left, args.top, args.right, args.bottom, path.c_str());
    quillora::logInfo(QX_HERE, category, "exit Recoder");
    if (result == host::kModeNotBuilt) {
      reportNotBuilt(category, "recorder");
      return true;
    }
    // An answer of 0 is only traced; the function still returns false and the process exits with
    // 0.
    if (result == 0) quillora::logError(QX_HERE, category, "exit with NOT OK !!! pid:%lx tid:%lx", pid, tid);
  } else {
    // Reached by a recorder started without a usable mode flag, such as "clip.mp4" alone: the
    // library is loaded but not called.
    quillora::logInfo(QX_HERE, category, "exit Broken pid:%lx tid:%lx", pid, tid);
  }
  return false;
}

}  // namespace

std::wstring argumentsOf(const wchar_t* commandLine) {
  if (!commandLine) return std::wstring();
  const wchar_t* at = commandLine;
  // A quoted program name may hold blanks: "C:\a b\r.exe" x.pdf, with the quotes, gives x.pdf. An
  // unquoted one ends at its first blank.
  if (*at == L'"') {
    ++at;
    while (*at && *at != L'"') ++at;
    // Steps over the closing quote only if there is one; with an unclosed quote, a further step
    // would pass the terminator.
    if (*at) ++at;
  } else {
    while (*at && *at != L' ' && *at != L'\t') ++at;
  }
  while (*at == L' ' || *at == L'\t') ++at;
  return at;
}

std::wstring ownFolder() {
  std::vector<wchar_t> path(1024);
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  // A returned length equal to the buffer size means the path was cut off, so it is dropped. With
  // no backslash to find, npos + 1 wraps to 0 and the folder is empty.
  std::wstring own(path.data(), length < path.size() ? length : 0);
  return own.substr(0, own.find_last_of(L'\\') + 1);
}

namespace {

// The start-up; the library it loaded, or null. notBuilt: the library has the mode only
// as a stand-in.
HMODULE initInstance(LauncherKind kind, const char* category, bool& notBuilt) {
  const bool reader = kind == LauncherKind::kReader;
  // The lock wait is bounded (10 s): a lock another process never gives back must not
  // hang the launcher.
  platform_windows::attachProcessTracer(platform_windows::TracerOptions::forLauncher());

  const std::wstring folder = ownFolder();
  // The library receives this pointer, so the object must outlast this function: runLauncher frees
  // the library only after it returns.
  static LauncherHost* host = new LauncherHost(kind, folder);  // lives until the process ends
  if (!attachHost(*host, folder, category)) return nullptr;

  INITCOMMONCONTROLSEX controls{sizeof controls, 0xFF};
  InitCommonControlsEx(&controls);
  quillora::logInfo(QX_HERE, category, "InitInstance pid:%lx tid:%lx", GetCurrentProcessId(), GetCurrentThreadId());

  const std::wstring commandLine = argumentsOf(GetCommandLineW());
  const LaunchArgs args = parseArg(quillora::os::wideToUtf16(commandLine), !reader);
  quillora::logInfo(QX_HERE, category, "parseArg %d %s", args.modeFlag, ansi(commandLine).c_str());

  if (FAILED(OleInitialize(nullptr))) {
    MessageBoxW(nullptr, L"OLE initialization failed.  Make sure that the OLE libraries are the correct version.",
                nullptr, MB_OK);
    quillora::logError(QX_HERE, category, "init OLD error");
    return nullptr;
  }
  // Must come before callMode, because the library asks for the alias and the image during its
  // call.
  if (reader) readLauncherIni(*host, folder);

  const std::wstring published = host->publishedLibraryPath() ? host->publishedLibraryPath() : L"";
  const LibraryChoice choice =
      chooseLibraryPath(quillora::os::wideToUtf16(folder), host->publishedLibraryPath());
  const std::wstring libraryPath(choice.path.begin(), choice.path.end());
  if (!choice.published) {
    // Only the traced text is cut to 260 units; the choice was made on the whole path.
    quillora::logError(QX_HERE, category, "library path refused (%s), using %s", ansi(published.substr(0, 260)).c_str(),
                       ansi(libraryPath).c_str());
  }
  HMODULE library = LoadLibraryW(libraryPath.c_str());
  if (!library) {
    quillora::logError(QX_HERE, category, "No Dll Error! (%s)", ansi(libraryPath).c_str());
    return nullptr;
  }
  const auto entry = reinterpret_cast<Quillora3Export>(reinterpret_cast<void*>(GetProcAddress(library, "Quillora3")));
  if (!entry) {
    quillora::logError(QX_HERE, category, "patched-file broken Error!");
    // The library is still returned below, so that runLauncher frees it although nothing was
    // called.
    host->query(host::kQueryRefused);
  } else {
    notBuilt = callMode(entry, *host, kind, args, commandLine, category);
  }
  return library;
}

}  // namespace

int runLauncher(LauncherKind kind) {
  const char* category = kind == LauncherKind::kReader ? "ReaderApp" : "RecordApp";
  bool notBuilt = false;
  HMODULE library = initInstance(kind, category, notBuilt);
  // Traced on failed starts too, and before the library is unloaded.
  quillora::logInfo(QX_HERE, category, "ExitInstance pid:%lx tid:%lx", GetCurrentProcessId(), GetCurrentThreadId());
  if (library) FreeLibrary(library);
  return notBuilt ? host::kExitModeNotBuilt : 0;
}

}  // namespace launcher
