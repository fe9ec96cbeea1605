// The touch-sensor page (kind 7, there only when the sensor was open as the settings
// window was made): "Start Calibration" closes the settings and asks the board for the
// calibration while the sensor is open; "Sensor Diagnostics" asks for the sensor report
// always. The board's main window does both. UI thread only.
#pragma once

#include "main/dialogs/settings/DSettingPage.h"
#include "platform_windows/gui/CwLinkButton.h"

namespace main::setting {

class DSettingTouchsensor : public DSettingPage {
  DECLARE_DYNAMIC(DSettingTouchsensor)

 public:
  static constexpr UINT kCalibrateCommand = 32875;
  static constexpr UINT kDiagnosticsCommand = 32853;

  // settingsWindow: the window closed before the calibration opens.
  DSettingTouchsensor(SettingsOwner* owner, CWnd* settingsWindow);

  void refresh() override;

 protected:
  BOOL OnInitDialog() override;
  int32_t layOut(int32_t b, int32_t clientWidth) override;
  void OnCalibrate();
  void OnDiagnostics();

  DECLARE_MESSAGE_MAP()

 private:
  CWnd* settingsWindow_;  // not owned
  platform_windows::CwLinkButton diagnosticsLink_;
};

}  // namespace main::setting
