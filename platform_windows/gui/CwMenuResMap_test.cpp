// Owner-drawn menu items measured and drawn into a memory bitmap with fixed system values:
// the metrics at several scales, item widths against their texts, the language text of
// the map's section, separators, check marks with and without icons, the disabled text,
// the highlight gradient, literal captions, unknown ids, and the owner's walk of a menu.
// Every state is also drawn onto one sheet saved as "menu_items.png" in the working folder.
#include "platform_windows/gui/CwMenuResMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "classlib/wnd/CMenu.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/gdi/LoadPngBitmap.h"
#include "platform_windows/gdi/ScreenPictureTestSupport.h"
#include "platform_windows/gui/MenuTestSupport.h"
#include "platform_windows/text/LanguageText.h"
#include "testdata/menu_test_ids.h"

namespace platform_windows {
namespace {

using testsupport::blend;
using testsupport::distance;
using testsupport::FixedMenuSystem;
using testsupport::luminance;
using testsupport::pixel;

constexpr UINT kUnknownId = 4242;

class CwMenuResMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session_.ok());
    // The test program's own English pack, with texts of both menu sections.
    ASSERT_TRUE(LoadLanguage(L"EN_US"));
  }

  static MEASUREITEMSTRUCT measure(CwMenuResMap& map, UINT id, BOOL menuBar) {
    MEASUREITEMSTRUCT item = {};
    item.CtlType = ODT_MENU;
    item.itemID = id;
    item.itemData = reinterpret_cast<ULONG_PTR>(&map);
    map.measureItem(&item, nullptr, menuBar);
    return item;
  }

  // Draws one item into bitmap within rect.
  static void draw(CwMenuResMap& map, CVkBitmap& bitmap, UINT id, UINT state, const RECT& rect, BOOL menuBar) {
    DRAWITEMSTRUCT item = {};
    item.CtlType = ODT_MENU;
    item.itemID = id;
    item.itemState = state;
    item.hDC = bitmap.dc();
    item.rcItem = rect;
    item.itemData = reinterpret_cast<ULONG_PTR>(&map);
    map.drawItem(&item, menuBar);
    GdiFlush();
  }

  // A fresh bitmap holding one drawn item.
  static void drawAlone(CwMenuResMap& map, CVkBitmap& bitmap, UINT id, UINT state, BOOL menuBar) {
    ASSERT_TRUE(bitmap.create(32, kItem.right + 2, kItem.bottom + 2));
    draw(map, bitmap, id, state, kItem, menuBar);
  }

  // The width of a text in the map's font, as GDI+ measures it in a screen context.
  static int textWidth(const CwMenuResMap& map, const wchar_t* text) {
    HDC screen = GetDC(nullptr);
    const HGDIOBJ previous = SelectObject(screen, map.font());
    int width = -1;
    {
      Gdiplus::Graphics graphics(screen);
      Gdiplus::Font font(screen);
      Gdiplus::StringFormat format;
      Gdiplus::RectF box;
      if (graphics.MeasureString(text, -1, &font, Gdiplus::RectF(0, 0, 65535, 65535), &format, &box) == Gdiplus::Ok) {
        width = static_cast<int>(box.Width);
      }
    }
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    return width;
  }

  static bool samePixels(const CVkBitmap& a, const CVkBitmap& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x) {
        if (pixel(a, x, y) != pixel(b, x, y)) return false;
      }
    }
    return true;
  }

  // The pixels where two drawings of one item differ (its text, with the same item
  // drawn without text as the other): their bounds, the darkest of them and the colour
  // under it in the other drawing.
  struct Ink {
    int count = 0;
    RECT bounds = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    COLORREF darkest = RGB(255, 255, 255);
    COLORREF ground = RGB(255, 255, 255);
  };
  static Ink inkBetween(const CVkBitmap& drawn, const CVkBitmap& blank) {
    Ink ink;
    for (int y = 0; y < drawn.height(); ++y) {
      for (int x = 0; x < drawn.width(); ++x) {
        const COLORREF c = pixel(drawn, x, y);
        if (c == pixel(blank, x, y)) continue;
        ++ink.count;
        ink.bounds = {std::min<LONG>(ink.bounds.left, x), std::min<LONG>(ink.bounds.top, y),
                      std::max<LONG>(ink.bounds.right, x + 1), std::max<LONG>(ink.bounds.bottom, y + 1)};
        if (luminance(c) < luminance(ink.darkest)) {
          ink.darkest = c;
          ink.ground = pixel(blank, x, y);
        }
      }
    }
    return ink;
  }

  // An item of 200 x 28 (the item height at scale 1) one pixel in from the bitmap's
  // corner, so that drawing outside it shows.
  static constexpr RECT kItem = {1, 1, 201, 29};

  GdiplusSession session_;
  FixedMenuSystem system_;
};

