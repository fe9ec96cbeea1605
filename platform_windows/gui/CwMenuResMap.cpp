/*
 * Gives menus an owner-drawn look, with one record per command id holding an item's icon and
 * texts. prepareMenu walks a menu and its submenus, fills the records and marks the items
 * owner-drawn, storing the map's own address as their item data. fromItem gets the map back from a
 * measure or draw request, and measureItem and drawItem then do the work with the font and sizes
 * that setScale computed. The items hold a plain pointer, so the map must outlive the use of the
 * menus it prepared.
 */
#include "platform_windows/gui/CwMenuResMap.h"

// gdiplus.h needs the property ids that WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>
#include <propidl.h>

#include <gdiplus.h>

#include <optional>
#include <utility>

#include "classlib/wnd/CClientDC.h"
#include "classlib/wnd/CRect.h"
#include "platform_windows/gdi/LoadPngBitmap.h"
#include "platform_windows/text/LanguageText.h"

namespace platform_windows {

namespace {

// The one fixed colour: the ground of a checked menu-bar item.
const Gdiplus::Color kCheckedBarGround(0xFF, 0x50, 0xC0, 0x80);

// Longest item text the owner's walk reads, in characters.
constexpr int kMaxItemText = 80;

// A system colour at an alpha.
Gdiplus::Color systemColour(const MenuSystemValues& system, int index, BYTE alpha) {
  const COLORREF c = system.colour(index);
  return Gdiplus::Color(alpha, GetRValue(c), GetGValue(c), GetBValue(c));
}

// The text an item shows: its ampersands (mnemonic marks, "&&" included) removed.
CString displayText(const CString& text) {
  CString shown(text);
  shown.Remove(L'&');
  return shown;
}

bool highlighted(const DRAWITEMSTRUCT* item) { return (item->itemState & (ODS_SELECTED | ODS_FOCUS)) != 0; }

Gdiplus::RectF toRectF(int x, int y, int width, int height) {
  return Gdiplus::RectF(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y), static_cast<Gdiplus::REAL>(width),
                        static_cast<Gdiplus::REAL>(height));
}

void fill(Gdiplus::Graphics& graphics, const Gdiplus::Color& colour, int x, int y, int width, int height) {
  Gdiplus::SolidBrush brush(colour);
  graphics.FillRectangle(&brush, x, y, width, height);
}

// GDI+ draws the right and bottom lines at x + width and y + height. To stay inside an item 100
// wide at x 0, a caller passes 99.
void outline(Gdiplus::Graphics& graphics, const Gdiplus::Color& colour, int x, int y, int width, int height) {
  Gdiplus::Pen pen(colour, 1.0f);
  graphics.DrawRectangle(&pen, x, y, width, height);
}

void line(Gdiplus::Graphics& graphics, const Gdiplus::Color& colour, int x1, int y1, int x2, int y2) {
  Gdiplus::Pen pen(colour, 1.0f);
  graphics.DrawLine(&pen, x1, y1, x2, y2);
}

// One line of text vertically centred in the box, in the device context's font.
void drawText(Gdiplus::Graphics& graphics, HDC dc, const CString& text, const Gdiplus::RectF& box,
              Gdiplus::StringAlignment alignment, const Gdiplus::Color& colour) {
  // Takes whichever font is selected into dc at this moment, so callers select the menu font
  // first.
  Gdiplus::Font font(dc);
  Gdiplus::StringFormat format;
  format.SetAlignment(alignment);
  format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
  Gdiplus::SolidBrush brush(colour);
  graphics.DrawString(text.GetString(), text.GetLength(), &font, box, &format, &brush);
}

}  // namespace

const wchar_t* const CwMenuResMap::kReaderSection = L"ReaderMenu";
const wchar_t* const CwMenuResMap::kTraySection = L"TrayPopup";

CwMenuResMap::CwMenuResMap() : CwMenuResMap(kReaderSection, 1.0f, 1.0f, MenuSystemValues::system()) {}

CwMenuResMap::CwMenuResMap(float scaleX, float scaleY)
    : CwMenuResMap(kTraySection, scaleX, scaleY, MenuSystemValues::system()) {}

