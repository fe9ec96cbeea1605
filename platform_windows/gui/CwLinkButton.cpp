/*
 * Turns a template's push button into an owner-drawn link and reports its clicks. Binding the
 * window switches the button's type, after which the system asks for painting through DrawItem,
 * which composes background and text off screen and copies them over in one step. The mouse
 * handlers keep the hover flag and redraw whenever it changes, and the text drawing reads that
 * flag for colour, underline and press offset. Mouse capture ties these together: it is held while
 * the pointer is over the link so that its leaving is noticed.
 */
#include "platform_windows/gui/CwLinkButton.h"

#include "platform/gui/LinkColour.h"
#include "platform_windows/gdi/ScopedGdi.h"

namespace platform_windows {

IMPLEMENT_DYNAMIC(CwLinkButton, CButton)

BEGIN_MESSAGE_MAP(CwLinkButton, CButton)
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_ERASEBKGND()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CwLinkButton::CwLinkButton() : backColor(GetSysColor(COLOR_BTNFACE)) {}

// Only the two push types are converted: 0 and 1 both become 0xB (BS_OWNERDRAW) when or-ed with
// it. A button of another type keeps its own drawing, and DrawItem is not asked for.
void CwLinkButton::PreSubclassWindow() {
  const UINT style = GetButtonStyle();
  const UINT type = style & 0xF;
  if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) SetButtonStyle((style & ~4u) | BS_OWNERDRAW, TRUE);
}

void CwLinkButton::DrawItem(LPDRAWITEMSTRUCT item) {
  const HDC target = item->hDC;
  const RECT area = item->rcItem;
  const int width = area.right - area.left, height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return;
  ScopedCreatedDC memory(CreateCompatibleDC(target));
  ScopedGdiObject<HBITMAP> picture(CreateCompatibleBitmap(target, width, height));
  if (!memory || !picture) return;
  {
    // The inner block ends the selection before the bitmap is deleted, since GDI does not delete a
    // bitmap that is still selected into a device context.
    ScopedSelectObject selected(memory.get(), picture.get());
    // Shifts the origin so that the drawing methods can keep using the item's own coordinates:
    // with area.left 40, a pixel drawn at x 40 lands in column 0 of the bitmap.
    SetViewportOrgEx(memory.get(), -area.left, -area.top, nullptr);
    item->hDC = memory.get();
    drawBackground(item);
    drawLinkText(item);
    item->hDC = target;
    // BitBlt reads its source in logical coordinates, so the shift must be undone before copying
    // from 0, 0.
    SetViewportOrgEx(memory.get(), 0, 0, nullptr);
    BitBlt(target, area.left, area.top, width, height, memory.get(), 0, 0, SRCCOPY);
  }
}

void CwLinkButton::drawBackground(DRAWITEMSTRUCT* item) {
  const COLORREF previous = SetBkColor(item->hDC, backColor);
  // With ETO_OPAQUE and no characters, this fills the rectangle with the current back colour,
  // without a brush.
  ExtTextOutW(item->hDC, 0, 0, ETO_OPAQUE, &item->rcItem, nullptr, 0, nullptr);
  SetBkColor(item->hDC, previous);
}

