/*
 * Shows the chosen text on a button with an arrow and runs the list that opens from it. A press
 * creates the PopupWnd, which paints its rows through the control's own drawContent and enlarges
 * itself from one paint to the next until fully open. A click on a row writes selection and text
 * back into the control, and closing the list, by whichever route, reaches PopupWnd::OnDestroy,
 * which resets the button. The list holds a plain pointer to the control, so the control must
 * outlive the window. setText ties selection and text together by deriving the index from the
 * text.
 */
#include "platform_windows/gui/CxComboBox.h"

#include <algorithm>

#include "classlib/wnd/CPaintDC.h"
#include "platform/Log.h"
#include "platform/gui/DropListLayout.h"
#include "platform_windows/gui/CQuilloraWindow.h"
#include "platform_windows/gui/CxDrawing.h"

namespace platform_windows {

namespace {

constexpr char kPopupCategory[] = "xComboBox::Popup";

}  // namespace

BEGIN_MESSAGE_MAP(CxComboBox::PopupWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_ACTIVATE()
  ON_MESSAGE(WM_PRINTCLIENT, &CxComboBox::PopupWnd::OnPrintClient)
END_MESSAGE_MAP()

BOOL CxComboBox::PopupWnd::createPopup(CxComboBox* combo, const RECT& screenRect) {
  // Set before CreateEx, which sends WM_CREATE while it runs: OnCreate already uses combo_.
  combo_ = combo;
  left_ = screenRect.left;
  // The list overlaps the control's bottom edge by one pixel. A control from 100 to 124 gives top_
  // 123 and itemHeight_ 22.
  top_ = screenRect.bottom - 1;
  width_ = screenRect.right - screenRect.left;
  itemHeight_ = (screenRect.bottom - screenRect.top) - 2;
  hotItem_ = -1;
  const CString className = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, LoadCursorW(nullptr, IDC_ARROW));
  if (!CreateEx(WS_EX_TOPMOST, className.GetString(), L"", WS_POPUP, left_, top_, width_, 2, combo->ownerWindow(),
                nullptr)) {
    quillora::logInfo(QX_HERE, kPopupCategory, "Creating fail");
    return FALSE;
  }
  return TRUE;
}

int CxComboBox::PopupWnd::OnCreate(LPCREATESTRUCTW cs) {
  const int result = CWnd::OnCreate(cs);
  ShowWindow(SW_SHOW);
  opening_ = TRUE;
  openTick_ = combo_->now();
  quillora::logInfo(QX_HERE, kPopupCategory, "OnCreate");
  return result;
}

void CxComboBox::PopupWnd::OnDestroy() {
  combo_->pressed = FALSE;
  combo_->invalidate();
  quillora::logInfo(QX_HERE, kPopupCategory, "OnDestroy");
  CWnd::OnDestroy();
}

int CxComboBox::PopupWnd::rowAt(int y) const {
  CRect client;
  GetClientRect(&client);
  return quillora::gui::dropListRowAt(y, combo_->getItemCount(), itemHeight_, client.Height());
}

void CxComboBox::PopupWnd::paintList(HDC dc, DWORD tick) {
  CRect client;
  GetClientRect(&client);
  CVkBitmap picture;
  if (!picture.create(32, client.Width(), client.Height())) return;
  ScopedGdiObject<HFONT> font = combo_->createCaptionFont(combo_->fontScale);
  ScopedSelectObject selected(picture.dc(), font.get());
  const BYTE alpha = combo_->currentAlpha(tick);
  const COLORREF fore = combo_->currentForeColor(tick);
  // From the last row up, so the first rows lie on top of rows stacked while opening.
  for (int i = combo_->getItemCount() - 1; i >= 0; --i) {
    const quillora::IRect row = quillora::gui::dropListRow(i, itemHeight_, client.Height());
    combo_->drawContent(picture.dc(), 1.0f, i, alpha, i == hotItem_ ? 0xDDFFDD : 0xFFFFFF,
                        RECT{1, row.top, client.Width() - 1, row.bottom});
  }
  ScopedGdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, fore));
  ScopedSelectObject selectedPen(picture.dc(), pen.get());
  // Without the null brush Rectangle would fill over the rows just drawn.
  ScopedSelectObject selectedBrush(picture.dc(), GetStockObject(NULL_BRUSH));
  Rectangle(picture.dc(), 0, 0, client.Width(), client.Height());
  GdiFlush();
  BitBlt(dc, 0, 0, client.Width(), client.Height(), picture.dc(), 0, 0, SRCCOPY);
}

