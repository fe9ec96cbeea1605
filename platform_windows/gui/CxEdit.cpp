/*
 * Draws a one-line text field onto its owner's window and edits it through a real popup edit
 * control laid over it. A release inside the field, or beginEdit, leads to openEditBox, which
 * turns the rectangle recorded by the last draw into screen coordinates and has the popup created
 * there. While the popup is open, typed changes are copied into the field's text and posted to the
 * owner. The flag closing_ is shared by the popup's handlers: once an end has begun, or while text
 * is set by code, change and deactivation notices are ignored.
 */
#include "platform_windows/gui/CxEdit.h"

#include <algorithm>

#include "platform/Log.h"
#include "platform_windows/gui/CQuilloraWindow.h"

namespace platform_windows {

namespace {

constexpr char kCategory[] = "xEdit";

}  // namespace

BEGIN_MESSAGE_MAP(CxEdit::EditWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_CTLCOLOR()
  ON_WM_ACTIVATE()
  ON_EN_CHANGE(CxEdit::EditWnd::kEditId, &CxEdit::EditWnd::OnEditChange)
END_MESSAGE_MAP()

BOOL CxEdit::EditWnd::createEditBox(CxEdit* field, const CString& text, BOOL rtl, const RECT& rect) {
  // CreateEx runs OnCreate before it returns, and OnCreate reads field_ and rtl_, so both must be
  // set first. Resetting closing_ lets the same object be opened again after an earlier edit
  // ended.
  field_ = field;
  rtl_ = rtl;
  closing_ = false;
  RECT r = rect;
  InflateRect(&r, -1, -1);
  const CString className = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW);
  if (!CreateEx(WS_EX_TOPMOST, className.GetString(), L"", WS_POPUP | WS_VISIBLE, r.left, r.top, r.right - r.left,
                r.bottom - r.top, field->ownerWindow(), nullptr)) {
    quillora::logInfo(QX_HERE, kCategory, "Creating fail");
    return FALSE;
  }
  // The edit control exists from here on, as OnCreate made it. The font stays a member because a
  // control uses the font it is given without owning it.
  const LOGFONTW logFont = field->captionFont(1.0f);
  font_.DeleteObject();
  font_.CreateFontIndirect(&logFont);
  edit.SetFont(font_, TRUE);
  // Opening the box is not a change of the text.
  closing_ = true;
  edit.SetWindowText(text.GetString());
  closing_ = false;
  edit.SetSel(0, text.GetLength());
  edit.ScrollCaret();
  return TRUE;
}

int CxEdit::EditWnd::OnCreate(LPCREATESTRUCTW cs) {
  const int result = CWnd::OnCreate(cs);
  brush_.CreateSolidBrush(0xFFFFFF);
  // The sign of hAlign picks the style: -1 gives ES_LEFT, 0 ES_CENTER, 1 ES_RIGHT.
  const DWORD align = field_->hAlign < 0 ? ES_LEFT : field_->hAlign == 0 ? ES_CENTER : ES_RIGHT;
  CRect client;
  GetClientRect(&client);
  edit.CreateEx(rtl_ ? WS_EX_LAYOUTRTL : 0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | align, client, this, kEditId);
  edit.SetFocus();
  ShowWindow(SW_SHOW);
  quillora::logInfo(QX_HERE, kCategory, "OnCreate");
  return result;
}

void CxEdit::EditWnd::OnDestroy() {
  // Asks for a repaint so the field shows the text the edit left behind.
  field_->invalidate();
  brush_.DeleteObject();
  quillora::logInfo(QX_HERE, kCategory, "OnDestroy");
  CWnd::OnDestroy();
}

// The brush returned here paints the control's background, so it stays a member until OnDestroy;
// the background colour behind the letters is set to the same white.
HBRUSH CxEdit::EditWnd::OnCtlColor(CDC* dc, HWND, UINT) {
  dc->SetBkColor(0xFFFFFF);
  return static_cast<HBRUSH>(brush_.GetSafeHandle());
}

void CxEdit::EditWnd::OnEditChange() {
  if (closing_) return;
  field_->setText(edit.GetWindowText().GetString());
  field_->postCommand(EN_CHANGE);
}

void CxEdit::EditWnd::commit() {
  // Set before anything else, so the deactivation that comes with closing does not commit a second
  // time. WM_CLOSE is posted, so the popup outlives the handler that is still running.
  closing_ = true;
  field_->setText(edit.GetWindowText().GetString());
  field_->postCommand(0);
  PostMessage(WM_CLOSE);
}

BOOL CxEdit::EditWnd::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && m_hWnd && !closing_) {
    if (msg->wParam == VK_RETURN) {
      commit();
    } else if (msg->wParam == VK_ESCAPE) {
      // Must precede SetWindowText, whose EN_CHANGE would otherwise be passed on to the owner as a
      // change.
      closing_ = true;
      // The field has followed the typing already; the edit shows what it holds.
      edit.SetWindowText(field_->getText().GetString());
      field_->postCommand(0);
      PostMessage(WM_CLOSE);
    }
  }
  return CWnd::PreTranslateMessage(msg);
}

