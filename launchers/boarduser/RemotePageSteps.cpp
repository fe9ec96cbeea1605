// The Remote and Properties pages as the user sees them in the settings window: on the
// Remote page the board's address as a QR code (or, without a network, the red cross
// with the server box disabled); on the Properties page the versions and the update
// state, the check time with Update Now or the progress bar.
#include <windows.h>

#include <chrono>
#include <cwchar>

#include "launchers/boarduser/Steps.h"
#include "os/AwaitTestSupport.h"
#include "platform_windows/gdi/ReadPixels.h"

namespace boarduser {

namespace {

constexpr int kTabControlId = 2000;
constexpr int kServerBox = 2181;
constexpr int kCodeView = 2178;
constexpr int kProductVersion = 2055;
constexpr int kUpdatedVersion = 2057;
constexpr int kCheckTime = 2058;
constexpr int kUpdateNow = 2051;

// The shown page of the settings window that holds the control.
HWND shownPageWith(int controlId) {
  const HWND window = openSettingsWindow();
  if (!window) return nullptr;
  const HWND tabs = GetDlgItem(window, kTabControlId);
  for (HWND page = GetWindow(tabs, GW_CHILD); page; page = GetWindow(page, GW_HWNDNEXT)) {
    if (IsWindowVisible(page) && GetDlgItem(page, controlId)) return page;
  }
  return nullptr;
}

struct Colours {
  int black = 0;
  int white = 0;
  int red = 0;
};

// The colours of the code view on the screen, every other pixel.
bool viewColours(HWND view, Colours& seen) {
  RECT r = {};
  GetWindowRect(view, &r);
  platform_windows::ReadPixels screen;
  if (!platform_windows::readScreenPixels(screen)) return false;
  seen = Colours();
  for (int y = r.top; y < r.bottom; y += 2) {
    for (int x = r.left; x < r.right; x += 2) {
      const uint32_t pixel = screenPixel(screen, x, y);
      seen.black += pixel == 0x000000;
      seen.white += pixel == 0xFFFFFF;
      seen.red += pixel == 0xFF0000;
    }
  }
  return true;
}

std::wstring textOf(HWND page, int id) {
  wchar_t text[64] = L"";
  GetDlgItemTextW(page, id, text, 64);
  return text;
}

}  // namespace

// The Remote tab is shown: its view holds a code (black on white) and the server box can
// be used, or, with no address, a red cross and the box disabled.
bool seeRemotePage(Run&) {
  return quillora::testsupport::awaitTrue(
      [] {
        const HWND page = shownPageWith(kCodeView);
        if (!page) return false;
        Colours seen;
        if (!viewColours(GetDlgItem(page, kCodeView), seen)) return false;
        const bool enabled = IsWindowEnabled(GetDlgItem(page, kServerBox)) != FALSE;
        const bool code = seen.black > 0 && seen.white > 0 && seen.red == 0;
        const bool cross = seen.red > 0 && seen.black == 0;
        return (code && enabled) || (cross && !enabled);
      },
      std::chrono::seconds(10));
}

// The Properties tab is shown with the library's version, a product version, and either
// the check time with Update Now or, while an update downloads, the bar in their place.
// With the simulated sensor open, its page comes before Properties: calibration and the
// sensor report.
bool seeTouchSensorPage(Run&) {
  constexpr int kCalibrate = 2161, kDiagnostics = 2163;
  return quillora::testsupport::awaitTrue(
      [] {
        const HWND page = shownPageWith(kCalibrate);
        return page && IsWindowVisible(GetDlgItem(page, kCalibrate)) && IsWindowVisible(GetDlgItem(page, kDiagnostics)) &&
               !textOf(page, kDiagnostics).empty();
      },
      std::chrono::seconds(10));
}

bool seePropertiesPage(Run&) {
  return quillora::testsupport::awaitTrue(
      [] {
        const HWND page = shownPageWith(kUpdatedVersion);
        if (!page) return false;
        const bool idle = IsWindowVisible(GetDlgItem(page, kCheckTime)) && IsWindowVisible(GetDlgItem(page, kUpdateNow));
        const bool downloading =
            !IsWindowVisible(GetDlgItem(page, kCheckTime)) && !IsWindowVisible(GetDlgItem(page, kUpdateNow));
        return textOf(page, kUpdatedVersion) == L"3.12.5.4363" && textOf(page, kProductVersion).rfind(L"3.", 0) == 0 &&
               (idle || downloading);
      },
      std::chrono::seconds(10));
}

}  // namespace boarduser