void CwLinkButton::drawLinkText(DRAWITEMSTRUCT* item) {
  const CString caption = GetWindowText();
  if (caption.IsEmpty()) return;
  const HDC dc = item->hDC;
  const UINT style = GetStyle();
  const HFONT font = GetFont();
  ScopedSelectObject selectedFont(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
  const int previousMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF previousColour = GetTextColor(dc);
  // A press shows only while the pointer is over the link.
  const bool selected = (item->itemState & ODS_SELECTED) && hover;

  UINT format = 0;
  // BS_CENTER is BS_LEFT and BS_RIGHT together, so it serves as the mask too; neither bit set also
  // means centred. BS_VCENTER works the same way below.
  const UINT across = style & BS_CENTER;
  format |= across == BS_LEFT ? DT_LEFT : across == BS_RIGHT ? DT_RIGHT : DT_CENTER;
  const UINT down = style & BS_VCENTER;
  format |= down == BS_TOP ? DT_TOP : down == BS_BOTTOM ? DT_BOTTOM : DT_VCENTER;
  if (!(style & BS_MULTILINE)) format |= DT_SINGLELINE;

  RECT area = item->rcItem;
  if (item->itemState & ODS_DISABLED) {
    // Embossed look: the light copy, one pixel down and right, must come first so that the dark
    // one lies over it.
    RECT raised = area;
    OffsetRect(&raised, 1, 1);
    SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawTextW(dc, caption.GetString(), -1, &raised, format);
    SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
    DrawTextW(dc, caption.GetString(), -1, &area, format);
  } else {
    ScopedGdiObject<HFONT> underlined;
    if (hover) {
      LOGFONTW logFont = {};
      GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof logFont, &logFont);
      logFont.lfUnderline = TRUE;
      underlined.reset(CreateFontIndirectW(&logFont));
    }
    // Declared after the underlined font, so it is deselected before that font is deleted. If the
    // font could not be created, the current one stays in use.
    ScopedSelectObject selectedUnderline(dc, underlined ? underlined.get() : GetCurrentObject(dc, OBJ_FONT));
    // Under Wine the hot-light colour hardly shows on the pages' grey.
    const COLORREF system = GetSysColor(hover ? COLOR_HIGHLIGHT : COLOR_HOTLIGHT);
    SetTextColor(dc, quillora::gui::readableLinkColour(system, backColor));
    if (selected) OffsetRect(&area, 1, 1);
    DrawTextW(dc, caption.GetString(), -1, &area, format);
  }

  if (item->itemState & ODS_FOCUS) {
    SIZE extent = {0, 0};
    GetTextExtentPoint32W(dc, caption.GetString(), caption.GetLength(), &extent);
    const RECT& r = item->rcItem;
    RECT focus;
    if (across == BS_LEFT) {
      focus.left = r.left;
    } else if (across == BS_RIGHT) {
      focus.left = r.right - extent.cx;
    } else {
      // For an item 100 wide and text 60 wide, the focus frame runs from 20 to 80.
      focus.left = r.left + (r.right - r.left - extent.cx) / 2;
    }
    focus.right = focus.left + extent.cx;
    if (down == BS_TOP) {
      focus.top = r.top;
      focus.bottom = r.top + extent.cy + 3;
    } else if (down == BS_BOTTOM) {
      focus.top = r.bottom - extent.cy - 3;
      focus.bottom = r.bottom;
    } else {
      focus.top = r.top + (r.bottom - r.top - extent.cy) / 2 - 3;
      focus.bottom = focus.top + extent.cy + 6;
    }
    const int previousRop = SetROP2(dc, R2_XORPEN);
    const COLORREF previousBack = SetBkColor(dc, 0xFFFFFF);
    SetTextColor(dc, 0);
    DrawFocusRect(dc, &focus);
    SetBkColor(dc, previousBack);
    SetROP2(dc, previousRop);
  }
  SetTextColor(dc, previousColour);
  SetBkMode(dc, previousMode);
}

void CwLinkButton::OnMouseMove(UINT flags, CPoint point) {
  CRect client;
  GetClientRect(&client);
  const UINT redraw = RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW;
  if (client.PtInRect(point)) {
    if (!hover) {
      hover = TRUE;
      RedrawWindow(nullptr, nullptr, redraw);
    }
    // Without capture no mouse move arrives once the pointer is outside, and the link would stay
    // highlighted. During a press the capture is kept even outside, until the button is released.
    if (::GetCapture() != m_hWnd) ::SetCapture(m_hWnd);
  } else {
    if (hover) {
      hover = FALSE;
      RedrawWindow(nullptr, nullptr, redraw);
    }
    if (!(GetState() & BST_PUSHED) && ::GetCapture() == m_hWnd) ReleaseCapture();
  }
  CButton::OnMouseMove(flags, point);
}

void CwLinkButton::OnLButtonUp(UINT, CPoint point) {
  // No default processing: the click is this one post, not the button's own.
  if (::GetCapture() == m_hWnd) ReleaseCapture();
  CRect client;
  GetClientRect(&client);
  // Releasing outside the link cancels the click. The WORD cast leaves the high word 0, which is
  // BN_CLICKED.
  if (client.PtInRect(point)) {
    ::PostMessageW(GetParent(), WM_COMMAND, static_cast<WORD>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(m_hWnd));
  }
}

// DrawItem covers the whole item, so erasing first would only add flicker.
BOOL CwLinkButton::OnEraseBkgnd(CDC*) { return TRUE; }

BOOL CwLinkButton::OnSetCursor(HWND, UINT, UINT) {
  SetCursor(LoadCursorW(nullptr, IDC_HAND));
  return TRUE;
}

}  // namespace platform_windows