void CxEdit::EditWnd::OnActivate(UINT state, HWND other, BOOL minimized) {
  CWnd::OnActivate(state, other, minimized);
  if (state == WA_INACTIVE && !closing_) commit();
}

CxEdit::CxEdit() : cursor(LoadCursorW(nullptr, IDC_IBEAM)) {}

CxEdit::~CxEdit() {
  // Destroying the popup runs OnDestroy, which calls back into this field, so it happens while the
  // field's members still exist.
  if (editBox.GetSafeHwnd()) editBox.DestroyWindow();
}

void CxEdit::setCueText(const wchar_t* cue) {
  cueText = cue ? cue : L"";
  invalidate();
}

void CxEdit::draw(CDC* dc, int left, int top, int right, int bottom) {
  // Recorded even when the size is refused below, as openEditBox places the popup by it.
  rect = RECT{left, top, right, bottom};
  const int width = right - left, height = bottom - top;
  CVkBitmap picture;
  if (width <= 0 || height <= 0 || !picture.create(32, width, height)) return;
  const HDC p = picture.dc();
  SetLayout(p, rtl ? LAYOUT_RTL : 0);
  const RECT all = {0, 0, width, height};
  FillRect(p, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  const LOGFONTW logFont = captionFont(fontScale);
  ScopedGdiObject<HFONT> font = createCaptionFont(fontScale, FW_SEMIBOLD);
  {
    ScopedSelectObject selected(p, font.get());
    SetBkMode(p, TRANSPARENT);
    // The margin is a quarter of the font height: with lfHeight 20, q is 5 and the text box runs
    // from y 5 to 25.
    const int q = logFont.lfHeight / 4;
    RECT box = {q, q, width - q, logFont.lfHeight + q};
    UINT format = hAlign < 0 ? DT_LEFT : hAlign == 0 ? DT_CENTER : DT_RIGHT;
    if (rtl) format |= DT_RTLREADING;
    const bool empty = text.IsEmpty();
    SetTextColor(p, empty ? 0x888888 : 0);
    DrawTextW(p, (empty ? cueText : text).GetString(), -1, &box, format);
    SIZE extent = {0, 0};
    GetTextExtentPoint32W(p, L"A", 1, &extent);
    measuredWidth = width;
    measuredHeight = extent.cy + extent.cy / 2;
  }
  FrameRect(p, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // Gives the picture the target's layout, since a blit between DCs of different layouts would
  // mirror the finished text.
  SetLayout(p, GetLayout(dc->GetSafeHdc()) & LAYOUT_RTL);
  GdiFlush();
  dc->BitBlt(left, top, width, std::min(measuredHeight, height), p, 0, 0, SRCCOPY);
}

void CxEdit::onMouseMove(UINT, int x, int y) {
  if (owner && owner->capturedControl() == this) return;
  if (contains(x, y)) SetCursor(cursor);
}

void CxEdit::onLButtonDown(UINT, int, int) {
  if (!owner) return;
  owner->captureControl(this);
  // Mouse capture brings the release to the owner window even when the pointer has left it.
  SetCapture(ownerWindow());
}

void CxEdit::onLButtonUp(UINT, int x, int y) {
  if (owner && owner->capturedControl() == this) {
    owner->releaseControl(this);
    ReleaseCapture();
  }
  if (contains(x, y)) openEditBox();
  postCommand(0);
  invalidate();
}

void CxEdit::beginEdit() {
  if (editBox.GetSafeHwnd()) return;
  openEditBox();
}

void CxEdit::openEditBox() {
  if (!ownerWindow()) return;
  const int q = captionFont(1.0f).lfHeight / 4;
  RECT r = rect;
  MapWindowPoints(ownerWindow(), nullptr, reinterpret_cast<POINT*>(&r), 2);
  if (r.left > r.right) std::swap(r.left, r.right);
  // With q at 5, a field from x 20 to 260 gives 25 to 255 here, and createEditBox takes off one
  // more pixel per side: 26 to 254.
  editBox.createEditBox(this, text, rtl, RECT{r.left + q, r.top + q, r.right - q, r.bottom});
}

}  // namespace platform_windows
