#include "main/CQuilloraDllApp.h"

#include "platform/Log.h"
#include "platform_windows/trace/SharedTraceMemory.h"

namespace main {

namespace {

const char kCategory[] = "DllApp";

// Calls the DPI-awareness function of that library, loaded for the call alone.
template <typename F, typename... Args>
bool callOnce(const wchar_t* library, const char* name, Args... args) {
  HMODULE module = LoadLibraryW(library);
  if (!module) return false;
  const FARPROC found = GetProcAddress(module, name);
  if (found) reinterpret_cast<F>(reinterpret_cast<void*>(found))(args...);
  FreeLibrary(module);
  return found != nullptr;
}

void declareDpiAware(WindowsVersion version) {
  const char* how = "";
  switch (dpiAwarenessCallFor(version)) {
    case DpiAwarenessCall::none:
      quillora::logInfo(QX_HERE, kCategory, "InitInstance osver : %u.%u", version.major, version.minor);
      return;
    case DpiAwarenessCall::userDpi:
      if (callOnce<BOOL(WINAPI*)()>(L"user32.dll", "SetProcessDPIAware")) how = "UserDpi";
      break;
    case DpiAwarenessCall::shDpi:
      // 2: per-monitor aware.
      if (callOnce<HRESULT(WINAPI*)(int)>(L"Shcore.dll", "SetProcessDpiAwareness", 2)) how = "ShDpi";
      break;
  }
  quillora::logInfo(QX_HERE, kCategory, "InitInstance osver : %u.%u - %s", version.major, version.minor, how);
}

}  // namespace

CQuilloraDllApp::CQuilloraDllApp() : CWinApp(L"Quillora3"), ProfileUserInfo(AfxGetProfile()) {}

BOOL CQuilloraDllApp::InitInstance() { return initForVersion(reportedWindowsVersion()); }

BOOL CQuilloraDllApp::initForVersion(WindowsVersion version) {
  // Opened, never created: the launchers and hosts own the memory.
  platform_windows::attachProcessTracer();
  declareDpiAware(version);
  user32_ = LoadLibraryW(L"user32.dll");
  shell32_ = LoadLibraryW(L"Shell32.dll");
  shcore_ = LoadLibraryW(L"Shcore.dll");
  setEntryPoints(resolveEntryPoints(version, *this));
  // Processes of every mode share the ring: say which one this is.
  quillora::logDebug(QX_HERE, kCategory, "InitInstance process %lu set up", GetCurrentProcessId());
  // The profile root, HKCU\Software\Varnoke\Quillora3, is the profile's own.
  return CWinApp::InitInstance();
}

int CQuilloraDllApp::ExitInstance() {
  const int result = CWinApp::ExitInstance();
  setEntryPoints(stubEntryPoints());
  for (HMODULE* module : {&user32_, &shell32_, &shcore_}) {
    if (*module) FreeLibrary(*module);
    *module = nullptr;
  }
  return result;
}

FARPROC CQuilloraDllApp::find(EntryLibrary library, const char* name) {
  HMODULE module = library == EntryLibrary::shcore ? shcore_ : user32_;
  return module ? GetProcAddress(module, name) : nullptr;
}

CQuilloraDllApp& setUpDllApp() {
  // A local static: made by the first caller, the others wait for it.
  static CQuilloraDllApp& app = [] () -> CQuilloraDllApp& {
    static CQuilloraDllApp made;
    made.InitInstance();
    return made;
  }();
  return app;
}

}  // namespace main
