// Owner-drawn menus: the records of a menu's items by command id, with the metrics and
// the font of the menu, measuring and drawing popup items (icon column, check mark, text)
// and the top-level items of a menu bar that its owner paints itself. Item texts are
// language texts looked up at drawing time in the map's section. UI thread of the
// menu's owner only.
//
// The owner's part: prepareMenu (or the same walk of its own) marks every item
// owner-drawn with the map as its item data; WM_MEASUREITEM and WM_DRAWITEM of menu
// items go to measureItem and drawItem of the map that fromItem finds (menuBar FALSE);
// a self-painted menu bar calls both with menuBar TRUE for its top-level items.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "classlib/CMap.h"
#include "classlib/CString.h"
#include "platform_windows/gdi/ScopedGdi.h"
#include "platform_windows/gui/CwMenuRes.h"
#include "platform_windows/gui/MenuSystemValues.h"

class CWnd;

namespace Gdiplus {
class Bitmap;
}

namespace platform_windows {

class CwMenuResMap : public CMap<unsigned int, unsigned int, CwMenuRes*, CwMenuRes*> {
 public:
  // The check-mark picture: a PNG resource of the resource module.
  static constexpr UINT kCheckImageId = 1059;
  static const wchar_t* const kReaderSection;  // "ReaderMenu"
  static const wchar_t* const kTraySection;    // "TrayPopup"

  // The reader's menus: section "ReaderMenu", scale 1.
  CwMenuResMap();
  // The board's notification-area menu: section "TrayPopup" at the given scale (the DPI
  // of the cursor's monitor over that of the primary monitor).
  CwMenuResMap(float scaleX, float scaleY);
  // Any section, measured and drawn with the given system values (not owned: they must
  // outlive the map).
  CwMenuResMap(const wchar_t* section, float scaleX, float scaleY, const MenuSystemValues& system);
  // Deletes the font, the check mark and every record with its picture.
  ~CwMenuResMap();
  CwMenuResMap(const CwMenuResMap&) = delete;
  CwMenuResMap& operator=(const CwMenuResMap&) = delete;

  // Recomputes the icon column, the item height and the font for a display scale; the
  // records stay as they are. Any number of times.
  void setScale(float scaleX, float scaleY);

  // The record of a command id (0: separators); an empty one is made and kept when the
  // id has none. Valid until the map goes.
  CwMenuRes* getRes(unsigned int commandId);

  // Fills itemWidth and itemHeight: the language text's width plus twice the icon
  // column for a popup item (menuBar FALSE), plus half the icon column for a menu-bar
  // item; a separator is 1 x 6. Measured in the window's device context (null: the
  // screen's).
  void measureItem(MEASUREITEMSTRUCT* item, CWnd* window, BOOL menuBar);
  // Draws the item into its hDC within rcItem in the look its itemState asks for:
  // ODS_SELECTED or ODS_FOCUS highlighted, ODS_CHECKED, ODS_DISABLED (a popup item's text
  // half transparent; a menu-bar item's stays opaque).
  void drawItem(DRAWITEMSTRUCT* item, BOOL menuBar);

  // The owner's walk of a menu and all its submenus, from the last item to the first:
  // every item becomes owner-drawn with this map as its item data and gets its record;
  // an item with an id other than 0 gets its text (at most 80 characters) as the record's
  // key and, when icons gives one for it, that picture as the record's image (the old
  // one is deleted). FALSE when an item cannot be read or changed.
  using IconSource = std::function<std::unique_ptr<Gdiplus::Bitmap>(UINT commandId, const CString& itemText)>;
  BOOL prepareMenu(HMENU menu, const IconSource& icons = nullptr);

  // The map that an owner-drawn menu item carries as its item data; null for an item of
  // another control type or without item data.
  static CwMenuResMap* fromItem(const MEASUREITEMSTRUCT* item);
  static CwMenuResMap* fromItem(const DRAWITEMSTRUCT* item);

  const CString& section() const { return section_; }
  // Width of a popup item's icon column; also the unit of the text indent.
  int iconWidth() const { return iconWidth_; }
  // Height of every item that is not a separator.
  int itemHeight() const { return itemHeight_; }
  // Character height of the menu font.
  int fontPixels() const { return fontPixels_; }
  HFONT font() const { return font_.get(); }
  // Null when the check-mark resource is missing (checked items then show no mark).
  Gdiplus::Bitmap* checkImage() const { return checkImage_.get(); }

 private:
  using Base = CMap<unsigned int, unsigned int, CwMenuRes*, CwMenuRes*>;
  // Records are only added through getRes and only removed by the destructor, which
  // deletes them.
  using Base::operator[];
  using Base::RemoveAll;
  using Base::RemoveKey;
  using Base::SetAt;

  void drawMenuBarItem(DRAWITEMSTRUCT* item, const CString& text);
  void drawPopupItem(DRAWITEMSTRUCT* item, CwMenuRes* record, const CString& text);

  CString section_;
  int iconWidth_ = 0;
  int itemHeight_ = 0;
  int fontPixels_ = 0;
  ScopedGdiObject<HFONT> font_;                  // owned; null before the first setScale
  std::unique_ptr<Gdiplus::Bitmap> checkImage_;  // owned
  const MenuSystemValues& system_;               // not owned
};

}  // namespace platform_windows