LRESULT CxComboBox::PopupWnd::OnPrintClient(WPARAM wParam, LPARAM) {
  paintList(reinterpret_cast<HDC>(wParam), combo_->now());
  return 0;
}

void CxComboBox::PopupWnd::OnPaint() {
  CPaintDC dc(this);
  const DWORD tick = combo_->now();
  paintList(dc, tick);
  if (!opening_) return;
  // The list grows by its own paints.
  const DWORD elapsed = tick - openTick_;
  // The unsigned difference survives a tick wrap: from 0xFFFFFFF0 to 0x10 is 32 ms. Clearing
  // opening_ here still lets this paint set the final height and request one last repaint.
  if (elapsed >= quillora::gui::kDropListOpeningMs) opening_ = FALSE;
  const int height = quillora::gui::dropListHeight(elapsed, combo_->getItemCount(), itemHeight_);
  // Starts from the stored origin each time, so a shift made by fitInWorkArea does not add up over
  // the growth.
  const RECT wanted = {left_, top_, left_ + width_, top_ + height};
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromRect(&wanted, MONITOR_DEFAULTTONEAREST), &monitor);
  const quillora::IRect placed = quillora::gui::fitInWorkArea(
      quillora::IRect(wanted.left, wanted.top, wanted.right, wanted.bottom),
      quillora::IRect(monitor.rcWork.left, monitor.rcWork.top, monitor.rcWork.right, monitor.rcWork.bottom));
  SetWindowPos(nullptr, placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top,
               SWP_SHOWWINDOW | SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOACTIVATE);
  Invalidate(FALSE);
  quillora::logInfo(QX_HERE, kPopupCategory, "re-paint %d,%d,%d,%d", static_cast<int>(placed.left),
                    static_cast<int>(placed.top), static_cast<int>(placed.right), static_cast<int>(placed.bottom));
}

void CxComboBox::PopupWnd::OnMouseMove(UINT flags, CPoint point) {
  const int row = rowAt(point.y);
  if (row != hotItem_) {
    hotItem_ = row;
    Invalidate(FALSE);
  }
  CWnd::OnMouseMove(flags, point);
}

void CxComboBox::PopupWnd::OnLButtonDown(UINT flags, CPoint point) {
  CWnd::OnLButtonDown(flags, point);
  const int row = rowAt(point.y);
  if (row >= 0 && row != combo_->selection) {
    combo_->selection = row;
    combo_->setText(combo_->items[static_cast<size_t>(row)].GetString());
    combo_->invalidate();
    combo_->postCommand(1);
  }
  DestroyWindow();
}

void CxComboBox::PopupWnd::OnActivate(UINT state, HWND other, BOOL minimized) {
  CWnd::OnActivate(state, other, minimized);
  if (state == WA_INACTIVE) combo_->closePopup();
}

CxComboBox::CxComboBox() {
  hAlign = 0;
  vAlign = 0;
}

// Destroying the window runs PopupWnd::OnDestroy, which writes pressed and calls invalidate on
// this control.
CxComboBox::~CxComboBox() {
  // The list goes while the control is whole.
  if (popup.GetSafeHwnd()) popup.DestroyWindow();
}

float CxComboBox::dpiScale() const {
  const unsigned dpi = owner && owner->dpiX() ? owner->dpiX() : 96;
  return static_cast<float>(dpi) / 96.0f;
}

RECT CxComboBox::screenRect() const {
  RECT r = rect;
  if (const HWND window = ownerWindow()) MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
  // createPopup takes the width as right minus left, so the edges must be in order.
  if (r.left > r.right) std::swap(r.left, r.right);
  return r;
}

void CxComboBox::draw(CDC* dc, int left, int top, int right, int bottom) {
  paintButton(dc, RECT{left, top, right, bottom}, [this](Offscreen& picture, DWORD) {
    drawArrow(picture.dc(), 0, picture.width(), picture.height());
    picture.commit();
  });
}

void CxComboBox::drawArrow(HDC dc, int top, int right, int bottom) {
  const float s = dpiScale();
  const int e = static_cast<int>(4 * s);
  // At scale 1 with right 100 and height 24 the corners are (88, 14), (84, 10) and (92, 10), a
  // triangle pointing down. drawContent ends its text area at 84 as well, so the two do not
  // overlap.
  const int cx = right - static_cast<int>(12 * s);
  const int y0 = (bottom + top - e) / 2;
  const POINT corners[3] = {{cx, y0 + e}, {cx - e, y0}, {cx + e, y0}};
  ScopedSelectObject brush(dc, GetStockObject(BLACK_BRUSH));
  ScopedSelectObject pen(dc, GetStockObject(NULL_PEN));
  Polygon(dc, corners, 3);
}

