// The remote settings window over a bar: opened from the band's logo menu (the full-screen
// page view's, the windowed note's), it lies above the band, owned by the group's bar, and
// takes the clicks where it stands, with the address's code (or the red cross) on it;
// its caption's close button closes it, and the band is on top again.
#include <windows.h>

#include "launchers/boarduser/StackingChecks.h"
#include "launchers/boarduser/Steps.h"
#include "os/AwaitTestSupport.h"
#include "platform_windows/base/OwnerChain.h"
#include "platform_windows/input/SystemInputTestSupport.h"

namespace boarduser {

using main::view::controlbar::MenuRow;
using platform_windows::testsupport::clickAt;

namespace {

HWND remoteSettingsWindow = nullptr;

HWND findRemoteSettings() {
  HWND window = FindWindowW(nullptr, L"QuilloraRemote");
  return window && IsWindowVisible(window) ? window : nullptr;
}

// The code's view is white with black modules or the red cross: its middle row holds
// white and black, or red, and nothing else matters here.
bool codeShown(HWND window) {
  HWND page = FindWindowExW(FindWindowExW(window, nullptr, L"SysTabControl32", nullptr), nullptr, L"#32770", nullptr);
  HWND view = page ? GetDlgItem(page, 2178) : nullptr;
  RECT rect = {};
  if (!view || !GetWindowRect(view, &rect) || rect.right - rect.left < 42) return false;
  platform_windows::ReadPixels screen;
  if (!platform_windows::readScreenPixels(screen)) return false;
  bool white = false, black = false, red = false;
  const int y = (rect.top + rect.bottom) / 2;
  for (int x = rect.left; x < rect.right; ++x) {
    const uint32_t pixel = screenPixel(screen, x, y);
    white |= pixel == 0xFFFFFF;
    black |= pixel == 0x000000;
    red |= pixel == 0xFF0000;
  }
  return white && (black || red);
}

bool openOver(Run& run, const BandGeometry& band) {
  const POINT logo = band.logo();
  clickAt(logo.x, logo.y);
  Sleep(600);  // the menu fades in
  const POINT row = band.menuRow(MenuRow::kRemote);
  clickAt(row.x, row.y);
  if (!quillora::testsupport::awaitTrue([] { return (remoteSettingsWindow = findRemoteSettings()) != nullptr; },
                                        kStackPatience)) {
    note("no remote settings window");
    return false;
  }
  // The board puts its bars back for a second after an activation: the window must still
  // be on top after that.
  Sleep(1500);
  if (platform_windows::ownerDepth(remoteSettingsWindow, run.group) == 0) {
    note("the remote settings window is not the group's");
    printOrder(run.group);
    return false;
  }
  RECT rect = {};
  GetWindowRect(remoteSettingsWindow, &rect);
  const POINT middle = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  if (GetAncestor(WindowFromPoint(middle), GA_ROOT) != remoteSettingsWindow) {
    note("another window covers the remote settings window");
    printOrder(run.group);
    return false;
  }
  if (!codeShown(remoteSettingsWindow)) {
    note("no code and no cross on the remote settings window");
    return false;
  }
  return IsWindow(run.group) != FALSE;
}

bool closeOver(Run& run, const BandGeometry& band) {
  HWND window = remoteSettingsWindow;
  remoteSettingsWindow = nullptr;
  if (!window || !IsWindow(window)) return false;
  if (!closeByCaptionButton(window)) {
    note("the remote settings window stays after its close button");
    return false;
  }
  return barsOnTop(run.group, {band.logo(), band.close()}, band.bandPixels());
}

}  // namespace

bool openRemoteSettings(Run& run) { return openOver(run, fullScreenBand()); }
bool closeRemoteSettings(Run& run) { return closeOver(run, fullScreenBand()); }
bool windowedRemoteSettings(Run& run) { return openOver(run, windowedBand(run.group)); }
bool windowedRemoteSettingsClosed(Run& run) { return closeOver(run, windowedBand(run.group)); }

}  // namespace boarduser
