/*
 * Reads menu metrics, colours and the icon-title font from Windows on each call, so nothing here
 * goes stale.
 */
#include "platform_windows/gui/MenuSystemValues.h"

namespace platform_windows {

int MenuSystemValues::metric(int index) const { return GetSystemMetrics(index); }

COLORREF MenuSystemValues::colour(int index) const { return GetSysColor(index); }

BOOL MenuSystemValues::iconTitleFont(LOGFONTW* font) const {
  *font = LOGFONTW{};
  // The font is cleared again on failure, dropping anything a failed call wrote.
  if (SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof *font, font, 0)) return TRUE;
  *font = LOGFONTW{};
  return FALSE;
}

const MenuSystemValues& MenuSystemValues::system() {
  static const MenuSystemValues values;
  return values;
}

}  // namespace platform_windows
