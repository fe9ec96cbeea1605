// The cast dialog's monitor picker: every monitor to scale with its number and size, the
// chosen ones marked (a badge; a red frame as well when the stored value itself chose
// it rather than the primary default). A click flips the monitor's bit of the stored
// `Cast\ClntScreen`. The monitors come from the client's system seam and are read again
// at each refresh. UI thread.
#pragma once

#include <vector>

#include "cast/client/CastClientSystem.h"
#include "cast/model/ScreenPicker.h"
#include "classlib/CProfile.h"
#include "platform_windows/gui/CxControl.h"

namespace cast {

class CxScreens : public platform_windows::CxControl {
 public:
  // Not owned; both outlive the control.
  void setSources(CastClientSystem* system, CProfile* profile);
  // Reads the monitor list again and redraws.
  void refresh();

  void draw(CDC* dc, int left, int top, int right, int bottom) override;
  void onLButtonDown(UINT flags, int x, int y) override;

  uint32_t stored() const;
  const std::vector<quillora::cast::ClientMonitor>& monitors() const { return monitors_; }
  // The picker rectangles and label height of the last draw.
  const std::vector<quillora::cast::PickerRect>& placed() const { return placed_; }
  int labelHeight() const { return labelHeight_; }

 private:
  CastClientSystem* system_ = nullptr;
  CProfile* profile_ = nullptr;
  std::vector<quillora::cast::ClientMonitor> monitors_;
  std::vector<quillora::cast::PickerRect> placed_;
  int labelHeight_ = 0;
};

}  // namespace cast
