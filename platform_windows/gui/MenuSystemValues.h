// The system values that owner-drawn menus are measured and drawn with: metrics, colours
// and the icon-title font. The menus ask the system through the default object; a test
// hands them fixed values instead of the ones of the machine it runs on.
#pragma once

#include <windows.h>

namespace platform_windows {

class MenuSystemValues {
 public:
  virtual ~MenuSystemValues() = default;

  // GetSystemMetrics(index).
  virtual int metric(int index) const;
  // GetSysColor(index).
  virtual COLORREF colour(int index) const;
  // The icon-title font (SPI_GETICONTITLELOGFONT); FALSE, with the font zeroed, when the
  // system does not give it.
  virtual BOOL iconTitleFont(LOGFONTW* font) const;

  // The values of the running system. Any thread.
  static const MenuSystemValues& system();
};

}  // namespace platform_windows