TEST_F(CwMenuResMapTest, MetricsFollowTheSystemValuesAndTheScale) {
  const struct {
    float scaleX, scaleY;
    int iconWidth, itemHeight, fontPixels;
  } kCases[] = {
      {1.0f, 1.0f, 28, 28, 12},    // 19 x 1.5 = 28.5, 16 x 3 / 4 = 12
      {1.25f, 1.25f, 35, 35, 15},  // 35.625 truncated
      {1.5f, 2.0f, 42, 57, 24},    // each axis with its own scale
      {0.75f, 0.75f, 21, 21, 9},
  };
  CwMenuResMap map(CwMenuResMap::kTraySection, 1.0f, 1.0f, system_);
  CwMenuRes* exit = map.getRes(ID_EXIT);
  exit->key = L"E&xit";
  LOGFONTW system = {};
  system_.iconTitleFont(&system);
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.scaleX << " x " << c.scaleY);
    map.setScale(c.scaleX, c.scaleY);
    EXPECT_EQ(map.iconWidth(), c.iconWidth);
    EXPECT_EQ(map.itemHeight(), c.itemHeight);
    EXPECT_EQ(map.fontPixels(), c.fontPixels);
    LOGFONTW font = {};
    ASSERT_EQ(GetObjectW(map.font(), sizeof font, &font), static_cast<int>(sizeof font));
    EXPECT_EQ(font.lfHeight, -c.fontPixels);  // a character height
    EXPECT_EQ(font.lfWeight, FW_NORMAL);
    EXPECT_STREQ(font.lfFaceName, system.lfFaceName);
    // The records stay as they were.
    EXPECT_EQ(map.getRes(ID_EXIT), exit);
    EXPECT_EQ(exit->key, CString(L"E&xit"));
  }
}

TEST_F(CwMenuResMapTest, ItemsAreWiderThanTheirTextsByTheIconColumnShareAndSeparatorsOneBySix) {
  for (const float scale : {1.0f, 1.25f, 2.0f}) {
    SCOPED_TRACE(scale);
    CwMenuResMap map(CwMenuResMap::kReaderSection, scale, scale, system_);
    map.getRes(32807)->key = L"Fit one full page";
    const int text = textWidth(map, L"Fit one full page");
    ASSERT_GT(text, 0);
    const MEASUREITEMSTRUCT popup = measure(map, 32807, FALSE);
    const MEASUREITEMSTRUCT bar = measure(map, 32807, TRUE);
    EXPECT_EQ(static_cast<int>(popup.itemWidth), text + 2 * map.iconWidth());
    EXPECT_EQ(static_cast<int>(bar.itemWidth), text + map.iconWidth() / 2);
    EXPECT_EQ(static_cast<int>(popup.itemHeight), map.itemHeight());
    EXPECT_EQ(static_cast<int>(bar.itemHeight), map.itemHeight());
    for (const BOOL menuBar : {FALSE, TRUE}) {
      const MEASUREITEMSTRUCT separator = measure(map, 0, menuBar);
      EXPECT_EQ(separator.itemWidth, 1u);
      EXPECT_EQ(separator.itemHeight, 6u);
    }
  }
  // At scale 1 with these system values: 56 pixels more than the text.
  CwMenuResMap map(CwMenuResMap::kReaderSection, 1.0f, 1.0f, system_);
  map.getRes(ID_EXIT)->key = L"E&xit";
  EXPECT_EQ(static_cast<int>(measure(map, ID_EXIT, FALSE).itemWidth), textWidth(map, L"Exit") + 56);
}