// The other constructors end up here with their section and scale. setScale runs in the body
// because it reads system_ and creates the font.
CwMenuResMap::CwMenuResMap(const wchar_t* section, float scaleX, float scaleY, const MenuSystemValues& system)
    : section_(section), checkImage_(loadPngBitmap(kCheckImageId)), system_(system) {
  setScale(scaleX, scaleY);
}

CwMenuResMap::~CwMenuResMap() {
  font_.reset();
  checkImage_.reset();
  // The map owns its records but stores plain pointers, so each is deleted here; RemoveAll then
  // drops the entries without touching the objects.
  POSITION position = GetStartPosition();
  while (position) {
    unsigned int id = 0;
    CwMenuRes* record = nullptr;
    GetNextAssoc(position, id, record);
    delete record;
  }
  RemoveAll();
}

// Recomputes sizes and font from the system metrics, cutting fractions off at the end. A menu size
// of 19 gives 19 * 1.5 = 28 at scale 1 and 57 at scale 2; a small icon of 16 gives 16 * 3 / 4 = 12
// font pixels, or 18 at scale 1.5.
void CwMenuResMap::setScale(float scaleX, float scaleY) {
  iconWidth_ = static_cast<int>(system_.metric(SM_CXMENUSIZE) * 1.5 * scaleX);
  itemHeight_ = static_cast<int>(system_.metric(SM_CYMENUSIZE) * 1.5 * scaleY);
  font_.reset();
  fontPixels_ = static_cast<int>(scaleY * static_cast<float>(system_.metric(SM_CYSMICON) * 3 / 4));
  LOGFONTW logFont;
  system_.iconTitleFont(&logFont);
  // A negative height asks for the character height rather than the cell height; width 0 lets GDI
  // choose a matching width.
  logFont.lfHeight = -fontPixels_;
  logFont.lfWidth = 0;
  logFont.lfWeight = FW_NORMAL;
  font_.reset(CreateFontIndirectW(&logFont));
}

CwMenuRes* CwMenuResMap::getRes(unsigned int commandId) {
  // A reference into the map, so a record made on the next line is stored under its id. An unknown
  // id therefore gets an empty record, and callers need no null check. The returned record stays
  // owned by the map.
  CwMenuRes*& record = Base::operator[](commandId);
  if (!record) record = new CwMenuRes;
  return record;
}

void CwMenuResMap::measureItem(MEASUREITEMSTRUCT* item, CWnd* window, BOOL menuBar) {
  if (!item) return;
  CwMenuRes* record = getRes(item->itemID);
  // Id 0 stands for a separator here, in drawPopupItem and in prepareMenu.
  if (item->itemID == 0) {
    item->itemWidth = 1;
    item->itemHeight = 6;
    return;
  }
  const CString text = displayText(GetText(section_, record->key));
  int textWidth = 0;  // also when the text cannot be measured
  CClientDC dc(window);
  if (dc.GetSafeHdc()) {
    if (font_) dc.SelectObject(font_.get());
    Gdiplus::Graphics graphics(dc.GetSafeHdc());
    Gdiplus::Font font(dc.GetSafeHdc());
    Gdiplus::StringFormat format;
    Gdiplus::RectF box;
    // The layout box is made huge so that the text is measured on one line, without wrapping.
    if (graphics.MeasureString(text.GetString(), text.GetLength(), &font, toRectF(0, 0, 65535, 65535), &format, &box) ==
        Gdiplus::Ok) {
      textWidth = static_cast<int>(box.Width);
    }
  }
  // With an icon width of 28 and text 60 wide, a popup item asks for 60 + 56 = 116 and a menu bar
  // item for 60 + 14 = 74.
  item->itemWidth = static_cast<UINT>(textWidth + (menuBar ? iconWidth_ / 2 : 2 * iconWidth_));
  item->itemHeight = static_cast<UINT>(itemHeight_);
}

void CwMenuResMap::drawItem(DRAWITEMSTRUCT* item, BOOL menuBar) {
  if (!item || !item->hDC) return;
  CwMenuRes* record = getRes(item->itemID);
  const CString text = displayText(record->text.IsEmpty() ? GetText(section_, record->key) : record->text);
  if (menuBar) {
    drawMenuBarItem(item, text);
  } else {
    drawPopupItem(item, record, text);
  }
}