void CxComboBox::drawContent(HDC dc, float, int index, BYTE alpha, COLORREF colour, RECT box) {
  Gdiplus::Graphics graphics(dc);
  const Gdiplus::RectF area(static_cast<float>(box.left), static_cast<float>(box.top),
                            static_cast<float>(box.right - box.left), static_cast<float>(box.bottom - box.top));
  Gdiplus::SolidBrush fill(cxdrawing::withAlpha(255, colour));
  graphics.FillRectangle(&fill, area);
  // The arrow keeps its place at the right end.
  const Gdiplus::RectF textArea(area.X, area.Y, area.Width - static_cast<int>(16 * dpiScale()), area.Height);
  Gdiplus::Font font(dc);
  Gdiplus::SolidBrush brush(Gdiplus::Color(alpha, 0, 0, 0));
  Gdiplus::StringFormat format(rtl ? Gdiplus::StringFormatFlagsDirectionRightToLeft : 0);
  format.SetAlignment(cxdrawing::alignment(hAlign));
  format.SetLineAlignment(cxdrawing::alignment(vAlign));
  const CString& shown = validIndex(index) ? items[static_cast<size_t>(index)] : text;
  graphics.DrawString(shown.GetString(), -1, &font, textArea, &format, &brush);
  Gdiplus::RectF bounds;
  // Measures the control's own text even for a list row, so painting the list does not make the
  // drawn size follow a row.
  graphics.MeasureString(text.GetString(), -1, &font, textArea, &format, &bounds);
  drawnWidth = static_cast<int>(bounds.Width);
  drawnHeight = static_cast<int>(bounds.Height);
}

void CxComboBox::onMouseMove(UINT, int x, int y) {
  if (!owner) return;
  // The first move takes the capture, so later moves outside the control still arrive here and can
  // clear hover.
  if (owner->capturedControl() != this) {
    owner->captureControl(this);
    SetCapture(ownerWindow());
    invalidate();
    hover = TRUE;
  } else if (contains(x, y)) {
    if (!hover) invalidate();
    hover = TRUE;
  } else {
    // Leaving releases the capture, pressed or not: the list takes the mouse.
    owner->releaseControl(this);
    ReleaseCapture();
    if (hover) invalidate();
    hover = FALSE;
  }
}

void CxComboBox::onLButtonDown(UINT, int, int) {
  if (!enabled) return;
  if (popup.GetSafeHwnd()) {
    popup.DestroyWindow();
    pressed = FALSE;
    invalidate();
    return;
  }
  // Cleared by onLButtonUp or by the list's OnDestroy, so the button can look released while the
  // list is open.
  pressed = TRUE;
  invalidate();
  popup.createPopup(this, screenRect());
}

// The base handler is not called; the command comes from the row click in the list instead.
void CxComboBox::onLButtonUp(UINT, int, int) {
  pressed = FALSE;
  invalidate();
}

void CxComboBox::closePopup() {
  // Posted rather than destroyed here, because OnActivate calls this while the window is still
  // handling its activation message; the default WM_CLOSE handling destroys it later.
  if (popup.GetSafeHwnd()) popup.PostMessage(WM_CLOSE);
}

void CxComboBox::insertItem(const wchar_t* itemText, int index) {
  const int count = getItemCount();
  if (index < 0 || index > count) index = count;
  items.insert(items.begin() + index, CString(itemText ? itemText : L""));
  // The index does not move along with its item: with A, B and selection 1, inserting X at 0 shows
  // A. The initial selection 0 makes the first inserted item the shown one.
  setText(validIndex(selection) ? items[static_cast<size_t>(selection)].GetString() : L"");
}

void CxComboBox::setCurSel(int index) {
  // setText then settles the final index: one outside the list ends as -1, unless an item has
  // empty text. No command is posted from here.
  selection = index;
  setText(validIndex(index) ? items[static_cast<size_t>(index)].GetString() : L"");
  invalidate();
}

CString CxComboBox::getItemText(int index) const {
  return validIndex(index) ? items[static_cast<size_t>(index)] : CString();
}

void CxComboBox::setText(const wchar_t* newText) {
  const CString wanted(newText ? newText : L"");
  selection = -1;
  // Searching from the end picks the last of equal items: with A, B, A the text A selects 2.
  for (int i = getItemCount() - 1; i >= 0; --i) {
    if (items[static_cast<size_t>(i)] == wanted) {
      selection = i;
      break;
    }
  }
  CxControl::setText(wanted.GetString());
}

}  // namespace platform_windows
