// The page background's colour: ten fixed swatches, five user swatches kept in the
// registry ("REG" stores the typed red, green and blue into the selected one), the
// current colour's preview and "PICK", which takes the colour of any screen pixel with
// the next click. The eyedropper shows only while this dialog holds the mouse capture:
// the system's pointer is never replaced, and losing the capture (Escape, another
// window, the dialog's end) simply ends picking. The caller reads currentColour after
// IDOK. Content of a CQuilloraDialog. UI thread only.
#pragma once

#include "classlib/wnd/CButton.h"
#include "classlib/wnd/CEdit.h"
#include "platform_windows/gui/CChildDialog.h"
#include "reader/dialogs/CStaticEx.h"
#include "reader/dialogs/ProportionalLayout.h"
#include "reader/dialogs/UserColourStore.h"

namespace reader {

class CReaderColorPicker : public platform_windows::CChildDialog {
 public:
  static constexpr int kFixedCount = 10;
  static constexpr int kUserCount = UserColourStore::kCount;
  static constexpr COLORREF kInitialColour = 0x481900;  // red 0, green 25, blue 72
  static const COLORREF kFixedColours[kFixedCount];

  // userColourKey: the registry key of the user colours under HKEY_CURRENT_USER.
  explicit CReaderColorPicker(const wchar_t* userColourKey = UserColourStore::kKey);
  ~CReaderColorPicker() override;

  COLORREF currentColour = kInitialColour;
  COLORREF hoverColour = 0;  // the screen's colour under the pointer while picking
  COLORREF userColours[kUserCount];

  bool picking() const { return picking_; }
  HCURSOR pickCursor() const { return pickCursor_; }
  // Swatch i: the fixed ones 0 to 9, then the user ones.
  CStaticEx& swatch(int i) { return swatches_[i]; }
  CStaticEx& preview() { return preview_; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnLButtonDown(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  BOOL OnSetCursor(HWND wnd, UINT hitTest, UINT message);
  void OnCaptureChanged(HWND gaining);
  void OnDestroy();
  void OnSize(UINT type, int cx, int cy);
  void OnPick();
  void OnReg();

  DECLARE_MESSAGE_MAP()

 private:
  void showColour(COLORREF colour);  // edits and current colour
  void refresh();                    // preview and "REG" from the state
  static COLORREF screenPixel(POINT screen);

  UserColourStore store_;
  CStaticEx swatches_[kFixedCount + kUserCount];
  CStaticEx preview_;
  CButton pickButton_, regButton_, okButton_, cancelButton_;
  CEdit red_, green_, blue_;
  ProportionalLayout layout_;
  HCURSOR pickCursor_ = nullptr;
  bool picking_ = false;
};

}  // namespace reader