TEST_F(CwMenuResMapTest, TheLanguageTextOfTheMapsSectionIsMeasuredWithoutAmpersands) {
  CwMenuResMap tray(CwMenuResMap::kTraySection, 1.0f, 1.0f, system_);
  CwMenuResMap reader(CwMenuResMap::kReaderSection, 1.0f, 1.0f, system_);
  const struct {
    const wchar_t* key;
    CwMenuResMap* map;
    const wchar_t* shown;
  } kCases[] = {
      {L"E&xit", &tray, L"Exit the whiteboard"},  // the tray section's text
      {L"E&xit", &reader, L"Exit"},               // the reader section lacks it: the key
      {L"Fit width of the page", &reader, L"Fit the page's width"},
      {L"&Print && Export", &reader, L"Print  Export"},  // "&&" leaves no ampersand either
  };
  UINT id = 100;
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.map->section().GetString() << " " << c.key);
    c.map->getRes(++id)->key = c.key;
    EXPECT_EQ(static_cast<int>(measure(*c.map, id, FALSE).itemWidth), textWidth(*c.map, c.shown) + 56);
  }
}

TEST_F(CwMenuResMapTest, TextsAreDrawnWithoutAmpersandsAndALiteralCaptionInPlaceOfTheLanguageText) {
  CwMenuResMap map(CwMenuResMap::kTraySection, 1.0f, 1.0f, system_);
  const struct {
    const char* what;
    const wchar_t* key;
    const wchar_t* text;
    const wchar_t* sameAsKey;  // an item keyed so draws the same
  } kCases[] = {
      {"a mnemonic", L"E&xit", L"", L"Exit the whiteboard"},
      {"a doubled ampersand", L"&Print && Export", L"", L"Print  Export"},
      {"a literal caption", L"E&xit", L"&Close Quick Launcher", L"Close Quick Launcher"},
  };
  UINT id = 200;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    CwMenuRes* item = map.getRes(++id);
    item->key = c.key;
    item->text = c.text;
    map.getRes(id + 100)->key = c.sameAsKey;
    for (const BOOL menuBar : {FALSE, TRUE}) {
      CVkBitmap drawn, expected;
      drawAlone(map, drawn, id, 0, menuBar);
      drawAlone(map, expected, id + 100, 0, menuBar);
      EXPECT_TRUE(samePixels(drawn, expected)) << (menuBar ? "menu bar" : "popup");
    }
  }
  // The literal caption is drawn, but the item is as wide as its language text.
  map.getRes(400)->key = L"E&xit";
  EXPECT_EQ(measure(map, 203, FALSE).itemWidth, measure(map, 400, FALSE).itemWidth);
  EXPECT_EQ(static_cast<int>(measure(map, 203, FALSE).itemWidth), textWidth(map, L"Exit the whiteboard") + 56);
}

TEST_F(CwMenuResMapTest, AnUnknownIdIsMeasuredAndDrawnWithAnEmptyRecord) {
  CwMenuResMap map(CwMenuResMap::kTraySection, 1.0f, 1.0f, system_);
  map.getRes(ID_EXIT)->key = L"E&xit";
  ASSERT_EQ(map.GetCount(), 1);
  // Its text is the section's text of "": none, so only the icon column's share.
  const MEASUREITEMSTRUCT item = measure(map, kUnknownId, FALSE);
  EXPECT_EQ(item.itemWidth, 56u);
  EXPECT_EQ(item.itemHeight, 28u);
  EXPECT_EQ(map.GetCount(), 2);
  // Drawn with no text and no icon, as an item of an empty key.
  CVkBitmap unknown, empty;
  drawAlone(map, unknown, kUnknownId + 1, 0, FALSE);
  EXPECT_EQ(map.GetCount(), 3);
  map.getRes(kUnknownId + 2)->key = L"";
  drawAlone(map, empty, kUnknownId + 2, 0, FALSE);
  EXPECT_TRUE(samePixels(unknown, empty));
  for (const UINT id : {kUnknownId, kUnknownId + 1}) {
    const CwMenuRes* record = map.getRes(id);
    EXPECT_TRUE(record->key.IsEmpty());
    EXPECT_TRUE(record->text.IsEmpty());
    EXPECT_FALSE(record->image);
  }
  // Beside it an item with a text does leave ink in the text area.
  CVkBitmap exit;
  drawAlone(map, exit, ID_EXIT, 0, FALSE);
  EXPECT_GT(inkBetween(exit, empty).count, 20);
}

