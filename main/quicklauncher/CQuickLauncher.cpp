/*
 * Gives one quick-launcher bar its window and carries out what the portable bar asks of its host.
 * Screens, states and hook events come in from outside and are passed to bar_, which calls back
 * through the Host methods for timers, keys, commands and redraws. updateBar is where the picture
 * reaches the screen: it composes, premultiplies and hands the result to the layered window.
 * setParts has to come before create, because WM_CREATE already reads the profile.
 */
#include "main/quicklauncher/CQuickLauncher.h"

#include "main/host/CodeModule.h"
#include "main/host/HostCalls.h"
#include "main/process/RunningBoard.h"
#include "platform/Log.h"
#include "platform_windows/gdi/VkBitmapTransfer.h"

namespace main {

namespace {

constexpr int32_t kHostCastAt = 7;
constexpr int32_t kHostRemoteState = 12;

const CString kSection(L"QuickLauncher");
const CString kPositionSection(L"QuickLauncherPosition");

}  // namespace

// The window goes while this object is still whole, so WM_DESTROY reaches the WindowProc below and
// can use bar_, dib_ and parts_. In the base destructor that override would no longer be called.
CQuickLauncher::~CQuickLauncher() {
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CQuickLauncher::create(int32_t side, CQuickLauncher* sibling) {
  // A second call changes nothing, not even the sibling, and counts as success.
  if (GetSafeHwnd()) return TRUE;
  sibling_ = sibling;
  bar_.setSibling(sibling ? &sibling->bar_ : nullptr);
  // The link is made both ways, so the bar created first learns of the second one here.
  if (sibling) sibling->bar_.setSibling(&bar_);
  (void)side;  // fixed at construction; the two always agree
  WNDCLASSEXW windowClass = {sizeof windowClass};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.hInstance = codeModule();
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  windowClass.lpszClassName = kClassName;
  if (!AfxRegisterClass(windowClass)) return FALSE;
  // A hidden window of one pixel: updateBar gives it its size and place and shows it once there is
  // a picture.
  return CreateEx(kExStyle, kClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr);
}

LRESULT CQuickLauncher::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      // A result of -1 refuses the creation, so the bar is not started.
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      if (result == -1) return result;
      bar_.start(static_cast<int32_t>(parts_.profile->GetProfileInt(kSection, CString(L"Mode"), 0)));
      // A screen given before the window existed was only stored; now it can be used. The
      // arguments are this object's own fields, so setScreen assigns them to themselves.
      if (hasScreen_) setScreen(&screen_, deviceName_, dpiX_, dpiY_);
      return result;
    }
    case WM_DESTROY:
      KillTimer(kTimerId);
      bar_.stopAnimation();
      // Picture and bitmap are dropped, but the screen fields stay, so the next create puts the
      // bar back on the same monitor.
      composed_ = nullptr;
      dib_.release();
      if (parts_.changed) parts_.changed();
      break;
    case WM_TIMER:
      if (wParam == kTimerId) {
        bar_.onTick();
        // Called after each tick, whether or not the tick moved anything, so the listener's copy
        // of the claim rectangle keeps up with the animation.
        if (parts_.changed) parts_.changed();
        return 0;
      }
      break;
    case WM_CLOSE:
      // Swallowed, since the default handling would destroy the window. It goes only through
      // DestroyWindow.
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      // A press reached the window itself: the hook did not take it, so it is set again.
      requestMouseHookReinstall();
      break;
    case WM_MOUSEACTIVATE:
      // The click does not activate the window, yet its button message is still delivered, so the
      // cases above get to see it.
      return MA_NOACTIVATE;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// The three VKey settings count only by their bit 0x1000, so a stored 1 leaves the button off; the
// last two count when non-zero. They are read each time the bar is placed, so a changed setting
// shows at the next setScreen.
int32_t CQuickLauncher::readButtonFlags() {
  CProfile& profile = *parts_.profile;
  int32_t flags = 0;
  if (profile.GetProfileInt(kSection, CString(L"VKeyExit"), 0) & 0x1000) flags |= quicklauncher::kEscapeKeyButton;
  if (profile.GetProfileInt(kSection, CString(L"VKeyPage"), 0) & 0x1000) flags |= quicklauncher::kPageButtons;
  if (profile.GetProfileInt(kSection, CString(L"VKeyWindowMode"), 0) & 0x1000) flags |= quicklauncher::kNoteWindowButton;
  if (profile.GetProfileInt(kSection, CString(L"SplitAnnote"), 0)) flags |= quicklauncher::kSplitNoteButton;
  if (profile.GetProfileInt(kSection, CString(L"RemoteSettings"), 0)) flags |= quicklauncher::kRemoteSettingsButton;
  return flags;
}

void CQuickLauncher::setScreen(const RECT* screen, const std::wstring& deviceName, int32_t dpiX, int32_t dpiY) {
  if (!screen) {
    hasScreen_ = false;
    screen_ = {};
    // Unplaced before the listener is called below, so that the setters' calls to updateBar do
    // nothing from here on.
    bar_.unplace();
    if (GetSafeHwnd()) {
      ShowWindow(SW_HIDE);
      KillTimer(kTimerId);
      bar_.stopAnimation();
    }
    if (parts_.changed) parts_.changed();
    return;
  }
  screen_ = *screen;
  hasScreen_ = true;
  deviceName_ = deviceName;
  dpiX_ = dpiX;
  dpiY_ = dpiY;
  // Without a window the screen is only remembered, and WM_CREATE comes back here with it.
  if (!GetSafeHwnd() || IsRectEmpty(screen)) return;
  // Read unsigned: a stored negative value is out of range like any above 65536.
  const uint32_t stored = parts_.profile->GetProfileInt(kPositionSection, CString(deviceName.c_str()),
                                                        static_cast<int>(quicklauncher::kDefaultStoredPosition));
  // Without a host the state word is 0, which gives the remote settings button icon 1154.
  SharedInterface* host = getHost();
  remoteState_ = host ? static_cast<uint32_t>(host->remote(kHostRemoteState)) : 0u;
  // The whole bar stands in the monitor's work area, out of its task bars.
  RECT work = *screen;
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  // If the query fails, the whole screen serves as the work area.
  if (GetMonitorInfoW(MonitorFromRect(screen, MONITOR_DEFAULTTONEAREST), &info)) work = info.rcWork;
  bar_.place({screen->left, screen->top, screen->right, screen->bottom}, {work.left, work.top, work.right, work.bottom},
             dpiY, readButtonFlags(), stored);
  updateBar();
}

void CQuickLauncher::onHookEvent(int32_t event, int32_t x, int32_t y) {
  // Events still on their way when the bar is hidden are dropped.
  if (!GetSafeHwnd() || !IsWindowVisible()) return;
  bar_.onClaimedEvent(event, x, y);
}

void CQuickLauncher::onOtherPress(int32_t x, int32_t y) {
  if (!GetSafeHwnd() || !IsWindowVisible()) return;
  // Composing is costly, so the bar is drawn again only if the press changed its state.
  const int32_t before = bar_.state();
  bar_.onOtherPress(x, y);
  if (bar_.state() != before) updateBar();
}

void CQuickLauncher::setRecordingState(uint32_t state, bool onThisScreen) {
  // The bar takes the state even without a window, so it shows once the bar is placed.
  bar_.setRecordingState(state, onThisScreen);
  if (GetSafeHwnd() && bar_.placed()) updateBar();
}

void CQuickLauncher::setCastState(uint32_t state, bool onThisScreen) {
  bar_.setCastState(state, onThisScreen);
  if (GetSafeHwnd() && bar_.placed()) updateBar();
}

void CQuickLauncher::setRemoteState(uint32_t state) {
  remoteState_ = state;
  if (GetSafeHwnd() && bar_.placed()) updateBar();
}

quicklauncher::Rect CQuickLauncher::claimRect() {
  if (!GetSafeHwnd() || !IsWindowVisible()) return quicklauncher::Rect();
  return bar_.claimRect();
}

// Does nothing until there are a window, a placed bar and pictures. If composing fails, composed_
// is left null and the window keeps the picture it had.
void CQuickLauncher::updateBar() {
  if (!GetSafeHwnd() || !bar_.placed() || !parts_.pictures) return;
  const quicklauncher::LauncherBar::Layout layout = bar_.layout();
  composed_ = quicklauncher::composeBar(layout, bar_.side(), quicklauncher::lookOf(bar_, remoteState_),
                                        parts_.pictures->at(layout.scaled));
  if (!composed_) return;
  const int32_t width = composed_->width(), height = composed_->height();
  // The bitmap is kept while the size stays the same, as it does through a blink, and made anew
  // otherwise.
  if (dib_.width() != width || dib_.height() != height) {
    if (dib_.create(32, width, height) != 1) return;
  }
  const quillora::bitmap::DisplayTarget target = platform_windows::displayTarget(dib_);
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* from = composed_->row(y);
    uint32_t* to = target.row(y);
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t p = from[x], a = p >> 24;
      // AC_SRC_ALPHA wants colours already multiplied by alpha: 0x80FF0000 has alpha 128, red
      // becomes 255 * 128 / 255 = 128, and 0x80800000 is written. composed_ itself keeps straight
      // alpha.
      const uint32_t r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255, b = (p & 0xFF) * a / 255;
      to[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  // Finishes GDI's batched work before the bitmap, just written through memory, is read through
  // its device context.
  GdiFlush();
  POINT place = {layout.window.left, layout.window.top};
  SIZE size = {width, height};
  POINT origin = {0, 0};
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, static_cast<BYTE>(bar_.alpha()), AC_SRC_ALPHA};
  // Place, size and picture change in one call, so the new picture is not seen at the old place.
  // bar_.alpha() fades the whole window on top of each pixel's alpha.
  if (!UpdateLayeredWindow(GetSafeHwnd(), nullptr, &place, &size, dib_.dc(), &origin, 0, &blend, ULW_ALPHA)) {
    quillora::logError(QX_HERE, "QL", "UpdateLayeredWindow failed: %lu", GetLastError());
  }
  // Shown only after it has been given a picture, and without taking the focus.
  if (!IsWindowVisible()) ShowWindow(SW_SHOWNOACTIVATE);
  if (parts_.changed) parts_.changed();
}

// Setting a timer that is already running under this id restarts it and adds no second one.
void CQuickLauncher::startTimer() { SetTimer(kTimerId, 20); }

void CQuickLauncher::stopTimer() { KillTimer(kTimerId); }

void CQuickLauncher::raise() {
  // The zeros are ignored because of NOMOVE and NOSIZE; only the stacking order changes.
  SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW);
  ::BringWindowToTop(GetSafeHwnd());
}

