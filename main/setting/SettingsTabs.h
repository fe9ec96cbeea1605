// Which pages the settings window has and how a page kind finds its tab. Kind 5 names no
// page; the touch-sensor page (7) is there only when the sensor was open as the window
// was made.
#pragma once

#include <cstdint>
#include <vector>

namespace main::setting {

enum PageKind : int32_t {
  kGeneralPage = 0,
  kQuickLauncherPage = 1,
  kHotkeysPage = 2,
  kRecordPage = 3,
  kCameraPage = 4,
  kRemotePage = 6,
  kTouchsensorPage = 7,
  kPropertiesPage = 8,
};

// The present page kinds in tab order.
std::vector<int32_t> presentPageKinds(bool sensorOpen);

// The tab of a page kind, -1 when the kind has no page here.
int32_t tabOfKind(const std::vector<int32_t>& kinds, int32_t kind);

// The page kind at a tab, -1 for a tab out of range (a negative one among them).
int32_t kindAtTab(const std::vector<int32_t>& kinds, int32_t tab);

// The colour the tab strip is erased with: three quarters of each channel of the button
// face (c >> 2 & 0x3F) + (c >> 1 & 0x7F), so 0xF0F0F0 gives 0xB4B4B4.
uint32_t tabStripColour(uint32_t buttonFace);

}  // namespace main::setting
