/*
 * Offers the two touch-sensor actions of the settings window and leaves the work to the board's
 * window. Each click becomes a posted WM_COMMAND, so the handlers return before the board acts.
 * The owner supplies both the sensor's state and the board window, and without an owner the
 * buttons do nothing.
 */
#include "main/dialogs/settings/DSettingTouchsensor.h"

#include "main/dialogs/settings/SettingsIds.h"
#include "main/setting/PageLayout.h"
#include "platform_windows/text/LanguageText.h"

namespace main::setting {

IMPLEMENT_DYNAMIC(DSettingTouchsensor, DSettingPage)

BEGIN_MESSAGE_MAP(DSettingTouchsensor, DSettingPage)
  ON_BN_CLICKED(IDC_CALIBRATE, &DSettingTouchsensor::OnCalibrate)
  ON_BN_CLICKED(IDC_DIAGNOSTICS, &DSettingTouchsensor::OnDiagnostics)
END_MESSAGE_MAP()

DSettingTouchsensor::DSettingTouchsensor(SettingsOwner* owner, CWnd* settingsWindow)
    : DSettingPage(IDD_SETTING_TOUCHSENSOR, 7, owner), settingsWindow_(settingsWindow) {}

BOOL DSettingTouchsensor::OnInitDialog() {
  DSettingPage::OnInitDialog();
  // Set after the base class's initialisation, so this value stands whatever the base chose.
  rightToLeft_ = false;
  // The control becomes a link button here; the click still arrives through the message map.
  diagnosticsLink_.SubclassDlgItem(IDC_DIAGNOSTICS, this);
  return TRUE;
}

void DSettingTouchsensor::refresh() {
  // The reading order only: the positions are not mirrored.
  applyReadingOrder(false);
  SetDlgItemText(IDC_CALIBRATION_LABEL, platform_windows::GetText(L"Qm8Setting", L"QMS_CALI").GetString());
  SetDlgItemText(IDC_CALIBRATE, platform_windows::GetText(L"Qm8Setting", L"QMS_CALID").GetString());
  SetDlgItemText(IDC_DIAGNOSTICS, platform_windows::GetText(L"Qm8Setting", L"QMS_DIAG").GetString());
}

void DSettingTouchsensor::OnCalibrate() {
  if (!owner_ || !owner_->sensorOpen()) return;
  // The close is posted ahead of the board's command, and posting lets this handler finish before
  // its own window goes away. With the sensor closed neither message is sent, so the settings stay
  // open.
  if (settingsWindow_ && settingsWindow_->GetSafeHwnd()) settingsWindow_->PostMessage(WM_CLOSE);
  if (HWND board = owner_->boardWindow()) ::PostMessageW(board, WM_COMMAND, kCalibrateCommand, 0);
}

void DSettingTouchsensor::OnDiagnostics() {
  // Unlike calibration, this neither checks the sensor nor closes the settings window.
  if (HWND board = owner_ ? owner_->boardWindow() : nullptr) ::PostMessageW(board, WM_COMMAND, kDiagnosticsCommand, 0);
}

int32_t DSettingTouchsensor::layOut(int32_t b, int32_t clientWidth) {
  const TouchsensorPageLayout layout = touchsensorPageLayout(b, clientWidth);
  placeControl(IDC_CALIBRATION_LABEL, layout.label.left, layout.label.top, layout.label.right, layout.label.bottom);
  placeControl(IDC_CALIBRATE, layout.calibrate.left, layout.calibrate.top, layout.calibrate.right,
               layout.calibrate.bottom);
  placeControl(IDC_DIAGNOSTICS, layout.diagnostics.left, layout.diagnostics.top, layout.diagnostics.right,
               layout.diagnostics.bottom);
  return layout.height;
}

}  // namespace main::setting
