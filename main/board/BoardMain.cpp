#include "main/board/BoardMain.h"

#include <objbase.h>
#include <winsock2.h>

#include <mutex>
#include <string>

#include "classlib/wnd/CWnd.h"
#include "classlib/wnd/ScopedWin32.h"
#include "main/hooks/BoardHooks.h"
#include "main/process/BoardThreads.h"
#include "main/advice/CAdviceMainWnd.h"
#include "main/host/CodeModule.h"
#include "main/crash/CrashHandler.h"
#include "main/hooks/HookThread.h"
#include "main/host/HostCalls.h"
#include "main/board/BoardMainWindows.h"
#include "main/userinfo/ProfileUserInfo.h"
#include "platform/CountMutex.h"
#include "platform/Log.h"
#include "platform/stroke/Pens.h"
#include "platform_windows/gdi/GdiplusPngCodec.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/text/LanguageText.h"

namespace main {

namespace {

std::mutex pendingMutex;
CString pendingPath;

// The board's windows seen from the hook thread; null outside the message loop.
std::atomic<BoardWindows*> runningWindows{nullptr};
std::atomic<HookThread*> runningHookThread{nullptr};
std::atomic<HWND> runningMain{nullptr};

int32_t boardMouseHook(int32_t event, int32_t x, int32_t y) {
  if (HookThread* hookThread = runningHookThread.load()) hookThread->watch().noteEvent(hookThread->now());
  BoardWindows* windows = runningWindows.load();
  return windows ? windows->onMouseHook(event, x, y) : 0;
}

}  // namespace

HWND runningMainWindow() { return runningMain.load(); }

void requestMouseHookReinstall() {
  if (HookThread* hookThread = runningHookThread.load()) hookThread->watch().requestReinstall(hookThread->now());
}

namespace {

class SocketsScope {
 public:
  SocketsScope() {
    WSADATA data;
    ok_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    if (!ok_) quillora::logError(QX_HERE, "Main", "Socket init error !!");
  }
  ~SocketsScope() {
    if (ok_) WSACleanup();
  }
  SocketsScope(const SocketsScope&) = delete;
  SocketsScope& operator=(const SocketsScope&) = delete;

 private:
  bool ok_ = false;
};

class ComScope {
 public:
  ComScope() : ok_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComScope() {
    if (ok_) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool ok_;
};

void runMessageLoop() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Keys pass the windows from the focus up first: the settings pages capture hot keys
    // there, and dialogs move between their controls.
    if (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST &&
        CWnd::WalkPreTranslateTree(nullptr, &message)) {
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace

CString pendingNoteDatabase() {
  std::lock_guard<std::mutex> lock(pendingMutex);
  return pendingPath;
}

void setPendingNoteDatabase(const CString& path) {
  std::lock_guard<std::mutex> lock(pendingMutex);
  pendingPath = path;
}

BOOL writeAutostartOnFirstRun(const wchar_t* profileKey, const wchar_t* runKey) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, profileKey, 0, KEY_READ | KEY_WRITE, &opened) == ERROR_SUCCESS) {
    const ScopedRegKey profile(opened);
    return FALSE;
  }
  // The whole path or none: a cut one would start some other program.
  std::wstring program(MAX_PATH, L'\0');
  DWORD length = 0;
  while ((length = GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()))) ==
             program.size() &&
         program.size() < 32768) {
    program.resize(program.size() * 2);
  }
  if (length == 0 || length >= program.size()) {
    quillora::logError(QX_HERE, "Main", "autostart not written: no program path");
    return FALSE;
  }
  program.resize(length);
  HKEY created = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, runKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &created, nullptr) !=
      ERROR_SUCCESS) {
    return FALSE;
  }
  const ScopedRegKey run(created);
  const std::wstring value = L"\"" + program + L"\"";
  const LSTATUS status = RegSetValueExW(run.get(), L"Quillora3", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  return status == ERROR_SUCCESS;
}