TEST_F(CwMenuResMapTest, PopupItemsHaveAnIconColumnAndMenuBarItemsNone) {
  CwMenuResMap map(CwMenuResMap::kTraySection, 1.0f, 1.0f, system_);
  CVkBitmap popup, bar;
  drawAlone(map, popup, kUnknownId, 0, FALSE);
  drawAlone(map, bar, kUnknownId, 0, TRUE);
  const int mid = (kItem.top + kItem.bottom) / 2;
  // The column's gradient runs from the caption colour at alpha 32 to alpha 128.
  EXPECT_LE(distance(pixel(popup, kItem.left, mid), blend(FixedMenuSystem::kMenu, FixedMenuSystem::kActiveCaption, 32)),
            6);
  EXPECT_LE(
      distance(pixel(popup, kItem.left + 27, mid), blend(FixedMenuSystem::kMenu, FixedMenuSystem::kActiveCaption, 128)),
      8);
  EXPECT_EQ(pixel(popup, kItem.left + 28, mid), FixedMenuSystem::kShadow);
  EXPECT_EQ(pixel(popup, kItem.left + 29, mid), FixedMenuSystem::kLight);
  EXPECT_EQ(pixel(popup, kItem.left + 40, mid), FixedMenuSystem::kMenu);
  EXPECT_EQ(pixel(popup, 0, mid), RGB(0, 0, 0)) << "drawn outside the item";
  for (const int x : {kItem.left, kItem.left + 28, kItem.right - 1})
    EXPECT_EQ(pixel(bar, x, mid), FixedMenuSystem::kMenu);
}

TEST_F(CwMenuResMapTest, ASeparatorIsTheColumnAndATwoToneRuleAQuarterColumnFurtherOn) {
  CwMenuResMap map(CwMenuResMap::kTraySection, 1.0f, 1.0f, system_);
  map.getRes(0)->key = L"never shown";
  CVkBitmap bitmap;
  ASSERT_TRUE(bitmap.create(32, 122, 8));
  draw(map, bitmap, 0, 0, RECT{1, 1, 121, 7}, FALSE);
  const int y = (1 + 7) / 2;  // the rule's first row
  const int x0 = 1 + 28 + 7;  // a quarter of the column past it
  EXPECT_EQ(pixel(bitmap, 1 + 28, 2), FixedMenuSystem::kShadow);
  EXPECT_EQ(pixel(bitmap, 1 + 29, 2), FixedMenuSystem::kLight);
  EXPECT_EQ(pixel(bitmap, x0 - 1, y), FixedMenuSystem::kMenu);
  for (const int x : {x0, x0 + 40, 119}) {
    EXPECT_EQ(pixel(bitmap, x, y), FixedMenuSystem::kShadow) << x;
    EXPECT_EQ(pixel(bitmap, x + 1, y + 1), FixedMenuSystem::kLight) << x;
  }
  // The light line comes last, over the ends of the dark one.
  EXPECT_EQ(pixel(bitmap, x0, y + 1), FixedMenuSystem::kLight);
  EXPECT_EQ(pixel(bitmap, 121, y), FixedMenuSystem::kLight);
  // No text: the rows above and below the rule are the menu's colour.
  for (int x = x0; x < 120; ++x) {
    ASSERT_EQ(pixel(bitmap, x, y - 1), FixedMenuSystem::kMenu) << x;
    ASSERT_EQ(pixel(bitmap, x, y + 2), FixedMenuSystem::kMenu) << x;
  }
}