void CwMenuResMap::drawMenuBarItem(DRAWITEMSTRUCT* item, const CString& text) {
  const HDC dc = item->hDC;
  const CRect r(item->rcItem);
  const int w = r.Width();
  const int h = r.Height();
  const auto colour = [this](int index, BYTE alpha) { return systemColour(system_, index, alpha); };
  // Selected before the graphics object is made, so that it is put back after it went.
  ScopedSelectObject selectFont(dc, font_.get());
  Gdiplus::Graphics graphics(dc);
  fill(graphics, colour(COLOR_MENU, 255), r.left, r.top, w, h);
  if (item->itemState & ODS_CHECKED) {
    fill(graphics, kCheckedBarGround, r.left, r.top, w, h);
    outline(graphics, colour(COLOR_WINDOWFRAME, 255), r.left - 1, r.top, w, h);
  }
  // The gradient is translucent, so the ground of a checked item still shows through the
  // highlight.
  if (highlighted(item)) {
    Gdiplus::LinearGradientBrush gradient(Gdiplus::Point(0, r.top), Gdiplus::Point(0, r.bottom),
                                          colour(COLOR_MENUHILIGHT, 32), colour(COLOR_MENUHILIGHT, 128));
    graphics.FillRectangle(&gradient, r.left, r.top, w, h);
    outline(graphics, colour(COLOR_MENUHILIGHT, 128), r.left, r.top, w - 1, h - 1);
  }
  // Opaque also when the item is disabled.
  drawText(graphics, dc, text, toRectF(r.left, r.top, w, h), Gdiplus::StringAlignmentCenter,
           colour(COLOR_MENUTEXT, 255));
}

void CwMenuResMap::drawPopupItem(DRAWITEMSTRUCT* item, CwMenuRes* record, const CString& text) {
  const HDC dc = item->hDC;
  const CRect r(item->rcItem);
  const int w = r.Width();
  const int h = r.Height();
  const auto colour = [this](int index, BYTE alpha) { return systemColour(system_, index, alpha); };
  // Declared before the graphics object, so that the font is put back after it went.
  std::optional<ScopedSelectObject> selectFont;
  Gdiplus::Graphics graphics(dc);
  fill(graphics, colour(COLOR_MENU, 255), r.left, r.top, w, h);

  // The icon column and its two-tone edge.
  Gdiplus::LinearGradientBrush column(Gdiplus::Point(r.left, r.top), Gdiplus::Point(r.left + iconWidth_, r.top),
                                      colour(COLOR_ACTIVECAPTION, 32), colour(COLOR_ACTIVECAPTION, 128));
  graphics.FillRectangle(&column, r.left, r.top, iconWidth_, h);
  // The icon column fills up to this x; the dark line lies on it and the light one just right of
  // it, which gives a groove.
  const int edge = r.left + iconWidth_;
  line(graphics, colour(COLOR_BTNSHADOW, 255), edge, r.top, edge, r.bottom);
  line(graphics, colour(COLOR_BTNHIGHLIGHT, 255), edge + 1, r.top, edge + 1, r.bottom);

  if (item->itemID == 0) {
    // Starts the separator where item texts start: with an icon width of 28 and r.left 0, at 28 +
    // 7 = 35. For a height of 6 the dark line is at y 3 and the light one at 4.
    const int x0 = edge + iconWidth_ / 4;
    const int y = (r.top + r.bottom) / 2;
    line(graphics, colour(COLOR_BTNSHADOW, 255), x0, y, r.right, y);
    line(graphics, colour(COLOR_BTNSHADOW, 255), x0, y, x0, y + 1);
    line(graphics, colour(COLOR_BTNHIGHLIGHT, 255), x0, y + 1, r.right, y + 1);
    line(graphics, colour(COLOR_BTNHIGHLIGHT, 255), r.right, y, r.right, y + 1);
    return;
  }

  selectFont.emplace(dc, font_.get());
  if (highlighted(item)) {
    Gdiplus::LinearGradientBrush gradient(Gdiplus::Point(0, r.top), Gdiplus::Point(0, r.bottom),
                                          colour(COLOR_MENUHILIGHT, 32), colour(COLOR_MENUHILIGHT, 128));
    graphics.FillRectangle(&gradient, r.left, r.top, w, h);
    outline(graphics, colour(COLOR_MENUHILIGHT, 128), r.left, r.top, w - 1, h - 1);
  }
  const bool checked = (item->itemState & ODS_CHECKED) != 0;
  // The mark is built in layers: tint, then the icon, then the frame on top. An item with its own
  // icon shows its checked state by tint and frame alone; the check image is used only where there
  // is no icon.
  if (checked) fill(graphics, colour(COLOR_MENUHILIGHT, 32), r.left + 1, r.top + 1, h - 3, h - 3);
  if (record->image) graphics.DrawImage(record->image.get(), r.left + 1, r.top + 1, iconWidth_ - 2, h - 2);
  if (checked) {
    outline(graphics, colour(COLOR_MENUHILIGHT, 255), r.left + 1, r.top + 1, h - 3, h - 3);
    if (!record->image && checkImage_) graphics.DrawImage(checkImage_.get(), r.left, r.top, iconWidth_, h);
  }
  // Of the two icon widths that measureItem adds, the indent uses one and a quarter: with 28, 35
  // of 56 pixels, leaving 21 spare for the text box.
  const int indent = iconWidth_ + iconWidth_ / 4;
  const BYTE textAlpha = (item->itemState & ODS_DISABLED) ? 128 : 255;
  drawText(graphics, dc, text, toRectF(r.left + indent, r.top, w - indent, h), Gdiplus::StringAlignmentNear,
           colour(COLOR_MENUTEXT, textAlpha));
}

