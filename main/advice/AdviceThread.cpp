/*
 * Runs a thread with its own message loop around one advice window. On entry it publishes the
 * window to the process and to the host, settles the remote servers and asks for the start
 * notices. It then pumps messages until WM_QUIT and withdraws both handles before destroying the
 * window. start() and stop() bracket that life.
 */
#include "main/advice/AdviceThread.h"

#include <atomic>

#include "main/advice/CAdviceMainWnd.h"
#include "main/host/CodeModule.h"
#include "main/host/HostCalls.h"
#include "main/process/BoardThreads.h"
#include "platform/Log.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/text/LanguageText.h"

namespace main {

namespace {

const wchar_t kRemoteServerClass[] = L"Quillora 3.0 : Remote";
const wchar_t kBareAdviceClass[] = L"Quillora 3.0 : Advice stand-in";

// Closes every remote-control server window the host does not own.
void closeUnclaimedRemoteServers(CProfile& profile) {
  // Without a host, each server found counts as unowned and is told to close.
  SharedInterface* host = getHost();
  HWND window = nullptr;
  while ((window = FindWindowExW(nullptr, window, kRemoteServerClass, nullptr)) != nullptr) {
    const int32_t owned = host ? host->remote(host::kRemoteOwnsWindow, window) : 0;
    if (owned != 0) continue;
    // Posted, not sent, so a server that is slow to answer cannot hold up this thread.
    PostMessageW(window, WM_CLOSE, 0, 0);
    profile.WriteProfileInt(CString(L"Remote"), CString(L"SvrStart"), 0);
    quillora::logInfo(QX_HERE, "Shared", "send stop message to remotesvr %lx",
                      static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(window)));
  }
}

}  // namespace

HWND makeBareAdviceWindow() {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = codeModule();
  windowClass.lpszClassName = kBareAdviceClass;
  RegisterClassW(&windowClass);
  return CreateWindowExW(WS_EX_TOOLWINDOW, kBareAdviceClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                         windowClass.hInstance, nullptr);
}

// Atomic because the advice thread writes it while other threads may read it through
// boardAdviceWindow.
std::atomic<HWND>& currentAdviceWindow() {
  static std::atomic<HWND> window{nullptr};
  return window;
}

HWND boardAdviceWindow() { return currentAdviceWindow().load(); }

AdviceThread::~AdviceThread() { stop(); }

bool AdviceThread::start() { return thread_.start(body, this); }

void AdviceThread::body(void* self, MessageThread& thread) { static_cast<AdviceThread*>(self)->run(thread); }

void AdviceThread::run(MessageThread& thread) {
  boardThreads().advice.store(GetCurrentThreadId());
  thread.ready(true);

  quillora::logInfo(QX_HERE, "Main", "start advice thread");
  const HWND advice = maker_ ? maker_() : nullptr;
  currentAdviceWindow().store(advice);
  SharedInterface* host = getHost();
  if (host) host->setAdviceWindow(advice);
  // Must come before SvrStart is read: closing a server writes 0 there, and that 0 is what the
  // host is then given.
  closeUnclaimedRemoteServers(profile_);
  const int32_t serverStart =
      static_cast<int32_t>(profile_.GetProfileInt(CString(L"Remote"), CString(L"SvrStart"), 0));
  if (host) host->remote(host::kRemoteRun, serverStart);
  // The start splash: no key, no text.
  if (host) host->box(host::kBoxAdvice, static_cast<uint32_t>(host::kNoticeNone), static_cast<const wchar_t*>(nullptr), 0, 0, 0);
  const auto version = host ? static_cast<uint32_t>(host->query(host::kQueryVersion)) : 0u;
  // Version 0x0001102C has the low half 0x102C, 4140, and still gets the notice; 4141 does not.
  // Without a host the version counts as 0.
  if ((version & 0xFFFF) <= kLastSupportedBuild) {
    showAdviceBox(platform_windows::GetText(L"Advices", L"NOTI_LAST1W"), 2, -1, 0);
  }

  MSG message;
  // Zero is WM_QUIT and -1 an error; both end the loop.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // The host must not hand notices to a window that is gone.
  if (host) host->setAdviceWindow(nullptr);
  currentAdviceWindow().store(nullptr);
  // The window may have been closed earlier, hence IsWindow. Its class can be unregistered only
  // once it is gone.
  if (advice && IsWindow(advice)) DestroyWindow(advice);
  UnregisterClassW(kBareAdviceClass, codeModule());
  unregisterAdviceClasses();
  boardThreads().advice.store(0);
  quillora::logInfo(QX_HERE, "Main", "exit advice thread");
}

}  // namespace main
