// A windowless combo box whose text can be typed: the first press opens the list, a
// press while the list is open switches to a popup edit box over the control. Enter,
// or the edit box losing the activation, takes the typed text (selecting the last item
// with exactly that text) and posts WM_COMMAND (id, code 1, owner window); Escape closes
// the box and keeps the text. Traces: category "xComboEdit::EWnd". UI thread of the
// owner.
#pragma once

#include "classlib/wnd/CBrush.h"
#include "classlib/wnd/CEdit.h"
#include "classlib/wnd/CFont.h"
#include "platform_windows/gui/CxComboBox.h"

namespace platform_windows {

class CxComboEdit : public CxComboBox {
 public:
  // The edit box window.
  class EditWnd : public CWnd {
   public:
    static constexpr UINT kEditId = 4000;

    // Opens the box at rect (screen, shrunk by 1 on each side) with the text selected;
    // FALSE (traced "Creating fail") when it cannot be made.
    BOOL createEditBox(CxComboEdit* combo, const CString& text, const RECT& rect);
    // Enter, Escape.
    BOOL PreTranslateMessage(MSG* msg) override;

    CEdit edit;

   protected:
    int OnCreate(LPCREATESTRUCTW cs);
    void OnDestroy();
    HBRUSH OnCtlColor(CDC* dc, HWND control, UINT type);
    void OnActivate(UINT state, HWND other, BOOL minimized);
    DECLARE_MESSAGE_MAP()

   private:
    friend class CxComboEdit;
    // Takes the typed text, tells the owner and closes the box.
    void commit();

    CxComboEdit* combo_ = nullptr;  // not owned
    CFont font_;
    CBrush brush_;
    // Enter or Escape closed the box: the loss of the activation as it goes commits
    // nothing more.
    bool closing_ = false;
  };

  CxComboEdit();
  ~CxComboEdit() override;

  void draw(CDC* dc, int left, int top, int right, int bottom) override;
  void onLButtonDown(UINT flags, int x, int y) override;
  // Nothing while the edit box is open over the control.
  void drawContent(HDC dc, float fade, int index, BYTE alpha, COLORREF colour, RECT box) override;

  // The edit box window while it is open, else null; its edit control.
  HWND editBoxWindow() const { return editBox.GetSafeHwnd(); }
  HWND editControl() const { return editBox.edit.GetSafeHwnd(); }

 protected:
  EditWnd editBox;
};

}  // namespace platform_windows