void CQuickLauncher::reassertTopmost() {
  SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW);
}

// False as well when another window covers the bar at that point.
bool CQuickLauncher::windowAt(int32_t x, int32_t y) { return ::WindowFromPoint(POINT{x, y}) == GetSafeHwnd(); }

// Posted, not sent, so the bar finishes its own handling before the command runs.
void CQuickLauncher::postCommand(uint32_t command) {
  quillora::logInfo(QX_HERE, "QL", "command %u", command);
  ::PostMessageW(parts_.commandTarget, WM_COMMAND, command, 0);
}

void CQuickLauncher::postMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  quillora::logInfo(QX_HERE, "QL", "message %u", message);
  ::PostMessageW(parts_.commandTarget, message, wParam, lParam);
}

// The whole sequence goes out in one call, so other input cannot slip in between, for example, Alt
// down and F4 down.
void CQuickLauncher::sendKeys(const std::vector<quicklauncher::Key>& keys) {
  std::vector<INPUT> inputs;
  for (const quicklauncher::Key& key : keys) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key.virtualKey;
    input.ki.dwFlags = key.up ? KEYEVENTF_KEYUP : 0;
    inputs.push_back(input);
  }
  quillora::logInfo(QX_HERE, "QL", "keys %u", static_cast<unsigned>(inputs.size()));
  const UINT count = static_cast<UINT>(inputs.size());
  if (parts_.sendInput) {
    parts_.sendInput(count, inputs.data());
  } else {
    ::SendInput(count, inputs.data(), sizeof(INPUT));
  }
}

// Stored under the monitor's device name, so each monitor keeps its own position. setScreen reads
// it back as unsigned.
void CQuickLauncher::storePosition(uint32_t value) {
  parts_.profile->WriteProfileInt(kPositionSection, CString(deviceName_.c_str()), static_cast<int>(value));
}

void CQuickLauncher::controlRecorder(int32_t action) {
  quillora::logInfo(QX_HERE, "QL", "recorder %d", static_cast<int>(action));
  if (parts_.controlRecorder) parts_.controlRecorder(action);
}

void CQuickLauncher::castAt(int32_t x, int32_t y, int32_t click) {
  quillora::logInfo(QX_HERE, "QL", "cast %d", static_cast<int>(click));
  // The seam comes first, then the host; with neither, the click is only logged.
  if (parts_.castAt) {
    parts_.castAt(x, y, click);
  } else if (SharedInterface* host = getHost()) {
    host->cast(kHostCastAt, x, y, click);
  }
}

}  // namespace main
