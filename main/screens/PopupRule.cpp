/*
 * Maps the open popup and the requested one to a step for the caller, without touching a window.
 * Settings and the sensor report replace each other; over other popups, settings moves the open
 * one and the report does nothing.
 */
#include "main/screens/PopupRule.h"

namespace main {
namespace screens {

PopupStep popupStep(int32_t current, int32_t requested) {
  const bool open = current != kNoPopup;
  switch (requested) {
    case kSettingsPopup:
      if (!open) return {false, false, true};
      if (current == kSensorReportPopup) return {true, false, true};
      return {false, true, false};
    case kSensorReportPopup:
      if (!open) return {false, false, true};
      if (current == kSettingsPopup) return {true, false, true};
      return {false, false, false};
    default:
      // The remaining kinds replace whatever is open, even a popup of their own kind.
      return {open, false, true};
  }
}

}  // namespace screens
}  // namespace main