TEST_F(CwMenuResMapTest, ACheckedItemShowsItsIconOrElseTheCheckMark) {
  CwMenuResMap map(CwMenuResMap::kTraySection, 1.0f, 1.0f, system_);
  ASSERT_TRUE(map.checkImage());
  map.getRes(1)->key = L"Use &Hotkeys";
  map.getRes(2)->key = L"Use &Hotkeys";
  map.getRes(2)->image = loadPngBitmap(IDB_ICON_SQUARE);
  ASSERT_TRUE(map.getRes(2)->image);
  const int mid = (kItem.top + kItem.bottom) / 2;
  const int left = kItem.left;
  // Dark pixels of the check mark in the icon column.
  const auto darkInColumn = [&](const CVkBitmap& bitmap) {
    int dark = 0;
    for (int y = kItem.top; y < kItem.bottom; ++y) {
      for (int x = left; x < left + 28; ++x) dark += luminance(pixel(bitmap, x, y)) < 60;
    }
    return dark;
  };

  CVkBitmap plain, checked, icon, checkedIcon;
  drawAlone(map, plain, 1, 0, FALSE);
  drawAlone(map, checked, 1, ODS_CHECKED, FALSE);
  drawAlone(map, icon, 2, 0, FALSE);
  drawAlone(map, checkedIcon, 2, ODS_CHECKED, FALSE);

  // Without an icon: the opaque square outline and the check mark over the faint square.
  EXPECT_EQ(darkInColumn(plain), 0);
  EXPECT_GT(darkInColumn(checked), 10);
  EXPECT_EQ(pixel(checked, left + 1, mid), FixedMenuSystem::kHighlight);
  EXPECT_EQ(pixel(checked, left + 26, mid), FixedMenuSystem::kHighlight);  // h - 3 further on
  EXPECT_EQ(pixel(checked, left + 3, kItem.top + 1), FixedMenuSystem::kHighlight);
  const COLORREF ground = pixel(plain, left + 3, kItem.top + 3);
  EXPECT_LE(distance(pixel(checked, left + 3, kItem.top + 3), blend(ground, FixedMenuSystem::kHighlight, 32)), 3);
  EXPECT_EQ(pixel(checked, left + 27, mid), pixel(plain, left + 27, mid)) << "the square is h - 3 wide";

  // With an icon: the icon over the faint square, the same outline, no check mark.
  EXPECT_EQ(pixel(icon, left + 14, mid), RGB(240, 140, 20));
  EXPECT_EQ(pixel(checkedIcon, left + 14, mid), RGB(240, 140, 20));
  EXPECT_EQ(pixel(checkedIcon, left + 1, mid), FixedMenuSystem::kHighlight);
  EXPECT_EQ(pixel(icon, left + 1, mid), RGB(90, 40, 0)) << "unchecked: the icon's own frame";
  EXPECT_EQ(darkInColumn(checkedIcon), 0);

  // Only the icon column differs.
  EXPECT_LE(inkBetween(checked, checkedIcon).bounds.right, left + 28);
}

TEST_F(CwMenuResMapTest, ADisabledPopupTextIsHalfTransparentAndADisabledMenuBarTextOpaque) {
  CwMenuResMap map(CwMenuResMap::kTraySection, 1.0f, 1.0f, system_);
  map.getRes(ID_EXIT)->key = L"E&xit";
  for (const UINT extra : {0u, static_cast<UINT>(ODS_SELECTED)}) {
    SCOPED_TRACE(extra ? "highlighted" : "plain");
    CVkBitmap blank, enabled, disabled;
    drawAlone(map, blank, kUnknownId, extra, FALSE);
    drawAlone(map, enabled, ID_EXIT, extra, FALSE);
    drawAlone(map, disabled, ID_EXIT, extra | ODS_DISABLED, FALSE);
    const Ink opaque = inkBetween(enabled, blank);
    const Ink half = inkBetween(disabled, blank);
    ASSERT_GT(opaque.count, 20);
    // The same glyphs in the same place (the faintest edges may vanish), at half the
    // contrast.
    RECT both;
    IntersectRect(&both, &opaque.bounds, &half.bounds);
    EXPECT_TRUE(EqualRect(&both, &half.bounds));
    EXPECT_GT(half.count, opaque.count * 4 / 5);
    EXPECT_LE(distance(opaque.darkest, FixedMenuSystem::kMenuText), 24);
    const double contrast = static_cast<double>(luminance(half.ground) - luminance(half.darkest)) /
                            (luminance(opaque.ground) - luminance(opaque.darkest));
    EXPECT_NEAR(contrast, 0.5, 0.1);
  }
  // The menu bar draws disabled items as it draws the others.
  CVkBitmap enabled, disabled;
  drawAlone(map, enabled, ID_EXIT, 0, TRUE);
  drawAlone(map, disabled, ID_EXIT, ODS_DISABLED, TRUE);
  EXPECT_TRUE(samePixels(enabled, disabled));
}

