// The main window's side of the settings window: opening it by the popup rule and
// whether the sensor is open for its sensor page.
#include "main/mainwnd/CMainWnd.h"
#include "main/mainwnd/SettingsPopup.h"
#include "main/screens/PopupRule.h"

namespace main {

void CMainWnd::openSettings(const RECT* screen, int32_t page) {
  const RECT rect = screen ? *screen : RECT{};
  openPopup(screens::kSettingsPopup, rect, [this, screen]() -> CommonDlg* {
    auto popup = std::make_unique<SettingsPopup>(*this, parts_.profile);
    if (!popup->create(screen)) return nullptr;
    return popup.release();
  });
  if (popup_ && popup_->kind() == screens::kSettingsPopup) popup_->selectPage(page);
}

void CMainWnd::showSettingDialog(const RECT* screen) { openSettings(screen, -1); }

bool CMainWnd::sensorIsOpen() {
  if (parts_.sensorIsOpen) return parts_.sensorIsOpen();
  return parts_.openSensor ? sensorOpen_ : device_.IsOpen() != 0;
}

}  // namespace main
