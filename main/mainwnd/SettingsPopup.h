// The settings window as the board's popup of kind 1: the main window keeps it as its
// one popup, and it gives the window what it asks of the board (the main window's handle,
// whether the sensor is open, the host's language and camera-box calls). When the user
// closes the window, the popup tells the main window and deletes itself after the
// window's last message; when the main window deletes it, the window goes with it.
// UI thread only.
#pragma once

#include <memory>

#include "classlib/CProfile.h"
#include "main/dialogs/CommonDlg.h"
#include "main/dialogs/settings/DQuilloraSetting.h"
#include "main/dialogs/settings/SettingsOwner.h"

namespace main {

class CMainWnd;

class SettingsPopup : public CommonDlg, private setting::SettingsOwner {
 public:
  SettingsPopup(CMainWnd& board, CProfile* profile);
  ~SettingsPopup() override;

  // Makes and shows the window centred on screen; FALSE when it could not be made (the
  // caller deletes the popup then).
  BOOL create(const RECT* screen);

  void moveToScreen(const RECT* screen) override;
  void updateTexts() override;
  void selectPage(int32_t kind) override;

  setting::DQuilloraSetting& window() { return *window_; }

 private:
  HWND boardWindow() override;
  bool sensorOpen() override;
  void announceLanguage() override;
  void closeCameraBox() override;
  void settingsWindowGone() override;
  void showQuickLaunchers(bool show) override;
  void recreateLaunchers() override;

  CMainWnd& board_;
  std::unique_ptr<setting::DQuilloraSetting> window_;
  bool deleting_ = false;  // the destructor runs: the window's end deletes nothing
};

}  // namespace main
