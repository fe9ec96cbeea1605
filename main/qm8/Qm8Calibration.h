// The full-screen window in which the touch sensor calibrates itself against the screen:
// it starts the sensor's calibration, shows its current target as a blinking cross with a
// progress ring and the margin the sensor works with, and stops the calibration when it
// goes. One of the board's popups, owned by the main window while its window lives (it
// deletes itself when the window is gone); while the window lives it is the head of the
// device's notifications. UI thread only (the device calls back there too).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "classlib/wnd/CWnd.h"
#include "main/dialogs/CommonDlg.h"
#include "main/qm8/CQm80DeviceCtrlDll.h"
#include "main/qm8/rules/CalibrationRules.h"

namespace main {
namespace dialogs {
class DialogOwner;
}

namespace setting {

class Qm8Calibration : public CWnd, public CommonDlg, public qm8::CQm80DeviceCtrlDll::IQm80Notify {
 public:
  static constexpr int32_t kKind = 5;
  static constexpr UINT_PTR kRepaintTimer = 200;
  static constexpr UINT kRepaintMs = 100;

  // Becomes the device's head sink at once; device may be null (then nothing is sent).
  explicit Qm8Calibration(qm8::CQm80DeviceCtrlDll* device);
  // Gives the head back if it still holds it, tells the owner, destroys the window.
  ~Qm8Calibration() override;

  // The top-most popup over rect (the whole monitor), no parent.
  BOOL Create(const RECT& rect, dialogs::DialogOwner* owner);

  // The window neither moves nor has texts.
  void moveToScreen(const RECT*) override {}
  void updateTexts() override {}

  void OnMSG(const qm8::Qm8DeviceInfo* dev, uint16_t tick, const char* name, const char* text) override;
  void OnRSP(const qm8::Qm8DeviceInfo* dev, uint16_t tick, const char* name, int32_t packetId, int32_t final,
             const char* text) override;

  // Seams for tests: the clock (empty: GetTickCount) and the finished off-screen picture
  // of each paint, before it is copied to the window.
  std::function<uint32_t()> clock;
  std::function<void(HDC picture, int32_t width, int32_t height, const CalibrationFrame& frame)> onPainted;

  const CalibrationState& state() const { return state_; }
  bool selfMode() const { return timerId_ != 0; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Once its window is gone the object leaves the owner's popup place and deletes
  // itself, unless it is being deleted: a closed window kept as the popup would stop the
  // settings window from opening.
  void PostNcDestroy() override;

 private:
  int OnCreate(LPCREATESTRUCTW cs);
  void OnDestroy();
  void OnPaint();
  void OnTimer(UINT_PTR id);
  void OnKeyUp(UINT key);
  void send(const char* command);
  void sendStartPair();
  void giveHeadBack();
  uint32_t now() const;

  qm8::CQm80DeviceCtrlDll* device_;
  dialogs::DialogOwner* owner_ = nullptr;
  qm8::CQm80DeviceCtrlDll::IQm80Notify* savedNotify_ = nullptr;
  BOOL marginKnown_ = FALSE;
  BOOL painted_ = FALSE;
  CalibrationState state_;
  UINT_PTR timerId_ = 0;
  bool deleting_ = false;
};

}  // namespace setting
}  // namespace main
