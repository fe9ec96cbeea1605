// The windowed note maximised under the notices of its menu entries, while another
// program's topmost window is up away from the band (as the tray's tooltip is after the
// pointer passed its icon): a stroke in the page leaves the band on the screen and on top,
// and the band's close button closes the note.
#include <windows.h>

#include <atomic>
#include <memory>
#include <thread>

#include "launchers/boarduser/StackingChecks.h"
#include "launchers/boarduser/Steps.h"
#include "os/AwaitTestSupport.h"

namespace boarduser {

namespace {

// A small topmost window of this program (not the board's), on a thread of its own that
// keeps it painted; it never takes the activation. Gone with the object.
class OtherTopmostWindow {
 public:
  explicit OtherTopmostWindow(RECT rect) {
    thread_ = std::thread([this, rect] {
      WNDCLASSW windowClass = {};
      windowClass.lpfnWndProc = DefWindowProcW;
      windowClass.hInstance = GetModuleHandleW(nullptr);
      windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
      windowClass.lpszClassName = L"BoardUserOtherTopmost";
      RegisterClassW(&windowClass);
      HWND made = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, windowClass.lpszClassName, L"",
                                  WS_POPUP | WS_BORDER, rect.left, rect.top, rect.right - rect.left,
                                  rect.bottom - rect.top, nullptr, nullptr, windowClass.hInstance, nullptr);
      if (made) ShowWindow(made, SW_SHOWNOACTIVATE);
      window_ = made;
      threadId_ = GetCurrentThreadId();
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
      if (made) DestroyWindow(made);
    });
    quillora::testsupport::awaitTrue([&] { return threadId_.load() != 0; });
  }
  ~OtherTopmostWindow() {
    if (threadId_) PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    thread_.join();
  }
  HWND window() const { return window_; }

 private:
  std::thread thread_;
  std::atomic<DWORD> threadId_{0};
  std::atomic<HWND> window_{nullptr};
};

std::unique_ptr<OtherTopmostWindow> other;

}  // namespace

bool windowedMaximisedUnderOthers(Run& run) {
  // Where Wine's tray shows its tooltip: the top left, away from the band and the notices.
  other = std::make_unique<OtherTopmostWindow>(RECT{14, 53, 117, 85});
  if (!other->window()) {
    note("no topmost window of another program");
    return false;
  }
  return windowedMaximisedAgain(run);
}

bool windowedStrokeUnderNotices(Run& run) {
  if (shownAdviceBoxes().empty()) {
    note("no notice is up for the stroke under notices");
    return false;
  }
  const RECT page = pageOf(run.group);
  dragAcross(page.left + (page.right - page.left) / 4, page.left + (page.right - page.left) / 2,
             page.top + (page.bottom - page.top) / 2);
  const BandGeometry band = windowedBand(run.group);
  return barsOnTop(run.group, {band.logo(), band.close()}, band.bandPixels());
}

bool windowedClosedUnderNotices(Run& run) {
  const bool closed = windowedClosed(run);
  other.reset();
  return closed;
}

}  // namespace boarduser