TEST_F(CwMenuResMapTest, AHighlightedItemIsAVerticalGradientWithAnOutline) {
  CwMenuResMap map(CwMenuResMap::kTraySection, 1.0f, 1.0f, system_);
  for (const BOOL menuBar : {FALSE, TRUE}) {
    for (const UINT state : {static_cast<UINT>(ODS_SELECTED), static_cast<UINT>(ODS_FOCUS)}) {
      SCOPED_TRACE(testing::Message() << (menuBar ? "menu bar " : "popup ") << state);
      CVkBitmap bitmap;
      drawAlone(map, bitmap, kUnknownId, state, menuBar);
      const int x = kItem.right - 20;  // clear of the icon column and of any text
      const int h = kItem.bottom - kItem.top;
      int previous = 256;
      for (int y = kItem.top + 1; y < kItem.bottom - 1; ++y) {
        const int alpha = 32 + 96 * (y - kItem.top) / h;
        const COLORREF c = pixel(bitmap, x, y);
        EXPECT_LE(distance(c, blend(FixedMenuSystem::kMenu, FixedMenuSystem::kHighlight, alpha)), 7) << y;
        EXPECT_LE(GetRValue(c), previous) << "darkens towards the bottom, row " << y;
        previous = GetRValue(c);
      }
      // The outline at alpha 128 along every edge of the item.
      const COLORREF top = blend(pixel(bitmap, x, kItem.top + 1), FixedMenuSystem::kHighlight, 128);
      EXPECT_LE(distance(pixel(bitmap, x, kItem.top), top), 8);
      const int mid = (kItem.top + kItem.bottom) / 2;
      const COLORREF inner = pixel(bitmap, kItem.right - 2, mid);
      EXPECT_LE(distance(pixel(bitmap, kItem.right - 1, mid), blend(inner, FixedMenuSystem::kHighlight, 128)), 8);
      EXPECT_EQ(pixel(bitmap, kItem.right, mid), RGB(0, 0, 0)) << "drawn outside the item";
      EXPECT_GT(GetRValue(pixel(bitmap, x, kItem.bottom - 2)) - GetRValue(pixel(bitmap, x, kItem.bottom - 1)), 20)
          << "the bottom edge";
    }
  }
}

TEST_F(CwMenuResMapTest, ACheckedMenuBarItemIsGreenWithAFrameOnePixelToTheLeft) {
  CwMenuResMap map(CwMenuResMap::kTraySection, 1.0f, 1.0f, system_);
  CVkBitmap bitmap;
  drawAlone(map, bitmap, kUnknownId, ODS_CHECKED, TRUE);
  const int mid = (kItem.top + kItem.bottom) / 2;
  EXPECT_EQ(pixel(bitmap, kItem.left + 10, mid), RGB(0x50, 0xC0, 0x80));
  // The frame: (left - 1, top, w, h), so its bottom edge lies below the item.
  EXPECT_EQ(pixel(bitmap, kItem.left - 1, mid), FixedMenuSystem::kWindowFrame);
  EXPECT_EQ(pixel(bitmap, kItem.right - 1, mid), FixedMenuSystem::kWindowFrame);
  EXPECT_EQ(pixel(bitmap, kItem.left + 10, kItem.top), FixedMenuSystem::kWindowFrame);
  EXPECT_EQ(pixel(bitmap, kItem.left + 10, kItem.bottom), FixedMenuSystem::kWindowFrame);
  EXPECT_EQ(pixel(bitmap, kItem.left + 10, kItem.bottom - 1), RGB(0x50, 0xC0, 0x80));
}

