/*
 * Swaps the open list for a real edit window laid over the control and carries the typed text back
 * into the windowless combo. A press while the list is open reaches createEditBox, whose CreateEx
 * runs OnCreate before the font and text are set. Enter and a lost activation both end in commit,
 * Escape skips it, and closing_ keeps one opening from committing twice. While the box exists,
 * draw and drawContent leave its area alone.
 */
#include "platform_windows/gui/CxComboEdit.h"

#include "classlib/wnd/CWindowDC.h"
#include "platform/Log.h"
#include "platform_windows/gui/CQuilloraWindow.h"

namespace platform_windows {

namespace {

constexpr char kEditCategory[] = "xComboEdit::EWnd";
constexpr COLORREF kEditBack = 0xDDFFDD;

}  // namespace

BEGIN_MESSAGE_MAP(CxComboEdit::EditWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_CTLCOLOR()
  ON_WM_ACTIVATE()
END_MESSAGE_MAP()

BOOL CxComboEdit::EditWnd::createEditBox(CxComboEdit* combo, const CString& text, const RECT& rect) {
  // Set before CreateEx, which can already run the handlers: OnActivate reads closing_, still true
  // from an earlier opening, and OnDestroy goes through combo_.
  combo_ = combo;
  closing_ = false;
  RECT r = rect;
  InflateRect(&r, -1, -1);
  const CString className = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW);
  if (!CreateEx(WS_EX_TOPMOST, className.GetString(), L"", WS_POPUP | WS_VISIBLE, r.left, r.top, r.right - r.left,
                r.bottom - r.top, combo->ownerWindow(), nullptr)) {
    quillora::logInfo(QX_HERE, kEditCategory, "Creating fail");
    return FALSE;
  }
  const LOGFONTW logFont = combo->captionFont(1.0f);
  // The same object serves every opening, so the font of the previous one is released before a new
  // one is attached.
  font_.DeleteObject();
  font_.CreateFontIndirect(&logFont);
  edit.SetFont(font_, TRUE);
  edit.SetWindowText(text.GetString());
  edit.SetSel(0, text.GetLength());
  edit.ScrollCaret();
  return TRUE;
}

int CxComboEdit::EditWnd::OnCreate(LPCREATESTRUCTW cs) {
  const int result = CWnd::OnCreate(cs);
  CRect client;
  GetClientRect(&client);
  edit.Create(WS_CHILD | WS_VISIBLE | ES_CENTER, client, this, kEditId);
  edit.SetFocus();
  ShowWindow(SW_SHOW);
  quillora::logInfo(QX_HERE, kEditCategory, "OnCreate");
  return result;
}

void CxComboEdit::EditWnd::OnDestroy() {
  combo_->hover = FALSE;
  combo_->invalidate();
  quillora::logInfo(QX_HERE, kEditCategory, "OnDestroy");
  CWnd::OnDestroy();
}

HBRUSH CxComboEdit::EditWnd::OnCtlColor(CDC* dc, HWND, UINT) {
  // The strip behind the letters and the brush for the rest of the edit control share one colour,
  // so the text shows no differently coloured band.
  dc->SetBkColor(kEditBack);
  return static_cast<HBRUSH>(brush_.GetSafeHandle());
}

void CxComboEdit::EditWnd::commit() {
  combo_->setText(edit.GetWindowText().GetString());
  combo_->postCommand(1);
  closing_ = true;
  // Posted, not destroyed here: after Enter the key message still goes on to the base class and
  // the edit control, which need their windows.
  PostMessage(WM_CLOSE);
}

BOOL CxComboEdit::EditWnd::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && m_hWnd) {
    if (msg->wParam == VK_RETURN) {
      commit();
    } else if (msg->wParam == VK_ESCAPE) {
      closing_ = true;
      PostMessage(WM_CLOSE);
    }
  }
  return CWnd::PreTranslateMessage(msg);
}

void CxComboEdit::EditWnd::OnActivate(UINT state, HWND other, BOOL minimized) {
  CWnd::OnActivate(state, other, minimized);
  if (state == WA_INACTIVE && !closing_) commit();
}

CxComboEdit::CxComboEdit() { editBox.brush_.CreateSolidBrush(kEditBack); }

CxComboEdit::~CxComboEdit() {
  // Closed while the combo is still whole, because OnDestroy writes to the combo and invalidates
  // it.
  if (editBox.GetSafeHwnd()) editBox.DestroyWindow();
}

void CxComboEdit::draw(CDC* dc, int left, int top, int right, int bottom) {
  paintButton(dc, RECT{left, top, right, bottom}, [this](Offscreen& picture, DWORD) {
    const int w = picture.width(), h = picture.height();
    const int arrow = static_cast<int>(16 * dpiScale());
    drawArrow(picture.dc(), 0, w, h);
    if (!editBox.GetSafeHwnd()) {
      picture.commit();
      return;
    }
    // The frame around the edit box and the arrow; the box itself is not painted over.
    picture.commitPart(RECT{0, 0, w - arrow, 1});
    picture.commitPart(RECT{0, h - 1, w - arrow, h});
    picture.commitPart(RECT{0, 0, 1, h});
    // For a 200 x 24 control at scale 1 this strip is columns 184 to 199 over the full height; the
    // edit box ends left of it.
    picture.commitPart(RECT{w - arrow, 0, w, h});
  });
}

void CxComboEdit::drawContent(HDC dc, float fade, int index, BYTE alpha, COLORREF colour, RECT box) {
  if (editBox.GetSafeHwnd()) return;
  CxComboBox::drawContent(dc, fade, index, alpha, colour, box);
}

void CxComboEdit::onLButtonDown(UINT flags, int x, int y) {
  if (!enabled) return;
  if (!popup.GetSafeHwnd()) {
    CxComboBox::onLButtonDown(flags, x, y);
    return;
  }
  popup.DestroyWindow();
  // The box is as high as a line of the control's text, centred down the control.
  int lineHeight = 0;
  if (const HWND window = ownerWindow()) {
    CWindowDC dc(window);
    ScopedGdiObject<HFONT> font = createCaptionFont(fontScale);
    // Declared after the font so that it is destroyed first, before the font it selected is
    // deleted.
    ScopedSelectObject selected(dc, font.get());
    SIZE extent = {0, 0};
    GetTextExtentPoint32W(dc, L" ", 1, &extent);
    lineHeight = extent.cy;
  }
  const RECT s = screenRect();
  // A control 24 high with a line of 16 puts the top 4 pixels down; createEditBox then moves it in
  // by 1 more.
  const RECT box = {s.left, s.top + (s.bottom - s.top - lineHeight) / 2, s.right - static_cast<int>(16 * dpiScale()),
                    s.bottom};
  editBox.createEditBox(this, text, box);
  pressed = FALSE;
  invalidate();
}

}  // namespace platform_windows
