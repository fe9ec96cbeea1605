// A real popup menu under Wine: the tray menu of the test resources, prepared by the
// owner's walk, opened on a window with a submenu opened by keystrokes, its items
// measured and drawn through WM_MEASUREITEM and WM_DRAWITEM, read back from the screen
// and saved as "menu_popup.png" in the working folder. The system's own metrics and
// colours apply; text widths are Wine's, so only relations are checked.
#include "platform_windows/gui/CwMenuResMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include "classlib/wnd/CMenu.h"
#include "classlib/wnd/CWnd.h"
#include "platform_windows/base/ScopedHandle.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/gdi/LoadPngBitmap.h"
#include "platform_windows/gdi/ScreenPictureTestSupport.h"
#include "platform_windows/gui/MenuTestSupport.h"
#include "platform_windows/text/LanguageText.h"
#include "testdata/menu_test_ids.h"

namespace platform_windows {
namespace {

using testsupport::luminance;
using testsupport::pixel;

constexpr UINT_PTR kStepTimer = 1;
constexpr UINT kStepMs = 250;

// The owner's window and the menu open at the display's top right, where no other test
// shows a window or reads the screen (the canvas sheet is at the top left, the control
// sheet at the lower right, the other tests' windows at the lower left).
const CRect kOwnerArea(660, 12, 700, 40);
const CPoint kMenuAt(702, 14);

BOOL CALLBACK addMenuWindow(HWND window, LPARAM found) {
  wchar_t name[16] = L"";
  GetClassNameW(window, name, 16);
  if (wcscmp(name, L"#32768") == 0 && IsWindowVisible(window))
    reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
  return TRUE;
}

// The visible popup-menu windows of a thread.
std::vector<HWND> menuWindows(DWORD thread) {
  std::vector<HWND> found;
  EnumThreadWindows(thread, &addMenuWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

class TrayOwner : public CWnd {
 public:
  struct Drawn {
    UINT id;
    UINT state;
    CRect onScreen;  // the item's rectangle in screen coordinates
  };
  std::map<UINT, CSize> measured;
  std::vector<Drawn> drawn;
  std::vector<Drawn> drawnAtShot;  // what had been drawn when the screen was read
  CVkBitmap shot;                  // the menus as the screen shows them
  CRect shotArea;                  // where on the screen
  int step = 0;

 protected:
  void OnMeasureItem(int id, LPMEASUREITEMSTRUCT item) {
    CwMenuResMap* map = CwMenuResMap::fromItem(item);
    if (!map) return CWnd::OnMeasureItem(id, item);
    map->measureItem(item, this, FALSE);
    measured[item->itemID] = CSize(static_cast<int>(item->itemWidth), static_cast<int>(item->itemHeight));
  }
  void OnDrawItem(int id, LPDRAWITEMSTRUCT item) {
    CwMenuResMap* map = CwMenuResMap::fromItem(item);
    if (!map) return CWnd::OnDrawItem(id, item);
    map->drawItem(item, FALSE);
    CRect onScreen(item->rcItem);
    MapWindowPoints(WindowFromDC(item->hDC), nullptr, reinterpret_cast<POINT*>(&onScreen), 2);
    drawn.push_back({item->itemID, item->itemState, onScreen});
  }
  // Step 1: select "Mode" (the fourth item that is no separator) and open its submenu;
  // step 3: read both menus back from the screen and close the menu.
  void OnTimer(UINT_PTR id) {
    if (id != kStepTimer) return CWnd::OnTimer(id);
    ++step;
    const std::vector<HWND> menus = menuWindows(GetCurrentThreadId());
    if (step == 1 && !menus.empty()) {
      for (const WPARAM key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT})
        ::PostMessageW(menus.front(), WM_KEYDOWN, key, 1);
    } else if (step >= 3) {
      KillTimer(kStepTimer);
      shotArea.SetRectEmpty();
      for (HWND menu : menus) {
        RECT area;
        ::GetWindowRect(menu, &area);
        ::UnionRect(&shotArea, &shotArea, &area);
      }
      if (!shotArea.IsRectEmpty() && shot.create(32, shotArea.Width(), shotArea.Height())) {
        HDC screen = GetDC(nullptr);
        BitBlt(shot.dc(), 0, 0, shotArea.Width(), shotArea.Height(), screen, shotArea.left, shotArea.top, SRCCOPY);
        ReleaseDC(nullptr, screen);
        GdiFlush();
      }
      drawnAtShot = drawn;
      EndMenu();
    }
  }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TrayOwner, CWnd)
ON_WM_MEASUREITEM()
ON_WM_DRAWITEM()
ON_WM_TIMER()
END_MESSAGE_MAP()

// Closes the menus of a thread that stays in its menu loop too long: Escape to every menu
// window, then a cancel to the owner.
class MenuWatchdog {
 public:
  MenuWatchdog(DWORD thread, HWND owner, DWORD limitMs)
      : done_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), watcher_([this, thread, owner, limitMs] {
          if (WaitForSingleObject(done_.get(), limitMs) == WAIT_OBJECT_0) return;
          fired_ = true;
          for (HWND menu : menuWindows(thread)) PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 1);
          PostMessageW(owner, WM_CANCELMODE, 0, 0);
        }) {}
  ~MenuWatchdog() {
    SetEvent(done_.get());
    watcher_.join();
  }
  bool fired() const { return fired_; }

