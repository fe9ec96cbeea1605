// The board keeps one popup at a time. What opening a popup of some kind does to the one
// that is open.
#pragma once

#include <cstdint>

namespace main {
namespace screens {

enum PopupKind : int32_t {
  kNoPopup = 0,
  kSettingsPopup = 1,
  kCalibrationPopup = 5,
  kPrintPopup = 11,
  kCropSavePopup = 21,
  kBackupPopup = 31,
  kRemoteBackupPopup = 41,
  kRemoteDownloadPopup = 42,
  kSensorReportPopup = 91,
};

struct PopupStep {
  bool deleteCurrent;  // the open popup is deleted first
  bool moveCurrent;    // the open popup moves to the requested screen instead
  bool open;           // the requested popup opens
};

// current: the kind of the open popup (kNoPopup when none).
PopupStep popupStep(int32_t current, int32_t requested);

}  // namespace screens
}  // namespace main
