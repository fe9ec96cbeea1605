// The confirm box: one question with Yes and No (or one button) in a small dialog over
// the dimmed target area. Yes posts its command to the main window at once; the box's
// going away posts the close command, whichever way it was closed. Advice thread only.
#pragma once

#include "classlib/CString.h"
#include "main/CAdviceBox.h"
#include "main/advice/PopupGeometry.h"

namespace main {

// The close command of a single-button box: nothing is posted.
constexpr int32_t kNoCloseCommand = 0xFFFF;

class CConfirmBox : public CAdviceBox {
 public:
  CConfirmBox(int32_t yesCommand, CAdviceMainWnd& owner, std::u16string text, int32_t closeCommand);
  ~CConfirmBox() override;

  BOOL createOn(HWND parent) override;
  int draw(uint32_t now, const AdviceLayout& layout) override;
  // A confirm box never takes another advice's text and is never closed by one.
  BOOL setText(uint32_t, const std::u16string&) override { return FALSE; }
  void onClick(POINT point) override;

  // Window coordinates, for clicks.
  RECT dialogRect() const { return dialog_; }
  RECT yesRect() const { return yes_; }
  RECT noRect() const { return no_; }
  const platform_windows::CVkBitmap& dialogPicture() const { return dialogPicture_; }
  int32_t fadeStep() const { return fade_.step(); }

 private:
  // Renders the dialog at the layout's sizes and lays it over the overlay.
  void renderDialog(const AdviceLayout& layout);
  void drawButton(RECT rect, HDC dc, const CString& label, UINT flags);

  platform_windows::CVkBitmap dialogPicture_;
  AdviceRect target_ = {INT_MAX, INT_MAX, INT_MAX, INT_MAX};
  RECT dialog_ = {};
  RECT yes_ = {};
  RECT no_ = {};
  int32_t closeCommand_;
};

}  // namespace main
