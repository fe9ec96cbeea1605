/*
 * Turns a marked-up notice into words on screen and finds the link under the mouse. setMarkup cuts
 * the markup into runs, layOut breaks the runs into placed words, and painting, clicks and the
 * cursor all work from those words. Each of them lays the words out again first, so a new size or
 * font needs no separate notice.
 */
#include "main/dialogs/settings/CNoticeLink.h"

#include "classlib/wnd/CPaintDC.h"
#include "platform/gui/LinkColour.h"
#include "platform_windows/gdi/ScopedGdi.h"

namespace main::setting {

IMPLEMENT_DYNAMIC(CNoticeLink, CStatic)

BEGIN_MESSAGE_MAP(CNoticeLink, CStatic)
  ON_WM_PAINT()
  ON_WM_LBUTTONUP()
  ON_WM_SETCURSOR()
  ON_WM_ERASEBKGND()
  ON_MESSAGE(WM_PRINTCLIENT, &CNoticeLink::OnPrintClient)
END_MESSAGE_MAP()

namespace {

const CString kOpen(L"<a href=\"");
const CString kOpenEnd(L"\">");
const CString kClose(L"</a>");

}  // namespace

// Cuts the markup into runs of plain text and links. For See <a href="x">here</a>. open is 4,
// targetEnd 14 and close 20, which gives "See " without a target, "here" with target x, and the
// rest from 24, ".". A link with an empty target ends up as plain text, since an empty href is
// what marks a plain run.
void CNoticeLink::setMarkup(const CString& markup) {
  markup_ = markup;
  runs_.clear();
  int at = 0;
  while (at < markup.GetLength()) {
    const int open = markup.Find(kOpen, at);
    const int targetEnd = open < 0 ? -1 : markup.Find(kOpenEnd, open + kOpen.GetLength());
    const int close = targetEnd < 0 ? -1 : markup.Find(kClose, targetEnd + kOpenEnd.GetLength());
    if (close < 0) {
      // No whole link left: the rest is text as it stands.
      runs_.push_back({markup.Mid(at), CString()});
      break;
    }
    if (open > at) runs_.push_back({markup.Mid(at, open - at), CString()});
    const int textStart = targetEnd + kOpenEnd.GetLength();
    runs_.push_back({markup.Mid(textStart, close - textStart),
                     markup.Mid(open + kOpen.GetLength(), targetEnd - open - kOpen.GetLength())});
    at = close + kClose.GetLength();
  }
  pieces_.clear();
  if (GetSafeHwnd()) Invalidate();
}

// If no device context can be had, the words of the previous layout are returned, or none after
// setMarkup has cleared them.
const std::vector<CNoticeLink::Piece>& CNoticeLink::pieces() {
  if (HDC dc = ::GetDC(GetSafeHwnd())) {
    layOut(dc);
    ::ReleaseDC(GetSafeHwnd(), dc);
  }
  return pieces_;
}

void CNoticeLink::layOut(HDC dc) {
  pieces_.clear();
  RECT client = {};
  GetClientRect(&client);
  const HFONT font = GetFont();
  platform_windows::ScopedSelectObject selected(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  const int lineHeight = metrics.tmHeight > 0 ? metrics.tmHeight : 13;
  int x = 0, y = 0;
  // x and y carry over from run to run, so a link continues on the line of the text before it.
  for (const Run& run : runs_) {
    int i = 0;
    const int length = run.text.GetLength();
    while (i < length) {
      if (run.text[i] == u'\n') {
        x = 0;
        y += lineHeight;
        ++i;
        continue;
      }
      // A word and the blanks after it.
      int end = i;
      while (end < length && run.text[end] != u' ' && run.text[end] != u'\n') ++end;
      while (end < length && run.text[end] == u' ') ++end;
      const CString word = run.text.Mid(i, end - i);
      SIZE size = {};
      GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(word.GetString()), word.GetLength(), &size);
      // The blanks after a word count in its width: at x 60, a word of 45 with its blank wraps in
      // a width of 100. A word too wide for any line stays where x is 0, as moving it would only
      // leave an empty line.
      if (x > 0 && x + size.cx > client.right) {
        x = 0;
        y += lineHeight;
      }
      pieces_.push_back({RECT{x, y, x + size.cx, y + lineHeight}, word, run.href});
      x += size.cx;
      i = end;
    }
  }
}

void CNoticeLink::OnPaint() {
  CPaintDC dc(this);
  paintInto(dc.GetSafeHdc());
}

LRESULT CNoticeLink::OnPrintClient(WPARAM dc, LPARAM) {
  paintInto(reinterpret_cast<HDC>(dc));
  return 0;
}

// paintInto fills the whole client area itself, so erasing first would only flicker.
BOOL CNoticeLink::OnEraseBkgnd(CDC*) { return TRUE; }

void CNoticeLink::paintInto(HDC dc) {
  if (!dc) return;
  RECT client = {};
  GetClientRect(&client);
  // The parent's colours, as for any static control.
  const HWND parent = GetParent();
  HBRUSH back = parent ? reinterpret_cast<HBRUSH>(::SendMessageW(parent, WM_CTLCOLORSTATIC,
                                                                  reinterpret_cast<WPARAM>(dc),
                                                                  reinterpret_cast<LPARAM>(GetSafeHwnd())))
                       : nullptr;
  // Read after WM_CTLCOLORSTATIC, because the parent sets its text colour in dc while handling
  // that message.
  const COLORREF textColour = GetTextColor(dc);
  FillRect(dc, &client, back ? back : GetSysColorBrush(COLOR_BTNFACE));
  layOut(dc);
  const HFONT font = GetFont();
  LOGFONTW logFont = {};
  GetObjectW(font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT), sizeof logFont, &logFont);
  logFont.lfUnderline = TRUE;
  platform_windows::ScopedGdiObject<HFONT> underlined(CreateFontIndirectW(&logFont));
  const COLORREF linkColour = quillora::gui::readableLinkColour(GetSysColor(COLOR_HOTLIGHT), GetSysColor(COLOR_BTNFACE));
  SetBkMode(dc, TRANSPARENT);
  for (const Piece& piece : pieces_) {
    const bool link = !piece.href.IsEmpty();
    platform_windows::ScopedSelectObject selected(
        dc, link && underlined ? static_cast<HGDIOBJ>(underlined.get())
                               : (font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT)));
    SetTextColor(dc, link ? linkColour : textColour);
    RECT r = piece.rect;
    DrawTextW(dc, reinterpret_cast<const wchar_t*>(piece.text.GetString()), piece.text.GetLength(), &r,
              DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  }
}

// The pointer goes into pieces_ and holds only until the next layout or setMarkup.
const CNoticeLink::Piece* CNoticeLink::linkAt(POINT point) {
  for (const Piece& piece : pieces()) {
    if (!piece.href.IsEmpty() && PtInRect(&piece.rect, point)) return &piece;
  }
  return nullptr;
}

void CNoticeLink::OnLButtonUp(UINT, CPoint point) {
  const Piece* piece = linkAt(POINT{point.x, point.y});
  if (!piece || !onLink) return;
  // A copy, because the callback may set new markup and so clear the piece.
  const CString href = piece->href;
  onLink(href);
}

BOOL CNoticeLink::OnSetCursor(HWND, UINT, UINT) {
  POINT cursor = {};
  ::GetCursorPos(&cursor);
  ::ScreenToClient(GetSafeHwnd(), &cursor);
  ::SetCursor(::LoadCursorW(nullptr, linkAt(cursor) ? IDC_HAND : IDC_ARROW));
  return TRUE;
}

}  // namespace main::setting