int32_t runBoard(int32_t flag, const wchar_t* notePath, const BoardParts& parts) {
  if (flag == 1) {
    std::lock_guard<std::mutex> lock(pendingMutex);
    pendingPath = CString(notePath ? notePath : L"");
    quillora::logInfo(QX_HERE, "QX3", "NoteDatabase arg");
  }
  CrashHandlerScope crashHandler(crashDumpPlanFor(*parts.profile, aliasText(CString(L"Quillora.exe"))));
  platform_windows::GdiplusSession gdiplus;
  // Pictures put on notes (crops, backgrounds) are stored as PNG: without a codec every
  // one of them was refused.
  platform_windows::GdiplusPngCodec pngCodec;
  quillora::document::ScopedPngCodec usePngCodec{&pngCodec};
  quillora::CountMutexScope countMutex;
  SocketsScope sockets;
  ComScope com;
  writeAutostartOnFirstRun(parts.profileKey, parts.runKey);
  platform_windows::setLanguageModule(parts.module);
  platform_windows::LoadLanguage(
      parts.profile->GetProfileString(CString(L"General"), CString(L"Language")).GetString());
  if (!setUpHooks(parts.module)) return 0;
  // The views make their tools from these; without them a view draws nothing.
  quillora::stroke::installPens();

  boardThreads().ui.store(GetCurrentThreadId());
  int32_t result = 0;
  {
    HookThread hookThread(boardMouseHook, parts.clock);
    hookThread.setUiThread(GetCurrentThreadId());
    runningHookThread.store(&hookThread);
    AdviceThread adviceThread(parts.adviceWindow, *parts.profile);
    if (!hookThread.start()) {
      quillora::logError(QX_HERE, "Main", "exit thread by Hook creation error !!");
    } else if (!adviceThread.start()) {
      quillora::logError(QX_HERE, "Main", "exit thread by Advice creation error !!");
    } else {
      runningWindows.store(parts.windows);
      const HWND main = parts.windows->createMainWindow();
      if (!main) {
        runningWindows.store(nullptr);
        quillora::logError(QX_HERE, "Main", "exit thread by Window creation error !!");
      } else {
        runningMain.store(main);
        const HWND manager = parts.windows->createManagerWindow();
        hookThread.setManagerWindow(manager);
        if (SharedInterface* host = getHost()) host->setMainWindows(main, manager);
        runMessageLoop();
        if (SharedInterface* host = getHost()) host->setMainWindows(nullptr, nullptr);
        hookThread.setManagerWindow(nullptr);
        runningWindows.store(nullptr);
        runningMain.store(nullptr);
        parts.windows->release();
        result = 1;
      }
    }
    // The hook thread is told to end and joined: the host may unload the library once
    // the board returns, and a hook left running would call into it.
    hookThread.stop();
    runningHookThread.store(nullptr);
    // A hook thread that ended of itself may have left WM_QUIT for a loop that ended
    // otherwise; it would end the host's next loop on this thread.
    MSG quit;
    PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    tearDownHooks();
    adviceThread.stop();
  }
  boardThreads().ui.store(0);
  return result;
}

int32_t xMain(va_list args) {
  const int32_t flag = va_arg(args, int32_t);
  const wchar_t* path = flag == 1 ? va_arg(args, const wchar_t*) : nullptr;
  const HMODULE module = codeModule();
  ProfileUserInfo user(AfxGetProfile());
  CMainWnd::Parts mainParts;
  mainParts.profile = &AfxGetProfile();
  mainParts.user = &user;
  mainParts.resources = module;
  // user outlives the board's windows: runBoard releases them before it returns.
  mainParts.makeGroup = [&user](int32_t createType) { return makeBoardViewGroup(createType, &user); };
  BoardMainWindows windows(mainParts);
  const BoardParts parts = {&windows,
                            makeAdviceWindow,
                            &AfxGetProfile(),
                            module,
                            L"SOFTWARE\\Varnoke\\Quillora3",
                            L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run",
                            [] { return static_cast<uint32_t>(GetTickCount()); }};
  return runBoard(flag, path, parts);
}

}  // namespace main
