// What the settings window and its pages need of the board's main window: where its
// commands go, whether the sensor is open (asked, never opened), the two host calls, the
// quick-launcher bars, and word that the window is gone. The main window's side
// implements it.
#pragma once

#include <windows.h>

namespace main::setting {

class SettingsOwner {
 public:
  virtual ~SettingsOwner() = default;
  // The board's main window: Exit (WM_CLOSE), calibration (32875) and the sensor report
  // (32853) are posted to it.
  virtual HWND boardWindow() = 0;
  // Whether the sensor is open now; never opens it.
  virtual bool sensorOpen() = 0;
  // The host hears of a new language (query 31 with 1).
  virtual void announceLanguage() = 0;
  // The host closes the camera preview box (box 1, no text, kind 4, hidden).
  virtual void closeCameraBox() = 0;
  // Makes both quick-launcher bars (each only when it has no window) or destroys them.
  virtual void showQuickLaunchers(bool show) = 0;
  // Destroys both bars and makes them again, so that they read their settings anew.
  virtual void recreateLaunchers() = 0;
  // After the window's last message; the owner may delete the window then.
  virtual void settingsWindowGone() = 0;
};

}  // namespace main::setting