// Returns FALSE when the menu cannot be read or any item or submenu failed, but still prepares the
// remaining items.
BOOL CwMenuResMap::prepareMenu(HMENU menu, const IconSource& icons) {
  const int count = GetMenuItemCount(menu);
  if (count < 0) return FALSE;
  BOOL ok = TRUE;
  // Items with the same id share one record. Going from last to first, the text of the topmost one
  // in a menu is what stays as the key.
  for (int position = count - 1; position >= 0; --position) {
    wchar_t itemText[kMaxItemText + 1] = L"";
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
    info.dwTypeData = itemText;
    // The count includes the terminating null, so a text over 80 characters is cut and its
    // shortened form becomes the key.
    info.cch = kMaxItemText + 1;
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info)) {
      ok = FALSE;
      continue;
    }
    if (info.hSubMenu && !prepareMenu(info.hSubMenu, icons)) ok = FALSE;
    CwMenuRes* record = getRes(info.wID);
    if (info.wID != 0) {
      record->key = CString(itemText);
      if (icons) {
        // A null icon leaves the present image alone, so preparing a menu again does not lose an
        // icon set earlier.
        if (std::unique_ptr<Gdiplus::Bitmap> icon = icons(info.wID, record->key)) record->image = std::move(icon);
      }
    }
    MENUITEMINFOW change = {};
    change.cbSize = sizeof change;
    change.fMask = MIIM_FTYPE | MIIM_DATA;
    // The existing type bits are kept, so a separator remains a separator. Only type and data are
    // in the mask; id, state and submenu stay as they are.
    change.fType = info.fType | MFT_OWNERDRAW;
    change.dwItemData = reinterpret_cast<ULONG_PTR>(this);
    if (!SetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &change)) ok = FALSE;
  }
  return ok;
}

// Item data means this map only for menu items that prepareMenu has marked; requests from other
// control types give null. The cast cannot tell a foreign owner-drawn menu apart, so pass only
// items of prepared menus.
CwMenuResMap* CwMenuResMap::fromItem(const MEASUREITEMSTRUCT* item) {
  if (!item || item->CtlType != ODT_MENU) return nullptr;
  return reinterpret_cast<CwMenuResMap*>(item->itemData);
}

CwMenuResMap* CwMenuResMap::fromItem(const DRAWITEMSTRUCT* item) {
  if (!item || item->CtlType != ODT_MENU) return nullptr;
  return reinterpret_cast<CwMenuResMap*>(item->itemData);
}

}  // namespace platform_windows
