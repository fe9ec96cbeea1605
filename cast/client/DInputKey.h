// The connection-key window: asks for the key shown on the server's screen, counts down
// the seconds the server allows, and sends the key over the client's session. Closing it
// (Esc, its caption, the countdown) abandons the attempt. The object deletes itself
// after its window is destroyed and clears its owner's pointer. UI thread only.
#pragma once

#include <windows.h>

#include "cast/client/CastClientSystem.h"
#include "cast/client/CastStartButton.h"
#include "cast/handshake/CastClientLink.h"
#include "platform_windows/gui/CQuilloraWindow.h"
#include "platform_windows/gui/CxEdit.h"
#include "platform_windows/gui/CxPushButton.h"

namespace cast {

class DInputKey : public platform_windows::CQuilloraWindow {
 public:
  static constexpr const wchar_t* kClassName = L"Quillora 3.0 : Cast key";
  static constexpr int kOkId = 3000;
  static constexpr int kKeyId = 3001;
  static constexpr UINT_PTR kCountdownTimer = 230;
  static constexpr UINT kCountdownMs = 500;
  static constexpr int kWidth96 = 420;
  static constexpr int kHeight96 = 190;

  DInputKey(HWND owner, quillora::cast::CastClientLink& session, int32_t countdownSeconds, CastClientSystem& system,
            DInputKey** slot);
  ~DInputKey() override;

  // Creates and shows the window, centred on the primary screen; FALSE when it cannot
  // be made (the object stays the caller's).
  BOOL createWindow();
  void close() override;

  // Whether the window, or the key field's edit box, is hwnd.
  BOOL owns(HWND hwnd) const;
  // Enter sends the key (ending an open edit), Esc closes.
  void onKey(UINT key);

  // One countdown step: the prompt anew, WM_CLOSE once the time ran out.
  void countdownStep();

  void paintClient(CDC* dc, RECT content) override;

  const platform_windows::CxControl& prompt() const { return prompt_; }
  platform_windows::CxEdit& keyField() { return key_; }
  const platform_windows::CxPushButton& okButton() const { return ok_; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  void updateTexts();
  void onOk();

  HWND owner_;
  quillora::cast::CastClientLink& session_;
  CastClientSystem& system_;
  const uint32_t startTick_;
  const int32_t countdown_;
  DInputKey** slot_;
  CString template_;
  bool openEditAtPaint_ = true;
  platform_windows::CxControl prompt_;
  platform_windows::CxEdit key_;
  CastStartButton ok_;  // drawn as the dialog's start button
};

}  // namespace cast
