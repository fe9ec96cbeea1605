// The document bar's logo menu in the page view: entries whose windows are not built yet
// show a notice that says so, and the page view stays.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "launchers/boarduser/Steps.h"
#include "os/AwaitTestSupport.h"
#include "platform_windows/input/SystemInputTestSupport.h"

namespace boarduser {

using platform_windows::testsupport::clickAt;

namespace {

// The logo menu's rows as the bar lays them out from its height (R = band / 2, G = band
// / 4): how far above the band's top the middle of each row lies.
enum class Row { kRemoteSettings };
int rowAboveBand(int band, Row) {
  const int R = band / 2, G = band / 4;
  return 6 * R + 4 * G - R / 2;
}

// A click on the logo, then on the row: a new notice shows, the menu has gone and the page
// view is still the screen's mode.
bool chooseEntryNotBuilt(Run& run, Row row) {
  const int height = GetSystemMetrics(SM_CYSCREEN);
  platform_windows::ReadPixels screen;
  if (!platform_windows::readScreenPixels(screen)) return false;
  const int band = documentBand(screen);
  if (band < 20) return false;
  const int rowY = height - band - rowAboveBand(band, row);
  const uint32_t beforeMenu = screenPixel(screen, 30, rowY);
  const std::vector<HWND> before = shownAdviceBoxes();

  clickAt(band / 2, height - band / 2);
  // The menu has faded in over the page at the row.
  if (!quillora::testsupport::awaitTrue([&] {
        return platform_windows::readScreenPixels(screen) && screenPixel(screen, 30, rowY) != beforeMenu;
      })) {
    return false;
  }
  if (!screenSettled()) return false;
  clickAt(30, rowY);
  const bool noticed = quillora::testsupport::awaitTrue([&] {
    for (HWND box : shownAdviceBoxes()) {
      if (std::find(before.begin(), before.end(), box) == before.end()) return true;
    }
    return false;
  });
  if (!noticed || !screenSettled()) return false;
  return IsWindow(run.group) && shownGroup() == run.group;
}

}  // namespace

// Remote Settings: its window over the bar is not built yet.
bool chooseRemoteSettings(Run& run) { return chooseEntryNotBuilt(run, Row::kRemoteSettings); }

}  // namespace boarduser
