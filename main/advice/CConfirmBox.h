// The confirm box: one question with Yes and No (or one button) in a small dialog over
// the dimmed target area. The veil is the screen under the area, captured when the box
// first shows there and darkened by half: opaque, so that it looks the same whether or not
// the system composites partly transparent windows. Yes posts its command to the main window at once; the box's
// going away posts the close command, whichever way it was closed. A numbered question
// (the remote server's about a phone) posts host::kQuestionYes and host::kQuestionClosed
// with its subject and number instead, so that its answer settles that question only.
// Advice thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "classlib/CString.h"
#include "main/advice/AdviceRecord.h"
#include "main/advice/CAdviceBox.h"
#include "main/advice/PopupGeometry.h"

namespace main {

// The close command of a single-button box: nothing is posted.
constexpr int32_t kNoCloseCommand = 0xFFFF;
// The box waits this long before it captures its veil and shows: the bar's menu whose row
// asked the question fades out in 300 ms, and must not stay dimmed under the box.
constexpr int32_t kConfirmVeilDelay = 350;
// A box that must veil anew (a new target, a mode opened under it) is hidden this long
// first, so that the windows under it have painted what it captures: never its own older
// veil, darkened again.
constexpr int32_t kVeilSettle = 150;

class CConfirmBox : public CAdviceBox {
 public:
  CConfirmBox(int32_t yesCommand, CAdviceMainWnd& owner, std::u16string text, int32_t closeCommand,
              QuestionTag tag = {});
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
  // Tells the main window of the Yes (yes) or of the box's going away.
  void postAnswer(bool yes, int32_t command) const;
  // Whether the veil may be captured at now; else hides the box first and waits.
  bool veilDue(uint32_t now);
  // Captures the target area from the screen into the overlay, as the veil.
  void makeVeil();

  platform_windows::CVkBitmap dialogPicture_;
  std::vector<uint32_t> veil_;  // the overlay's pixels without the dialog, row by row
  AdviceRect target_ = {INT_MAX, INT_MAX, INT_MAX, INT_MAX};
  RECT dialog_ = {};
  RECT yes_ = {};
  RECT no_ = {};
  int32_t closeCommand_;
  const QuestionTag tag_;
  bool freshWindow_ = false;  // made anew on a mode's window: its veil waits for the mode
  bool settling_ = false;     // hidden or new, waiting until settledAt_
  bool hidden_ = false;       // hidden for the capture: shown again with the new veil
  uint32_t settledAt_ = 0;
};

}  // namespace main