 private:
  ScopedHandle done_;
  std::atomic<bool> fired_{false};
  std::thread watcher_;
};

const TrayOwner::Drawn* lastDrawn(const std::vector<TrayOwner::Drawn>& drawn, UINT id) {
  for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
    if (it->id == id) return &*it;
  }
  return nullptr;
}

TEST(CwMenuResMapPopup, ARealPopupMenuIsMeasuredAndDrawnThroughTheMapAndSavedAsPng) {
  GdiplusSession session;
  ASSERT_TRUE(session.ok());
  ASSERT_TRUE(LoadLanguage(L"EN_US"));  // the test program's own pack

  TrayOwner owner;
  ASSERT_TRUE(owner.CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, nullptr, L"Tray owner", WS_POPUP | WS_VISIBLE,
                             kOwnerArea, nullptr, 0))
      << "no window: is DISPLAY set?";
  owner.SetForegroundWindow();

  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(IDR_TRAY, GetModuleHandleW(nullptr)));
  CMenu tray(menu.GetSubMenu(0));
  CwMenuResMap map(1.0f, 1.0f);
  ASSERT_TRUE(map.checkImage());
  ASSERT_TRUE(map.prepareMenu(tray, [](UINT id, const CString&) -> std::unique_ptr<Gdiplus::Bitmap> {
    if (id == ID_SETTINGS) return loadPngBitmap(IDB_ICON_SQUARE);
    if (id == ID_ANNOTATION) return loadPngBitmap(IDB_ICON_DISC);
    return nullptr;
  }));
  // "&Mode" opens a submenu: its id is whatever the system gave the item.
  MENUITEMINFOW mode = {sizeof mode};
  mode.fMask = MIIM_ID;
  ASSERT_TRUE(GetMenuItemInfoW(tray, 4, TRUE, &mode));
  const UINT modeId = mode.wID;

  owner.SetTimer(kStepTimer, kStepMs);
  BOOL chosen;
  {
    MenuWatchdog watchdog(GetCurrentThreadId(), owner.GetSafeHwnd(), 15000);
    chosen = tray.TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, kMenuAt.x, kMenuAt.y, &owner);
    ASSERT_FALSE(watchdog.fired()) << "the menu did not close by itself";
  }
  owner.KillTimer(kStepTimer);
  EXPECT_EQ(chosen, 0) << "closed without a choice";

  // Every item of both menus went through the map.
  const std::vector<UINT> top = {ID_SHOW_LAUNCHER, ID_USE_HOTKEYS, 0, ID_SETTINGS, modeId, ID_PRINT, ID_EXIT};
  const std::vector<UINT> sub = {ID_ANNOTATION, ID_CROP};
  for (const std::vector<UINT>* ids : {&top, &sub}) {
    for (const UINT id : *ids) {
      EXPECT_EQ(owner.measured.count(id), 1u) << "not measured: " << id;
      EXPECT_TRUE(lastDrawn(owner.drawn, id)) << "not drawn: " << id;
    }
  }
  ASSERT_FALSE(owner.drawn.empty());
  const int widest =
      std::max({owner.measured[ID_SHOW_LAUNCHER].cx, owner.measured[ID_EXIT].cx, owner.measured[ID_PRINT].cx});
  for (const TrayOwner::Drawn& item : owner.drawn) {
    SCOPED_TRACE(item.id);
    EXPECT_EQ(item.onScreen.Height(), owner.measured[item.id].cy);
    const bool inSubmenu = item.id == ID_ANNOTATION || item.id == ID_CROP;
    EXPECT_GE(item.onScreen.Width(), inSubmenu ? owner.measured[ID_ANNOTATION].cx : widest);
  }
  EXPECT_EQ(owner.measured[0], CSize(1, 6));
  EXPECT_EQ(owner.measured[ID_EXIT].cy, map.itemHeight());
  // The tray section's texts: "E&xit the whiteboard" is longer than "&Settings ...".
  EXPECT_GT(owner.measured[ID_EXIT].cx, owner.measured[ID_SETTINGS].cx);

  // The screen shows what the map drew, in the states the menu handed over when it was
  // read: checked, disabled, and the keyboard's selection.
  ASSERT_FALSE(owner.shotArea.IsRectEmpty()) << "no menu on the screen";
  const std::vector<TrayOwner::Drawn>& shown = owner.drawnAtShot;
  for (const UINT id : std::vector<UINT>{ID_SHOW_LAUNCHER, ID_USE_HOTKEYS, ID_SETTINGS, modeId, ID_PRINT, ID_EXIT,
                                         ID_ANNOTATION, ID_CROP}) {
    ASSERT_TRUE(lastDrawn(shown, id)) << "not drawn before the screen was read: " << id;
  }
  EXPECT_TRUE(lastDrawn(shown, ID_USE_HOTKEYS)->state & ODS_CHECKED);
  EXPECT_TRUE(lastDrawn(shown, ID_ANNOTATION)->state & ODS_CHECKED);
  EXPECT_TRUE(lastDrawn(shown, ID_PRINT)->state & ODS_DISABLED);
  EXPECT_TRUE(lastDrawn(shown, ID_CROP)->state & ODS_DISABLED);
  EXPECT_TRUE(lastDrawn(shown, modeId)->state & ODS_SELECTED);
  EXPECT_TRUE(lastDrawn(shown, ID_ANNOTATION)->state & ODS_SELECTED);

  ASSERT_TRUE(owner.shot.bits());
  EXPECT_TRUE(testsupport::looksLikeReference(owner.shot.bitmap(), "menu_popup.png"));
  const auto screen = [&](int x, int y) { return pixel(owner.shot, x - owner.shotArea.left, y - owner.shotArea.top); };
  const int iconWidth = map.iconWidth();
  {
    // The checked item without an icon: the opaque square outline and the dark mark.
    const CRect r = lastDrawn(shown, ID_USE_HOTKEYS)->onScreen;
    EXPECT_EQ(screen(r.left + 1, r.CenterPoint().y), GetSysColor(COLOR_MENUHILIGHT));
    int dark = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.left + iconWidth; ++x) dark += luminance(screen(x, y)) < 60;
    }
    EXPECT_GT(dark, 10) << "no check mark";
  }
  {
    // The icon of "&Settings ..." in its column.
    const CRect r = lastDrawn(shown, ID_SETTINGS)->onScreen;
    EXPECT_EQ(screen(r.left + iconWidth / 2, r.CenterPoint().y), RGB(240, 140, 20));
  }
  // The disabled item's text is fainter than that of an enabled one.
  const auto darkestText = [&](UINT id) {
    const CRect r = lastDrawn(shown, id)->onScreen;
    int darkest = 255;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left + iconWidth + 2; x < r.right; ++x) darkest = std::min(darkest, luminance(screen(x, y)));
    }
    return darkest;
  };
  EXPECT_GT(darkestText(ID_PRINT) - darkestText(ID_EXIT), 50);
}

}  // namespace
}  // namespace platform_windows
