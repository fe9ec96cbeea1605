/*
 * Draws a scrolling list of typed servers below an entry row and lets the entry be edited in a
 * popup laid over it. rows_ holds the texts, selection and scroll position; the control passes it
 * mouse input and the editor passes it each edit, commit or cancel. syncText then copies the
 * resulting text to the control and notifies the dialog. load must come first, since without rows_
 * nothing is drawn and clicks are ignored. closing_ keeps the editor's own opening and closing
 * from counting as user input.
 */
#include "cast/client/CxInputSvrList.h"

#include <algorithm>
#include <cstdlib>

#include "platform/Log.h"
#include "platform_windows/gui/CQuilloraWindow.h"

namespace cast {

namespace {

constexpr char kCategory[] = "xInputSvrList::EWnd";
constexpr COLORREF kBack = RGB(255, 241, 204);
constexpr COLORREF kHighlight = RGB(136, 238, 255);
constexpr COLORREF kGrey = RGB(136, 136, 136);

using Click = quillora::cast::TypedServerList::Click;

}  // namespace

BEGIN_MESSAGE_MAP(CxInputSvrList::EditWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_CTLCOLOR()
  ON_WM_ACTIVATE()
  ON_WM_SETFOCUS()
  ON_EN_CHANGE(CxInputSvrList::EditWnd::kEditId, &CxInputSvrList::EditWnd::OnEditChange)
END_MESSAGE_MAP()

BOOL CxInputSvrList::EditWnd::createEditor(CxInputSvrList* list, const RECT& screen) {
  // Set before CreateEx, because OnCreate runs inside that call and reads list_.
  list_ = list;
  closing_ = false;
  RECT r = screen;
  InflateRect(&r, -1, -1);
  const CString className = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW);
  // Opening the editor is not a change of the text.
  closing_ = true;
  if (!CreateEx(WS_EX_TOPMOST, className.GetString(), L"", WS_POPUP | WS_VISIBLE, r.left, r.top, r.right - r.left,
                r.bottom - r.top, list->ownerWindow(), nullptr)) {
    quillora::logError(QX_HERE, kCategory, "Creating fail");
    return FALSE;
  }
  const LOGFONTW logFont = list->captionFont(1.0f);
  // The same EditWnd is used for each opening, so the font of the last one is released first.
  font_.DeleteObject();
  font_.CreateFontIndirect(&logFont);
  edit.SetFont(font_, TRUE);
  const CString typed = list->rows_->typed();
  edit.SetWindowText(typed.GetString());
  // Selects the whole text, so the first key typed replaces it.
  edit.SetSel(0, typed.GetLength());
  edit.ScrollCaret();
  // From here on, text changes and the loss of activation count as the user's.
  closing_ = false;
  // Typing goes to the editor even when its activation came late.
  SetForegroundWindow();
  edit.SetFocus();
  return TRUE;
}

int CxInputSvrList::EditWnd::OnCreate(LPCREATESTRUCTW cs) {
  const int result = CWnd::OnCreate(cs);
  brush_.CreateSolidBrush(kHighlight);
  CRect client;
  GetClientRect(&client);
  edit.CreateEx(list_->isRightToLeft() ? WS_EX_LAYOUTRTL : 0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL,
                client, this, kEditId);
  edit.SetFocus();
  ShowWindow(SW_SHOW);
  quillora::logInfo(QX_HERE, kCategory, "OnCreate");
  return result;
}

void CxInputSvrList::EditWnd::OnDestroy() {
  // The entry row leaves out its text while the editor exists, so it has to be drawn again now.
  list_->invalidate();
  brush_.DeleteObject();
  quillora::logInfo(QX_HERE, kCategory, "OnDestroy");
  CWnd::OnDestroy();
}

HBRUSH CxInputSvrList::EditWnd::OnCtlColor(CDC* dc, HWND, UINT) {
  // This colours the ground behind the characters; the returned brush fills the rest of the edit
  // in the same colour.
  dc->SetBkColor(kHighlight);
  return static_cast<HBRUSH>(brush_.GetSafeHandle());
}

// An activation gives the focus to the window itself; the edit is where typing goes.
void CxInputSvrList::EditWnd::OnSetFocus(HWND) {
  if (edit.GetSafeHwnd()) edit.SetFocus();
}

void CxInputSvrList::EditWnd::OnEditChange() {
  if (closing_) return;
  list_->rows_->edited(edit.GetWindowText());
  list_->syncText();
}

void CxInputSvrList::EditWnd::close() {
  // Set before the window goes, since its closing also deactivates it and OnActivate would
  // otherwise commit the text a second time.
  closing_ = true;
  list_->syncText();
  // Posted because the callers are still inside this window's message handling.
  PostMessage(WM_CLOSE);
}

BOOL CxInputSvrList::EditWnd::PreTranslateMessage(MSG* msg) {
  // Enter and Esc are caught before the edit control gets them. Once closing_ is set they pass
  // through, so a second Enter commits nothing.
  if (msg->message == WM_KEYDOWN && m_hWnd && !closing_) {
    if (msg->wParam == VK_RETURN) {
      list_->rows_->committed(edit.GetWindowText());
      close();
      return TRUE;
    }
    if (msg->wParam == VK_ESCAPE) {
      cancel();
      return TRUE;
    }
  }
  return CWnd::PreTranslateMessage(msg);
}

void CxInputSvrList::EditWnd::cancel() {
  if (!m_hWnd || closing_) return;
  list_->rows_->cancelled();
  // Set before SetWindowText, whose change notice would otherwise reach rows_ as a new edit.
  closing_ = true;
  edit.SetWindowText(list_->rows_->typed().GetString());
  close();
}

void CxInputSvrList::EditWnd::OnActivate(UINT state, HWND other, BOOL minimized) {
  CWnd::OnActivate(state, other, minimized);
  // Clicking elsewhere commits the text just as Enter does.
  if (state == WA_INACTIVE && !closing_) {
    list_->rows_->committed(edit.GetWindowText());
    close();
  }
}

CxInputSvrList::CxInputSvrList() : cursor_(LoadCursorW(nullptr, IDC_IBEAM)) {}

CxInputSvrList::~CxInputSvrList() {
  // Done while the members still exist, because the editor's OnDestroy calls back into this list.
  if (editor_.GetSafeHwnd()) editor_.DestroyWindow();
}

void CxInputSvrList::load(CProfile& profile) {
  rows_ = std::make_unique<quillora::cast::TypedServerList>(profile);
  syncText();
}

void CxInputSvrList::cancelEditor() { editor_.cancel(); }

void CxInputSvrList::setCueText(const wchar_t* cue) {
  cue_ = cue ? cue : L"";
  invalidate();
}

void CxInputSvrList::dropHighlight() {
  if (rows_) rows_->setSelectionActive(false);
  invalidate();
}

// The control's text and the dialog follow the rows' text.
void CxInputSvrList::syncText() {
  if (!rows_) return;
  // Updated before the command is posted, so whoever handles it reads the new text.
  text = rows_->text();
  postCommand(0);
  invalidate();
}

void CxInputSvrList::draw(CDC* dc, int left, int top, int right, int bottom) {
  rect = RECT{left, top, right, bottom};
  Offscreen picture(dc->GetSafeHdc(), rect);
  if (!picture.ok() || !rows_) return;
  const HDC p = picture.dc();
  const int W = picture.width(), H = picture.height();
  const RECT all = {0, 0, W, H};
  SetBkMode(p, TRANSPARENT);
  {
    platform_windows::ScopedGdiObject<HBRUSH> back(CreateSolidBrush(kBack));
    FillRect(p, &all, back.get());
  }
  const LOGFONTW logFont = captionFont(fontScale);
  platform_windows::ScopedGdiObject<HFONT> font = createCaptionFont(fontScale, FW_SEMIBOLD);
  platform_windows::ScopedSelectObject selected(p, font.get());
  const int F = std::abs(logFont.lfHeight) > 0 ? std::abs(logFont.lfHeight) : 12;
  // A font height of 15 gives rows and an entry of 20 pixels.
  const int R = F * 4 / 3, E = R;
  rowHeight_ = R;
  entryHeight_ = E;
  // Passed on before the scroll values are read, so they belong to the sizes drawn here.
  rows_->layout(R, E, H);
  const int scroll = rows_->scroll();
  const bool active = rows_->selectionActive();
  const UINT reading = rtl ? DT_RTLREADING : 0;
  const int count = static_cast<int>(rows_->rows().size());
  for (int t = 0; t < count; ++t) {
    const int y = E + t * R - scroll;
    // Skips rows wholly hidden. With R and E at 20 and a scroll of 30, row 0 ends at 10 and is
    // skipped; row 1 spans 10 to 30 and is drawn, its upper half later covered by the entry.
    if (y + R < E || y > H) continue;
    const bool lit = active && t == rows_->selection();
    if (lit) {
      platform_windows::ScopedGdiObject<HBRUSH> b(CreateSolidBrush(kHighlight));
      const RECT row = {0, y, W, y + R};
      FillRect(p, &row, b.get());
    }
    RECT box = {R / 2, y, W - R / 2, y + R};
    SetTextColor(p, RGB(0, 0, 0));
    DrawTextW(p, rows_->rows()[static_cast<size_t>(t)].GetString(), -1, &box,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | reading);
    if (lit) {
      const int side = R / 2;
      // With R at 20 and W at 200 the delete box spans 175 to 185, or 15 to 25 when right to left.
      const int bx = rtl ? 3 * R / 4 : W - 3 * R / 4 - side, by = y + R / 4;
      const RECT del = {bx, by, bx + side, by + side};
      platform_windows::ScopedGdiObject<HBRUSH> red(CreateSolidBrush(RGB(170, 34, 34)));
      FillRect(p, &del, red.get());
      platform_windows::ScopedGdiObject<HPEN> pen(CreatePen(PS_SOLID, std::max(1, R / 15), RGB(255, 255, 255)));
      platform_windows::ScopedSelectObject selectedPen(p, pen.get());
      const int in = R / 8;
      MoveToEx(p, del.left + in, del.top + in, nullptr);
      LineTo(p, del.right - in, del.bottom - in);
      MoveToEx(p, del.right - in, del.top + in, nullptr);
      LineTo(p, del.left + in, del.bottom - in);
    }
  }
  const int maxScroll = rows_->maxScroll();
  if (maxScroll > 0) {
    const int room = H - E;
    // The thumb's share of the track is the visible share of the content. With F 15, E 20, H 120
    // and maxScroll 50, room is 100 and length 90 * 100 / 150 = 60; from runs from 20 to 50. The 2
    // * F / 3 held back leaves space for the pen's round ends.
    const int length = (room - 2 * F / 3) * room / (room + maxScroll);
    const int from = E + (room - 2 * F / 3 - length) * scroll / maxScroll;
    platform_windows::ScopedGdiObject<HPEN> pen(CreatePen(PS_SOLID, F / 3 > 0 ? F / 3 : 1, kGrey));
    platform_windows::ScopedSelectObject selectedPen(p, pen.get());
    const int x = rtl ? F / 3 : W - F / 3;
    MoveToEx(p, x, from + F / 3, nullptr);
    LineTo(p, x, from + F / 3 + length);
  }
  {
    // Painted after the rows, so that a row scrolled partly under the entry is covered.
    const RECT entry = {0, 0, W, E};
    const bool lit = active && rows_->selection() == quillora::cast::TypedServerList::kEntryRow;
    platform_windows::ScopedGdiObject<HBRUSH> b(CreateSolidBrush(lit ? kHighlight : RGB(255, 255, 255)));
    FillRect(p, &entry, b.get());
    FrameRect(p, &entry, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (!editor_.GetSafeHwnd()) {
      RECT box = {R / 2, 0, W - R / 2, E};
      const bool empty = rows_->typed().IsEmpty();
      SetTextColor(p, empty ? kGrey : RGB(0, 0, 0));
      DrawTextW(p, (empty ? cue_ : rows_->typed()).GetString(), -1, &box,
                (empty ? DT_CENTER : DT_LEFT) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | reading);
    }
  }
  FrameRect(p, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  picture.commit();
  measuredWidth = W;
  measuredHeight = H;
}

void CxInputSvrList::onLButtonDown(UINT, int x, int y) {
  if (!owner || !rows_) return;
  rows_->press(x, y);
  // The owner's capture directs the mouse to this control; SetCapture keeps the messages coming
  // when the pointer leaves the window.
  owner->captureControl(this);
  SetCapture(ownerWindow());
}

void CxInputSvrList::onMouseMove(UINT, int x, int y) {
  if (!owner || !rows_) return;
  if (owner->capturedControl() != this) {
    if (contains(x, y) && y < entryHeight_) SetCursor(cursor_);
    return;
  }
  if (rows_->move(x, y)) invalidate();
}

void CxInputSvrList::onLButtonUp(UINT, int x, int y) {
  if (!owner || !rows_) return;
  if (owner->capturedControl() == this) {
    owner->releaseControl(this);
    ReleaseCapture();
  }
  const Click c = rows_->release(x, y, rect.right - rect.left);
  // A drag chooses nothing, so the text stays as it is and no command is posted.
  if (c == Click::kDragged) return;
  syncText();
  if (c == Click::kEntry) openEditor();
}

void CxInputSvrList::onMouseWheel(UINT, short delta, int, int) {
  if (!rows_) return;
  rows_->wheel(delta);
  invalidate();
}

void CxInputSvrList::openEditor() {
  // Only one editor at a time; a further click on the entry leaves the open one alone.
  if (!ownerWindow() || editor_.GetSafeHwnd()) return;
  const int R = rowHeight_ > 0 ? rowHeight_ : 16, E = entryHeight_ > 0 ? entryHeight_ : 16;
  const int caption = std::abs(captionFont(1.0f).lfHeight);
  RECT r = rect;
  MapWindowPoints(ownerWindow(), nullptr, reinterpret_cast<POINT*>(&r), 2);
  // The width is taken as right minus left, so left must not be the larger, even with a mirrored
  // owner window.
  if (r.left > r.right) std::swap(r.left, r.right);
  // For an entry at 300 to 500 across and 100 down, with R and E at 20 and a caption of 15, this
  // gives 310 to 490 across and 102 to 120 down; createEditor then takes one pixel off each side.
  editor_.createEditor(this, RECT{r.left + R / 2, r.top + (E - caption) / 2, r.right - R / 2, r.top + E});
  invalidate();
}

}  // namespace cast