TEST_F(CwMenuResMapTest, TheOwnersWalkMakesEveryItemOwnerDrawnWithItsRecord) {
  CwMenuResMap map(CwMenuResMap::kTraySection, 1.0f, 1.0f, system_);
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(IDR_TRAY, GetModuleHandleW(nullptr)));
  HMENU tray = menu.GetSubMenu(0);
  std::vector<UINT> asked;
  const auto icons = [&](UINT id, const CString& text) -> std::unique_ptr<Gdiplus::Bitmap> {
    asked.push_back(id);
    if (id == ID_SETTINGS) return loadPngBitmap(IDB_ICON_SQUARE);
    if (id == ID_ANNOTATION && text == L"Go &Annotation-mode") return loadPngBitmap(IDB_ICON_DISC);
    return nullptr;
  };
  ASSERT_TRUE(map.prepareMenu(tray, icons));

  std::vector<HMENU> menus = {tray};
  int items = 0;
  for (size_t m = 0; m < menus.size(); ++m) {
    for (int i = 0; i < GetMenuItemCount(menus[m]); ++i) {
      MENUITEMINFOW info = {sizeof info};
      info.fMask = MIIM_FTYPE | MIIM_DATA | MIIM_SUBMENU;
      ASSERT_TRUE(GetMenuItemInfoW(menus[m], static_cast<UINT>(i), TRUE, &info));
      EXPECT_TRUE(info.fType & MFT_OWNERDRAW) << m << ":" << i;
      EXPECT_EQ(info.dwItemData, reinterpret_cast<ULONG_PTR>(&map));
      if (info.hSubMenu) menus.push_back(info.hSubMenu);
      ++items;
    }
  }
  EXPECT_EQ(items, 10);
  EXPECT_EQ(map.getRes(ID_SETTINGS)->key, CString(L"&Settings ..."));
  EXPECT_EQ(map.getRes(ID_PRINT)->key, CString(L"&Print && Export"));
  EXPECT_EQ(map.getRes(ID_CROP)->key, CString(L"Go &Crop-mode"));
  EXPECT_TRUE(map.getRes(ID_SETTINGS)->image);
  EXPECT_TRUE(map.getRes(ID_ANNOTATION)->image);
  EXPECT_FALSE(map.getRes(ID_EXIT)->image);
  EXPECT_TRUE(map.getRes(0)->key.IsEmpty()) << "separators get no key";
  // Every command item was offered an icon, the last first.
  EXPECT_EQ(asked.front(), static_cast<UINT>(ID_EXIT));
  for (const UINT id : {ID_SHOW_LAUNCHER, ID_USE_HOTKEYS, ID_SETTINGS, ID_ANNOTATION, ID_CROP, ID_PRINT}) {
    EXPECT_NE(std::find(asked.begin(), asked.end(), id), asked.end()) << id;
  }
  // A walk of a rebuilt menu changes the icon it is given and keeps the one it is not.
  Gdiplus::Bitmap* settings = map.getRes(ID_SETTINGS)->image.get();
  CMenu again;
  ASSERT_TRUE(again.LoadMenu(IDR_TRAY, GetModuleHandleW(nullptr)));
  ASSERT_TRUE(map.prepareMenu(again.GetSubMenu(0), [](UINT id, const CString&) -> std::unique_ptr<Gdiplus::Bitmap> {
    return id == ID_EXIT ? loadPngBitmap(IDB_ICON_DISC) : nullptr;
  }));
  EXPECT_EQ(map.getRes(ID_SETTINGS)->image.get(), settings);
  EXPECT_TRUE(map.getRes(ID_EXIT)->image);

  // Item texts are read up to 80 characters.
  CMenu longText;
  ASSERT_TRUE(longText.CreatePopupMenu());
  const std::wstring text(100, L'w');
  ASSERT_TRUE(longText.AppendMenu(MF_STRING, 77, text.c_str()));
  ASSERT_TRUE(map.prepareMenu(longText));
  EXPECT_EQ(map.getRes(77)->key, CString(text.substr(0, 80).c_str()));
}

