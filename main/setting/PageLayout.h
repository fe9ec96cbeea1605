// The row layouts of the settings pages, from b, the height of one blank in the page's
// font: where each control goes in a client rectangle, and the page's height. Integer
// division throughout, as the pages lay themselves out in their font handler.
#pragma once

#include <cstdint>

namespace main::setting {

struct PageRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
};

// The General page: the language label, the language list, the three check boxes and the
// exit link, in that order.
struct GeneralPageLayout {
  static constexpr int kRows = 6;
  PageRect rows[kRows];
  int32_t height = 0;
};
GeneralPageLayout generalPageLayout(int32_t b, int32_t clientWidth);

// The touch-sensor page: the calibration label, the large calibration button and the
// diagnostics link.
struct TouchsensorPageLayout {
  PageRect label;
  PageRect calibrate;
  PageRect diagnostics;
  int32_t height = 0;
};
TouchsensorPageLayout touchsensorPageLayout(int32_t b, int32_t clientWidth);

// The Quick Launcher page: its eight boxes top to bottom (2003, 2004, 2007, 2005, 2006,
// 2008, 2009, 2010).
struct QuickLauncherPageLayout {
  static constexpr int kRows = 8;
  PageRect rows[kRows];
  int32_t height = 0;
};
QuickLauncherPageLayout quickLauncherPageLayout(int32_t b, int32_t clientWidth);

// The Hotkeys page: the Use box, then per row its label, the four modifier boxes (Ctrl,
// Alt, Shift, Win), the key-name box and the Reset button.
struct HotkeyRowLayout {
  PageRect label;
  PageRect modifiers[4];
  PageRect name;
  PageRect reset;
};
struct HotkeysPageLayout {
  PageRect use;
  HotkeyRowLayout rows[2];
  int32_t height = 0;
};
HotkeysPageLayout hotkeysPageLayout(int32_t b, int32_t clientWidth);

// The Remote page: the server box, the cast server's box under it (when shown), the
// address label, and the square QR view below the label, a little left of the middle.
struct RemotePageLayout {
  PageRect start;
  PageRect cast;  // empty without the cast server's box
  PageRect label;
  PageRect code;
  int32_t height = 0;
};
RemotePageLayout remotePageLayout(int32_t b, int32_t clientWidth, bool castBox = false);

// The Properties page: the logo area across the top (the logo in its right-hand square),
// the product name over the two version rows, the home page, the patch notice, the
// update state (the check time or the progress bar) and the Update Now button.
struct PropertiesPageLayout {
  PageRect logo;          // 2052
  PageRect name;          // 2053
  PageRect versionLabel;  // 2054
  PageRect version;       // 2055
  PageRect updatedLabel;  // 2056
  PageRect updated;       // 2057
  PageRect homeLabel;     // 2064
  PageRect home;          // 2060
  PageRect notice;        // 2065
  PageRect checkLabel;    // 2059
  PageRect check;         // 2058, where the progress bar is painted
  PageRect updateNow;     // 2051
  int32_t height = 0;
};
PropertiesPageLayout propertiesPageLayout(int32_t b, int32_t clientWidth);

}  // namespace main::setting
