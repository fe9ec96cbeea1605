// A windowless text field: drawn as a framed white line of text (or its grey cue text
// while empty), it opens a popup edit box over itself when clicked (or by beginEdit).
// The text follows the typing: every change is posted as WM_COMMAND (id, EN_CHANGE,
// owner window); Enter, Escape or the box losing the activation end the edit with
// WM_COMMAND (id, 0). A release over the field posts WM_COMMAND (id, 0) too. The field
// measures its height from its font (1.5 lines of "A"), whatever rectangle it is given.
// Traces: category "xEdit". UI thread of the owner.
#pragma once

#include "classlib/wnd/CBrush.h"
#include "classlib/wnd/CEdit.h"
#include "classlib/wnd/CFont.h"
#include "platform_windows/gui/CxControl.h"

namespace platform_windows {

class CxEdit : public CxControl {
 public:
  // The edit box window.
  class EditWnd : public CWnd {
   public:
    static constexpr UINT kEditId = 4000;

    // Opens the box at rect (screen, shrunk by 1 on each side) with the text selected,
    // laid out right to left when rtl; FALSE (traced "Creating fail") when it cannot
    // be made.
    BOOL createEditBox(CxEdit* field, const CString& text, BOOL rtl, const RECT& rect);
    // Enter, Escape.
    BOOL PreTranslateMessage(MSG* msg) override;

    CEdit edit;

   protected:
    int OnCreate(LPCREATESTRUCTW cs);
    void OnDestroy();
    HBRUSH OnCtlColor(CDC* dc, HWND control, UINT type);
    void OnActivate(UINT state, HWND other, BOOL minimized);
    void OnEditChange();
    DECLARE_MESSAGE_MAP()

   private:
    // Takes the typed text, tells the owner and closes the box.
    void commit();

    CxEdit* field_ = nullptr;  // not owned
    CFont font_;
    BOOL rtl_ = FALSE;
    CBrush brush_;
    // Enter or Escape closed the box: the loss of the activation as it goes ends
    // nothing more.
    bool closing_ = false;
  };

  CxEdit();
  ~CxEdit() override;

  void draw(CDC* dc, int left, int top, int right, int bottom) override;
  void onMouseMove(UINT flags, int x, int y) override;
  void onLButtonDown(UINT flags, int x, int y) override;
  void onLButtonUp(UINT flags, int x, int y) override;

  // Opens the edit box over the field unless it is open.
  void beginEdit();
  // The grey hint shown while the text is empty (null: none).
  void setCueText(const wchar_t* cue);
  CString getCueText() const { return cueText; }

  // The edit box window while it is open, else null; its edit control.
  HWND editBoxWindow() const { return editBox.GetSafeHwnd(); }
  HWND editControl() const { return editBox.edit.GetSafeHwnd(); }

 protected:
  void openEditBox();

  EditWnd editBox;
  CString cueText;
  HCURSOR cursor;  // shared: the system's I-beam
};

}  // namespace platform_windows
