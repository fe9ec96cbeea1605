// The reader's "&Index View": the left panel first floats over the page view (a file's
// first open is unpinned), pinning docks it at the frame's edge, and the left panel's
// command again takes it away. Each panel is checked to be the window under its middle.
#include <windows.h>

#include "launchers/boarduser/ScriptedUser.h"
#include "launchers/boarduser/Steps.h"
#include "os/AwaitTestSupport.h"

namespace boarduser {

namespace {

constexpr WPARAM kLeftPanelCommand = 32815;
constexpr WPARAM kPinPanelCommand = 32817;
constexpr int kSideBarId = 0xE805;

struct PanelSearch {
  HWND frame;
  HWND panel;
};

// The floating panel: a shown layered tool window owned by the frame that never activates.
BOOL CALLBACK findFloating(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<PanelSearch*>(param);
  if (GetWindow(window, GW_OWNER) != search->frame || !IsWindowVisible(window)) return TRUE;
  const LONG_PTR wanted = WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
  if ((GetWindowLongPtrW(window, GWL_EXSTYLE) & wanted) != wanted) return TRUE;
  search->panel = window;
  return FALSE;
}

HWND floatingPanel(HWND frame) {
  PanelSearch search{frame, nullptr};
  EnumWindows(findFloating, reinterpret_cast<LPARAM>(&search));
  return search.panel;
}

HWND dockedPanel(HWND frame) {
  const HWND bar = GetDlgItem(frame, kSideBarId);
  return bar && IsWindowVisible(bar) ? bar : nullptr;
}

// The panel, or a window inside it, is under its middle, and it lies over the left half of
// the frame.
bool onTopAtLeft(HWND frame, HWND panel) {
  RECT r{}, f{};
  GetWindowRect(panel, &r);
  GetWindowRect(frame, &f);
  const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  const HWND hit = WindowFromPoint(middle);
  return r.right > r.left + 20 && middle.x < (f.left + f.right) / 2 && (hit == panel || IsChild(panel, hit));
}

}  // namespace

bool openReaderIndexFloating(Run&) {
  const HWND frame = shownReaderFrame();
  if (!frame) return failed(L"no reader frame");
  PostMessageW(frame, WM_COMMAND, kLeftPanelCommand, 0);
  HWND panel = nullptr;
  // The reader keeps the panel's pinning with the file: an earlier run in the same prefix
  // may have left it pinned, and then the panel docks. Unpinning it floats it.
  if (quillora::testsupport::awaitTrue([&] { return dockedPanel(frame) || floatingPanel(frame); }) &&
      dockedPanel(frame)) {
    PostMessageW(frame, WM_COMMAND, kPinPanelCommand, 0);
  }
  if (!quillora::testsupport::awaitTrue([&] { return (panel = floatingPanel(frame)) != nullptr; })) {
    return failed(L"no floating index panel over the reader's page view");
  }
  Sleep(400);  // it fades in
  if (dockedPanel(frame)) return failed(L"the docked index panel shows beside the floating one");
  if (!onTopAtLeft(frame, panel)) return failed(L"the floating index panel is not on top at the frame's left");
  return screenSettled();
}

bool dockReaderIndex(Run&) {
  const HWND frame = shownReaderFrame();
  if (!frame) return failed(L"no reader frame");
  PostMessageW(frame, WM_COMMAND, kPinPanelCommand, 0);
  HWND bar = nullptr;
  if (!quillora::testsupport::awaitTrue([&] { return (bar = dockedPanel(frame)) && !floatingPanel(frame); })) {
    return failed(L"pinning did not dock the index panel");
  }
  // The bar shows before the frame's layout has given it its width.
  if (!quillora::testsupport::awaitTrue([&] { return onTopAtLeft(frame, bar); })) {
    return failed(L"the docked index panel is not at the frame's left");
  }
  return screenSettled();
}

bool closeReaderIndex(Run&) {
  const HWND frame = shownReaderFrame();
  if (!frame) return failed(L"no reader frame");
  PostMessageW(frame, WM_COMMAND, kLeftPanelCommand, 0);
  if (!quillora::testsupport::awaitTrue([&] { return !dockedPanel(frame) && !floatingPanel(frame); })) {
    return failed(L"the index panel stayed");
  }
  return screenSettled();
}

}  // namespace boarduser