TEST_F(CwMenuResMapTest, MenuItemsFindTheirMapAndOtherControlsNone) {
  CwMenuResMap map(CwMenuResMap::kTraySection, 1.0f, 1.0f, system_);
  DRAWITEMSTRUCT draw = {};
  draw.CtlType = ODT_MENU;
  draw.itemData = reinterpret_cast<ULONG_PTR>(&map);
  EXPECT_EQ(CwMenuResMap::fromItem(&draw), &map);
  draw.CtlType = ODT_BUTTON;
  EXPECT_EQ(CwMenuResMap::fromItem(&draw), nullptr);
  MEASUREITEMSTRUCT size = {};
  size.CtlType = ODT_MENU;
  EXPECT_EQ(CwMenuResMap::fromItem(&size), nullptr) << "no item data";
  size.itemData = reinterpret_cast<ULONG_PTR>(&map);
  EXPECT_EQ(CwMenuResMap::fromItem(&size), &map);
  size.CtlType = ODT_COMBOBOX;
  EXPECT_EQ(CwMenuResMap::fromItem(&size), nullptr);
}

// Every state on one sheet, for a person to look at: popup items on the left, menu-bar
// items on the right, at scale 1 and 1.5.
TEST_F(CwMenuResMapTest, EveryStateIsDrawnOntoASheetSavedAsPng) {
  CVkBitmap sheet;
  ASSERT_TRUE(sheet.create(32, 600, 370));
  {
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RECT all = {0, 0, 600, 370};
    FillRect(sheet.dc(), &all, white);
  }
  for (const float scale : {1.0f, 1.5f}) {
    CwMenuResMap map(CwMenuResMap::kTraySection, scale, scale, system_);
    map.getRes(ID_SHOW_LAUNCHER)->key = L"Show QuickLauncher";
    map.getRes(ID_USE_HOTKEYS)->key = L"Use &Hotkeys";
    map.getRes(ID_SETTINGS)->key = L"&Settings ...";
    map.getRes(ID_SETTINGS)->image = loadPngBitmap(IDB_ICON_SQUARE);
    map.getRes(ID_ANNOTATION)->key = L"Go &Annotation-mode";
    map.getRes(ID_ANNOTATION)->image = loadPngBitmap(IDB_ICON_DISC);
    map.getRes(ID_PRINT)->key = L"&Print && Export";
    map.getRes(ID_EXIT)->key = L"E&xit";
    map.getRes(ID_EXIT)->text = L"&Close Quick Launcher";
    const struct {
      UINT id;
      UINT state;
    } kPopup[] = {{ID_SHOW_LAUNCHER, 0},
                  {ID_USE_HOTKEYS, ODS_CHECKED},
                  {0, 0},
                  {ID_SETTINGS, ODS_SELECTED},
                  {ID_ANNOTATION, ODS_CHECKED},
                  {ID_ANNOTATION, ODS_CHECKED | ODS_SELECTED},
                  {ID_PRINT, ODS_DISABLED | ODS_GRAYED},
                  {ID_EXIT, 0}};
    const int x = scale == 1.0f ? 10 : 250;
    const int width = static_cast<int>(220 * scale);
    int y = 10;
    for (const auto& item : kPopup) {
      const int height = item.id ? map.itemHeight() : 6;
      draw(map, sheet, item.id, item.state, RECT{x, y, x + width, y + height}, FALSE);
      y += height;
    }
    if (scale != 1.0f) continue;
    // A menu bar of four items: plain, hot, checked, disabled.
    const UINT kBar[] = {0, ODS_FOCUS, ODS_CHECKED, ODS_DISABLED};
    const UINT kBarIds[] = {ID_SHOW_LAUNCHER, ID_SETTINGS, ID_USE_HOTKEYS, ID_PRINT};
    int left = 10;
    for (int i = 0; i < 4; ++i) {
      const MEASUREITEMSTRUCT size = measure(map, kBarIds[i], TRUE);
      draw(map, sheet, kBarIds[i], kBar[i], RECT{left, 330, left + static_cast<int>(size.itemWidth), 358}, TRUE);
      left += static_cast<int>(size.itemWidth);
    }
  }
  EXPECT_TRUE(testsupport::looksLikeReference(sheet.bitmap(), "menu_items.png"));
}

}  // namespace
}  // namespace platform_windows
