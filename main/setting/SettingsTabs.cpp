/*
 * Builds the list of page kinds and translates between a kind and its position in that list, which
 * is its tab. Both lookups must be given the list the tabs were made from.
 */
#include "main/setting/SettingsTabs.h"

#include <cstddef>

namespace main::setting {

std::vector<int32_t> presentPageKinds(bool sensorOpen) {
  std::vector<int32_t> kinds = {kGeneralPage, kQuickLauncherPage, kHotkeysPage, kRecordPage, kCameraPage, kRemotePage};
  if (sensorOpen) kinds.push_back(kTouchsensorPage);
  kinds.push_back(kPropertiesPage);
  return kinds;
}

int32_t tabOfKind(const std::vector<int32_t>& kinds, int32_t kind) {
  for (size_t i = 0; i < kinds.size(); ++i) {
    if (kinds[i] == kind) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t kindAtTab(const std::vector<int32_t>& kinds, int32_t tab) {
  if (tab < 0 || static_cast<size_t>(tab) >= kinds.size()) return -1;
  return kinds[static_cast<size_t>(tab)];
}

uint32_t tabStripColour(uint32_t buttonFace) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t c = (buttonFace >> shift) & 0xFF;
    // Each sum is at most 63 + 127 = 190, so no channel carries into the next.
    out |= (((c >> 2) & 0x3F) + ((c >> 1) & 0x7F)) << shift;
  }
  return out;
}

}  // namespace main::setting
