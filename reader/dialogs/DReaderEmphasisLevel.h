// The emphasis level of the page pictures (-7 to 7) on a slider: the number beside it
// follows the thumb, and the level is applied at the end of every move, so the pages
// show it while the dialog is open. The caller keeps the level on OK and puts its old
// level back on any other end. Content of a CQuilloraDialog. UI thread only.
#pragma once

#include <functional>

#include "classlib/wnd/CButton.h"
#include "classlib/wnd/CSliderCtrl.h"
#include "platform_windows/gui/CChildDialog.h"
#include "reader/dialogs/ProportionalLayout.h"

namespace reader {

class DReaderEmphasisLevel : public platform_windows::CChildDialog {
 public:
  static constexpr int kMinLevel = -7;
  static constexpr int kMaxLevel = 7;

  // apply receives the level at the end of each move (the frame's setEmphasisLevel).
  DReaderEmphasisLevel(int level, std::function<void(int)> apply);

  int level;  // the level given, for the caller

  CSliderCtrl& slider() { return slider_; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnHScroll(UINT code, UINT position, HWND bar);
  void OnSize(UINT type, int cx, int cy);

  DECLARE_MESSAGE_MAP()

 private:
  void showNumber(int value);

  std::function<void(int)> apply_;
  CSliderCtrl slider_;
  CButton okButton_;
  ProportionalLayout layout_;
};

}  // namespace reader
