// A windowless drop-down list: a push button that shows the selected item (or any text)
// with an arrow; a press opens the list as a topmost popup window owned by the owner
// window, which grows open over 500 ms and stays inside the monitor's work area. A click
// on a row other than the selected one selects it and posts WM_COMMAND (id, code 1,
// owner window); any click in the list, a second press on the control or the list
// losing the activation closes it. The list window exists only while the list is open
// and is made anew for every opening (its row height from the control's height then).
// Traces: category "xComboBox::Popup". UI thread of the owner.
#pragma once

#include <vector>

#include "classlib/wnd/CWnd.h"
#include "platform_windows/gui/CxPushButton.h"

namespace platform_windows {

class CxComboBox : public CxPushButton {
 public:
  // The list window.
  class PopupWnd : public CWnd {
   public:
    // Opens the list under screenRect (the control's rectangle on the screen); FALSE
    // (traced "Creating fail") when the window cannot be made.
    BOOL createPopup(CxComboBox* combo, const RECT& screenRect);
    int getHotItem() const { return hotItem_; }
    int getItemHeight() const { return itemHeight_; }

   protected:
    int OnCreate(LPCREATESTRUCTW cs);
    void OnDestroy();
    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnActivate(UINT state, HWND other, BOOL minimized);
    LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

   private:
    int rowAt(int y) const;
    // The rows and the frame, into dc over the client area.
    void paintList(HDC dc, DWORD now);

    CxComboBox* combo_ = nullptr;  // not owned: the control whose list this is
    int left_ = 0;                 // the list's place on the screen
    int top_ = 0;
    int width_ = 0;
    int itemHeight_ = 0;
    BOOL opening_ = FALSE;
    DWORD openTick_ = 0;
    int hotItem_ = -1;
  };

  // Centred text, selection 0, no items.
  CxComboBox();
  ~CxComboBox() override;

  void draw(CDC* dc, int left, int top, int right, int bottom) override;
  void onMouseMove(UINT flags, int x, int y) override;
  void onLButtonDown(UINT flags, int x, int y) override;
  void onLButtonUp(UINT flags, int x, int y) override;
  // index: the item to show (-1 or outside the list: the control's own text); colour:
  // the back colour. The measured size is the control's own text's.
  void drawContent(HDC dc, float fade, int index, BYTE alpha, COLORREF colour, RECT box) override;
  // Slot 9: posts WM_CLOSE to the list window when it is open.
  virtual void closePopup();
  // Slot 10: inserts at index (below 0 or past the end: appends); the shown text is
  // taken again from the unchanged selection index.
  virtual void insertItem(const wchar_t* text, int index);

  // The selection becomes index; the shown text its item's (empty outside the list),
  // through setText.
  void setCurSel(int index);
  int getCurSel() const { return selection; }
  // The item's text; empty outside the list.
  CString getItemText(int index) const;
  int getItemCount() const { return static_cast<int>(items.size()); }
  // In place of CxControl::setText: the selection becomes the last item with exactly
  // this text (-1 when none has it), the shown text this text.
  void setText(const wchar_t* text);

  // The list window while the list is open, else null.
  HWND popupWindow() const { return popup.GetSafeHwnd(); }

 protected:
  // The owner's DPI / 96.
  float dpiScale() const;
  // The control's rectangle on the screen.
  RECT screenRect() const;
  // The arrow at the right end: a triangle (int)(4 s) high, (int)(12 s) from the right.
  void drawArrow(HDC dc, int top, int right, int bottom);
  bool validIndex(int index) const { return index >= 0 && index < getItemCount(); }

  PopupWnd popup;
  int selection = 0;
  std::vector<CString> items;
};

}  // namespace platform_windows
