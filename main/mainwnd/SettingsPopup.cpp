/*
 * Joins the settings window to the board: the main window's calls go down to the window, and the
 * window's requests come back through SettingsOwner to the main window or the host. The popup's
 * life ends in one of two ways, told apart by deleting_: the main window deletes it, or its window
 * goes first and it deletes itself.
 */
#include "main/mainwnd/SettingsPopup.h"

#include "main/mainwnd/CMainWnd.h"
#include "main/host/HostCalls.h"
#include "main/screens/PopupRule.h"
#include "platform_windows/host/HostCodes.h"

namespace main {

// The cast is made here because the base is private: make_unique could not convert the pointer
// itself.
SettingsPopup::SettingsPopup(CMainWnd& board, CProfile* profile)
    : CommonDlg(screens::kSettingsPopup),
      board_(board),
      window_(std::make_unique<setting::DQuilloraSetting>(static_cast<setting::SettingsOwner*>(this), profile)) {}

SettingsPopup::~SettingsPopup() {
  // Set before the window goes: a settingsWindowGone call from its end would otherwise delete this
  // object a second time.
  deleting_ = true;
  window_.reset();
}

BOOL SettingsPopup::create(const RECT* screen) { return window_->create(screen, &board_); }

void SettingsPopup::moveToScreen(const RECT* screen) { window_->moveToScreen(screen); }

void SettingsPopup::updateTexts() { window_->updateTexts(); }

void SettingsPopup::selectPage(int32_t kind) { window_->selectPage(kind); }

HWND SettingsPopup::boardWindow() { return board_.GetSafeHwnd(); }

bool SettingsPopup::sensorOpen() { return board_.sensorIsOpen(); }

void SettingsPopup::announceLanguage() {
  if (SharedInterface* host = getHost()) host->query(host::kQueryLanguageChanged, 1);
}

void SettingsPopup::closeCameraBox() { showAdviceByKey(host::kNoticeNone, 4, 0, 0); }

void SettingsPopup::showQuickLaunchers(bool show) { board_.showQuickLaunchers(show ? TRUE : FALSE); }

void SettingsPopup::recreateLaunchers() {
  // The bars read their settings as they are made: destroy both, then make them again.
  board_.showQuickLaunchers(FALSE);
  board_.showQuickLaunchers(TRUE);
}

void SettingsPopup::settingsWindowGone() {
  if (deleting_) return;
  // The main window is told while the popup still exists.
  board_.popupDestroyed(this);
  // After the window's last message nothing of this object is used any more.
  delete this;
}

}  // namespace main
