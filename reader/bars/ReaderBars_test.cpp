// The reader's menu bar and tool bar in the real frame under Wine: the rules of what
// they show, the owner-drawn menu, the menu bar's keyboard and mouse behaviour driven by
// input posted while the real popup loop runs, "Title, Border and Menu", and the tool
// bar's buttons. Pictures of both bars are read back from the screen.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "classlib/MemoryProfileStore.h"
#include "classlib/wnd/CWinApp.h"
#include "classlib/wnd/WndTestSupport.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/gdi/ScreenPictureTestSupport.h"
#include "platform_windows/gui/GuiTestSupport.h"
#include "platform_windows/host/TestHost.h"
#include "platform_windows/text/LanguageText.h"
#include "reader/bars/PageColor.h"
#include "reader/bars/PageText.h"
#include "reader/bars/ToolBarLayout.h"
#include "reader/frame/CReaderFrame.h"

namespace reader {
namespace {

// The rules.

TEST(PageColorTest, InvertsBrightnessOrColourAndKeepsTheTopByte) {
  struct Case {
    uint32_t colour;
    bool invertColour;
    uint32_t expected;
  };
  const Case cases[] = {
      {0x00FFFFFF, false, 0x00000000},                                   // white paper becomes black
      {0x00000000, false, 0x00FFFFFF}, {0x000000FF, false, 0x005555FF},  // blue stays blue, lighter: the channel clamps
      {0x7F808080, false, 0x7F7F7F7F},                                   // middle grey barely moves, the top byte stays
      {0x12345678, true, 0x12CBA987},  {0x00FFFFFF, true, 0x00000000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(invertPageColor(c.colour, c.invertColour), c.expected) << std::hex << c.colour << " " << c.invertColour;
  }
}

TEST(PageTextTest, NumbersOfTheCurrentRowInEveryLayout) {
  struct Case {
    const char* what;
    int layout, page, row, first, count;
    bool rowExists;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {"single page", 1, 4, 4, 1, 10, true, L"5"},
      {"single page numbered from -2", 1, 1, 1, -2, 10, true, L"."},
      {"single page beyond the rows counts as the first", 1, 7, 12, 1, 10, false, L"1"},
      {"two pages from the right, lone first page", 2, -1, 0, 1, 5, true, L"1"},
      {"two pages from the right, pages 2 and 3", 2, 1, 1, 1, 5, true, L"2 , 3"},
      {"two pages, a last lone page", 2, 4, 2, 1, 5, true, L"5"},
      {"two pages numbered from 0, first pair", 2, 0, 0, 0, 5, true, L". , 1"},
      {"two pages numbered from -3, first pair", 2, 0, 0, -3, 6, true, L". , ."},
      {"two pages numbered from 0, lone first page", 2, -1, 0, 0, 5, true, L"."},
      {"half page, left half of page index 3", 0, 3, 6, 1, 5, true, L"4 L"},
      {"half page, right half of page index 3", 0, 3, 7, 1, 5, true, L"4 R"},
      {"half page numbered from 0", 0, 0, 1, 0, 5, true, L". R"},
  };
  for (const Case& c : cases) {
    ReaderViewState view;
    view.hasPageView = true;
    view.layout = c.layout;
    view.page = c.page;
    view.currentRow = c.row;
    view.firstPageNumber = c.first;
    view.pageCount = c.count;
    view.rowExists = c.rowExists;
    EXPECT_EQ(pageText(view), c.expected) << c.what;
  }
  EXPECT_EQ(pageText(ReaderViewState()), L"") << "no page view";
}

TEST(ToolBarLayoutTest, TheCentredGroupSlidesWithTheBarWidth) {
  struct Case {
    int width, cy;
    int fitWidthLeft;  // a + cy + 20
  };
  const Case cases[] = {
      {10 * 40 + 130, 40, 60},                                         // a = 0
      {10 * 40 + 130 + 200, 40, 160},  {10 * 40 + 130 - 100, 40, 10},  // a < 0: under the left buttons
      {10 * 40 + 130 - 101, 40, 10},                                   // the half pixel is dropped towards 0
      {300, 44, (300 - 570) / 2 + 64},
  };
  for (const Case& c : cases) {
    const ToolBarLayout layout = toolBarLayout(c.width, c.cy);
    const int a = c.fitWidthLeft - c.cy - 20;
    EXPECT_EQ(layout.buttons[0].left, c.fitWidthLeft) << c.width;
    // Every button is cy high at the top; the squares are cy wide, the numbers cy + 20.
    for (size_t i = 0; i < layout.buttons.size(); ++i) {
      const RECT& r = layout.buttons[i];
      EXPECT_EQ(r.top, 0);
      EXPECT_EQ(r.bottom, c.cy);
      EXPECT_EQ(r.right - r.left, i >= 10 ? c.cy + 20 : c.cy) << i;
    }
    EXPECT_EQ(layout.buttons[7].left, a + 8 * c.cy + 110) << "fit to height";
    EXPECT_EQ(layout.buttons[8].left, c.cy + 50) << "left annotation";
    EXPECT_EQ(layout.buttons[9].left, c.width - 2 * c.cy - 40) << "right annotation";
    EXPECT_EQ(layout.buttons[10].left, 0);
    EXPECT_EQ(layout.buttons[11].right, c.width);
    // The lines stand in the middle of the gaps between the groups.
    EXPECT_EQ(layout.separatorLines[1], (layout.buttons[1].right + layout.buttons[2].left) / 2);
    EXPECT_EQ(layout.separatorLines[2], (layout.buttons[4].right + layout.buttons[5].left) / 2);
    EXPECT_EQ(layout.separatorLines[3], (layout.buttons[5].right + layout.buttons[6].left) / 2);
    EXPECT_EQ(layout.separatorLines[0], layout.buttons[0].left - 15);
    EXPECT_EQ(layout.separatorLines[4], layout.buttons[7].right + 15);
    EXPECT_EQ(layout.minWidth, 11 * (c.cy + 20) + 150);
  }
}

// The bars in the frame.

class StubSource : public ReaderDocumentSource {
 public:
  std::unique_ptr<ReaderDocument> open(const std::wstring&) override {
    auto document = std::make_unique<ReaderDocument>();
    document->pages = {{595, 842}, {842, 595}, {595, 842}};
    return document;
  }
};

// The visible frame as a system with DWM gives it: 7 pixels inside the window at the
// sides and the bottom.
BOOL testFrameBounds(HWND window, RECT* bounds) {
  GetWindowRect(window, bounds);
  bounds->left += 7;
  bounds->right -= 7;
  bounds->bottom -= 7;
  return TRUE;
}

// The open popup menus of this thread: how many, how many mirrored, where.
struct Popups {
  int all = 0;
  int rtl = 0;
  RECT bounds = {};
};
BOOL CALLBACK collectPopup(HWND hwnd, LPARAM p) {
  wchar_t name[16] = L"";
  GetClassNameW(hwnd, name, 16);
  if (lstrcmpW(name, L"#32768") == 0 && IsWindowVisible(hwnd)) {
    auto* popups = reinterpret_cast<Popups*>(p);
    ++popups->all;
    if (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) ++popups->rtl;
    RECT r;
    GetWindowRect(hwnd, &r);
    if (IsRectEmpty(&popups->bounds)) {
      popups->bounds = r;
    } else {
      UnionRect(&popups->bounds, &popups->bounds, &r);
    }
  }
  return TRUE;
}
Popups popups() {
  Popups found;
  EnumThreadWindows(GetCurrentThreadId(), collectPopup, reinterpret_cast<LPARAM>(&found));
  return found;
}
int openPopups(bool rightToLeft = false) { return rightToLeft ? popups().rtl : popups().all; }

// Runs steps on the UI thread from a timer, also while a popup's own loop runs; after
// each step's time the state is recorded.
struct Seen {
  int hot;
  int depth;
  int popups;
};
class MenuScript {
 public:
  MenuScript(CReaderMenuBar& bar, std::vector<std::function<void()>> steps) : bar_(bar), steps_(std::move(steps)) {
    current = this;
  }
  ~MenuScript() { current = nullptr; }
  std::vector<Seen> run() {
    const UINT_PTR timer = SetTimer(nullptr, 0, 200, &MenuScript::tick);
    ::testsupport::pumpUntil([this] { return done_ && bar_.trackDepth() == 0; }, 30000);
    KillTimer(nullptr, timer);
    return seen_;
  }
  std::function<void()> inspect;  // runs at each record, while the state is as seen

 private:
  static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
    if (current) current->onTick();
  }
  void onTick() {
    if (done_) {
      // Whatever is still open closes.
      if (bar_.trackDepth() > 0) bar_.PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
      return;
    }
    if (next_ > 0) {
      seen_.push_back(Seen{bar_.hotItem(), bar_.trackDepth(), openPopups()});
      if (inspect) inspect();
    }
    if (next_ == steps_.size()) {
      done_ = true;
      return;
    }
    steps_[next_++]();
  }
  static MenuScript* current;
  CReaderMenuBar& bar_;
  std::vector<std::function<void()>> steps_;
  std::vector<Seen> seen_;
  size_t next_ = 0;
  bool done_ = false;
};
MenuScript* MenuScript::current = nullptr;

class ReaderBarsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_windows::LoadLanguage(L"EN_US");
    // The pointer away from the frame and its popups: a popup opening under it would
    // select the item there.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 2, GetSystemMetrics(SM_CYSCREEN) - 2);
    ReaderFrameParts parts;
    parts.host = &host_;
    parts.profile = &profile_;
    parts.documents = &source_;
    frame_ = std::make_unique<CReaderFrame>(parts);
    ASSERT_TRUE(frame_->LoadFrame()) << "no window: is DISPLAY set?";
    frame_->SetWindowPos(nullptr, 60, 60, 1000, 640, SWP_NOZORDER | SWP_NOACTIVATE);
    frame_->ShowWindow(SW_SHOWNORMAL);
    menuBar().setFrameBounds(testFrameBounds);
    ::testsupport::pumpFor(50);
  }
  void TearDown() override {
    frame_.reset();
    MSG quit;
    PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    platform_windows::LoadLanguage(L"EN_US");
  }
  CReaderMenuBar& menuBar() { return frame_->menuBar(); }
  CReaderToolBar& toolBar() { return frame_->toolBar(); }
  void openDocument() {
    ASSERT_EQ(frame_->OpenFile(L"C:\\lessons\\three pages.pdf"), 1);
    ::testsupport::pumpFor(50);
  }
  int barHeight() const {
    CRect r;
    GetWindowRect(frame_->menuBar().GetSafeHwnd(), &r);
    return r.Height();
  }
  std::function<void()> key(UINT vk, LPARAM lParam = 0) {
    return [this, vk, lParam] { menuBar().PostMessage(WM_KEYDOWN, vk, lParam); };
  }
  std::function<void()> moveOver(int item) {
    return [this, item] {
      int x = 0;
      for (int i = 0; i < item; ++i) x += menuBar().itemWidths()[static_cast<size_t>(i)];
      menuBar().PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x + 5, 5));
    };
  }
  void capture(HWND window, const wchar_t* file) {
    CRect r;
    GetWindowRect(window, &r);
    platform_windows::CVkBitmap picture;
    ASSERT_TRUE(platform_windows::testsupport::captureScreen(r, picture));
    EXPECT_TRUE(platform_windows::testsupport::savePng(picture, file));
  }

  CWinApp app_;
  host::TestHost host_;
  MemoryProfileStore store_;
  CProfile profile_{&store_};
  StubSource source_;
  std::unique_ptr<CReaderFrame> frame_;
};

// Every item of the menu, submenus included, is owner-drawn with the bar's records:
// texts as keys, the pictures of the table, the rotation picture for "Rotate view".
TEST_F(ReaderBarsTest, EveryMenuItemIsOwnerDrawnWithItsRecord) {
  platform_windows::CwMenuResMap& map = menuBar().menuRes();
  ASSERT_NE(menuBar().menu(), nullptr);
  ASSERT_EQ(GetMenuItemCount(menuBar().menu()), 5);
  int items = 0;
  const std::function<void(HMENU)> walk = [&](HMENU menu) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      wchar_t text[96] = L"";
      MENUITEMINFOW info = {sizeof info};
      info.fMask = MIIM_FTYPE | MIIM_DATA | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
      info.dwTypeData = text;
      info.cch = 96;
      ASSERT_TRUE(GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info));
      ++items;
      EXPECT_TRUE(info.fType & MFT_OWNERDRAW) << i;
      EXPECT_EQ(info.dwItemData, reinterpret_cast<ULONG_PTR>(&map)) << i;
      if (!(info.fType & MFT_SEPARATOR)) {
        EXPECT_EQ(map.getRes(info.wID)->key, CString(text)) << "item " << i;
      }
      if (info.hSubMenu) walk(info.hSubMenu);
    }
  };
  walk(menuBar().menu());
  EXPECT_EQ(items, 5 + 16 + 18 + 2 + 4 + 1);
  for (UINT id : {32815u, 32831u, 32807u, 32811u, 32876u, 32801u, 32802u, 32805u}) {
    EXPECT_NE(map.getRes(id)->image, nullptr) << id;
  }
  for (UINT id : {32841u, 32843u, 32836u, 57664u}) EXPECT_EQ(map.getRes(id)->image, nullptr) << id << ": drawn";
  HMENU documentView = GetSubMenu(menuBar().menu(), 2);
  MENUITEMINFOW rotate = {sizeof rotate};
  rotate.fMask = MIIM_ID | MIIM_SUBMENU;
  ASSERT_TRUE(GetMenuItemInfoW(documentView, 3, TRUE, &rotate));
  ASSERT_NE(rotate.hSubMenu, nullptr);
  EXPECT_EQ(map.getRes(rotate.wID)->key, CString(L"Rotate view"));
  EXPECT_NE(map.getRes(rotate.wID)->image, nullptr);
}

// The bar's height, "Title, Border and Menu" both ways with the window placed on its
// visible frame and back, and the bar shown while the user works with the menu.
TEST_F(ReaderBarsTest, TitleBorderAndMenuHidesTheBarUntilTheMenuIsUsed) {
  const int height = GetSystemMetrics(SM_CYMENU) + 2 * GetSystemMetrics(SM_CXDLGFRAME);
  EXPECT_EQ(menuBar().CalcFixedLayout(TRUE, TRUE).cy, height);
  EXPECT_EQ(barHeight(), height);
  CRect before;
  frame_->GetWindowRect(&before);

  frame_->SendMessage(WM_COMMAND, CReaderMenuBar::kTitleBorderMenuCommand, 0);
  EXPECT_EQ(menuBar().showFrame(), 0);
  EXPECT_EQ(barHeight(), 0);
  CRect borderless, client;
  frame_->GetWindowRect(&borderless);
  EXPECT_EQ(borderless, CRect(before.left + 7, before.top, before.right - 7, before.bottom - 7));
  frame_->GetClientRect(&client);
  EXPECT_EQ(client.Size(), borderless.Size()) << "no title, no border";

  menuBar().onMenuLoop(TRUE);
  EXPECT_EQ(menuBar().hotItem(), 0) << "\"&File\" hot";
  EXPECT_TRUE(CReaderMenuBar::hookInstalled());
  EXPECT_EQ(barHeight(), height);
  menuBar().onMenuLoop(FALSE);
  EXPECT_EQ(menuBar().hotItem(), -1);
  EXPECT_FALSE(CReaderMenuBar::hookInstalled());
  EXPECT_EQ(barHeight(), 0);

  // The tool bar's button gives the same command; the frame offers it to the menu bar.
  frame_->SendMessage(WM_COMMAND, CReaderMenuBar::kTitleBorderMenuCommand, 0);
  EXPECT_EQ(menuBar().showFrame(), 1);
  CRect after;
  frame_->GetWindowRect(&after);
  EXPECT_EQ(after, before) << "each edge moves out by the invisible border";
  EXPECT_EQ(barHeight(), height);

  // At one and a half times the DPI.
  menuBar().setScale(1.5f);
  EXPECT_EQ(menuBar().CalcFixedLayout(TRUE, TRUE).cy, static_cast<int>(height * 1.5f));
}

// Without title and border, Alt shows the bar with "&File" hot; Right from there opens
// "&Index View"; leaving the menu hides the bar again.
TEST_F(ReaderBarsTest, AltShowsTheHiddenBarWithFileHot) {
  openDocument();
  frame_->SendMessage(WM_COMMAND, CReaderMenuBar::kTitleBorderMenuCommand, 0);
  ASSERT_EQ(barHeight(), 0);
  std::vector<int> heights;
  MenuScript script(menuBar(), {
                                   [this] {
                                     frame_->PostMessage(WM_SYSKEYDOWN, VK_MENU, 0x20380001);
                                     frame_->PostMessage(WM_SYSKEYUP, VK_MENU, static_cast<LPARAM>(0xC0380001));
                                   },
                                   key(VK_RIGHT),
                                   key(VK_ESCAPE),
                                   [] {},
                               });
  script.inspect = [&] { heights.push_back(barHeight()); };
  const std::vector<Seen> seen = script.run();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].hot, 0) << "\"&File\" hot";
  EXPECT_GT(heights[0], 0);
  EXPECT_EQ(seen[1].hot, 1);
  EXPECT_EQ(seen[1].popups, 1);
  EXPECT_EQ(seen[3].hot, -1);
  EXPECT_EQ(heights[3], 0) << "hidden again";
  EXPECT_FALSE(CReaderMenuBar::hookInstalled());
}

// Posted keys while the real popup loop runs: Right and Left move between the popups
// without wrapping; Right on "Rotate view" opens its submenu instead, Left closes it.
TEST_F(ReaderBarsTest, ArrowKeysMoveBetweenOpenPopups) {
  openDocument();
  MenuScript script(menuBar(), {
                                   key(VK_MENU, 1),  // "&Index View" opens
                                   key(VK_LEFT),     // "&File": a command, held in the bar's loop
                                   key(VK_LEFT),     // the first item: nothing
                                   key(VK_RIGHT),    // "&Index View"
                                   key(VK_RIGHT),    // "&Document View"
                                   key(VK_DOWN),
                                   key(VK_DOWN),
                                   key(VK_DOWN),     // "Rotate view"
                                   key(VK_RIGHT),    // its submenu opens
                                   key(VK_LEFT),     // and closes
                                   key(VK_LEFT),     // "&Index View"
                                   key(VK_MENU, 4),  // "&Help" (eaten in the loop)
                                   key(VK_ESCAPE),
                               });
  const std::vector<Seen> seen = script.run();
  struct Expected {
    int hot, depth, popups;
  };
  const Expected expected[] = {{1, 1, 1}, {0, 1, 0}, {0, 1, 0}, {1, 1, 1}, {2, 1, 1}, {2, 1, 1}, {2, 1, 1},
                               {2, 1, 1}, {2, 1, 2}, {2, 1, 1}, {1, 1, 1}, {1, 1, 1}, {-1, 0, 0}};
  ASSERT_EQ(seen.size(), std::size(expected));
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].hot, expected[i].hot) << "step " << i;
    EXPECT_EQ(seen[i].depth, expected[i].depth) << "step " << i;
    EXPECT_EQ(seen[i].popups, expected[i].popups) << "step " << i;
  }
  EXPECT_FALSE(CReaderMenuBar::hookInstalled());
  EXPECT_EQ(CReaderMenuBar::trackedPopup(), nullptr);
}

// Right on the last item does nothing; the mouse slides to another item's popup, and a
// move over the open popup itself changes nothing.
TEST_F(ReaderBarsTest, TheMouseSlidesFromOnePopupToTheNext) {
  openDocument();
  MenuScript script(menuBar(), {
                                   key(VK_MENU, 4),  // "&Help"
                                   key(VK_RIGHT),    // the last item: nothing
                                   moveOver(3),      // "&Window"
                                   moveOver(3),      // the same item again: nothing
                                   moveOver(1),      // "&Index View"
                                   key(VK_ESCAPE),
                               });
  const std::vector<Seen> seen = script.run();
  const int hot[] = {4, 4, 3, 3, 1, -1};
  ASSERT_EQ(seen.size(), std::size(hot));
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].hot, hot[i]) << "step " << i;
    EXPECT_EQ(seen[i].popups, hot[i] >= 0 ? 1 : 0) << "step " << i;
  }
}

// "&File" is a plain command: a click sends it at once; held from the keyboard it waits
// in the bar's own loop for Enter. Hovering the bar without a popup makes items hot and
// leaving it lets them go.
TEST_F(ReaderBarsTest, FileIsACommandAndItemsFollowThePointer) {
  openDocument();
  menuBar().RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ASSERT_GE(menuBar().itemWidths().size(), 5u);
  const int fileX = menuBar().itemWidths()[0] / 2;
  menuBar().PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(fileX, 5));
  ::testsupport::pumpFor(100);
  EXPECT_TRUE(frame_->startPageShown()) << "File shows the start page";

  MenuScript script(menuBar(), {key(VK_MENU, 0), key(VK_RETURN)});
  const std::vector<Seen> seen = script.run();
  ::testsupport::pumpFor(50);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].hot, 0);
  EXPECT_EQ(seen[0].depth, 1) << "held";
  EXPECT_EQ(seen[1].depth, 0);
  EXPECT_FALSE(frame_->startPageShown()) << "Enter gave File again: the document";

  const int windowX = menuBar().itemWidths()[0] + menuBar().itemWidths()[1] + menuBar().itemWidths()[2] + 3;
  menuBar().SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(windowX, 5));
  EXPECT_EQ(menuBar().hotItem(), 3);
  EXPECT_EQ(GetCapture(), menuBar().GetSafeHwnd());
  menuBar().SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(windowX, 500));
  EXPECT_EQ(menuBar().hotItem(), -1);
  EXPECT_NE(GetCapture(), menuBar().GetSafeHwnd());
}

// A DPI change while a popup is open rebuilds the menu once the popup has closed.
TEST_F(ReaderBarsTest, ADpiChangeWaitsForTheOpenPopup) {
  openDocument();
  const int iconWidth = menuBar().menuRes().iconWidth();
  bool rebuiltWhileOpen = true;
  MenuScript script(menuBar(), {key(VK_MENU, 2), [&] { menuBar().setScale(2.0f); }, key(VK_ESCAPE)});
  script.inspect = [&] {
    if (menuBar().trackDepth() > 0 && menuBar().menuRes().iconWidth() == iconWidth) rebuiltWhileOpen = false;
  };
  script.run();
  EXPECT_FALSE(rebuiltWhileOpen);
  EXPECT_FLOAT_EQ(menuBar().scale(), 2.0f);
  EXPECT_GT(menuBar().menuRes().iconWidth(), iconWidth);
  EXPECT_EQ(GetMenuItemCount(menuBar().menu()), 5);
}

// With a right-to-left pack the popups open mirrored.
TEST_F(ReaderBarsTest, PopupsOpenRightToLeftWithAnArabicPack) {
  platform_windows::LoadLanguage(L"AR_AE");
  ASSERT_TRUE(platform_windows::isRightToLeftLanguage());
  int mirrored = -1;
  MenuScript script(menuBar(), {key(VK_MENU, 3), key(VK_ESCAPE)});
  script.inspect = [&] {
    if (mirrored < 0) mirrored = openPopups(true);
  };
  script.run();
  EXPECT_EQ(mirrored, 1);
}

// Without any language pack the items show their keys, which measure as the English
// texts do, and the popups still open.
TEST_F(ReaderBarsTest, WithoutLanguagePacksTheKeysAreShown) {
  menuBar().RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const std::vector<int> english = menuBar().itemWidths();
  platform_windows::setLanguageModule(GetModuleHandleW(L"kernel32.dll"));
  EXPECT_FALSE(platform_windows::LoadLanguage(L"EN_US"));
  EXPECT_EQ(platform_windows::GetText(L"ReaderMenu", L"&Index View"), CString(L"&Index View"));
  menuBar().RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(menuBar().itemWidths(), english);
  MenuScript script(menuBar(), {key(VK_MENU, 1), key(VK_ESCAPE)});
  const std::vector<Seen> seen = script.run();
  platform_windows::setLanguageModule(nullptr);
  platform_windows::LoadLanguage(L"EN_US");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].popups, 1);
}

// Every menu command reaches the frame through the bar while no document is open, and
// none of them leaves the start page or harms the frame.
TEST_F(ReaderBarsTest, MenuCommandsWithoutADocumentDoNoHarm) {
  std::vector<UINT> ids;
  const std::function<void(HMENU)> walk = [&](HMENU menu) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      if (HMENU sub = GetSubMenu(menu, i)) {
        walk(sub);
      } else if (const UINT id = GetMenuItemID(menu, i); id != 0) {
        ids.push_back(id);
      }
    }
  };
  walk(menuBar().menu());
  ASSERT_EQ(ids.size(), 33u);
  for (UINT id : ids) {
    if (id == CReaderMenuBar::kTitleBorderMenuCommand) continue;  // the frame's look, tested above
    // Modal dialogs of the frame, opened and closed in its dialogs' tests.
    if (id == CReaderFrame::kAboutCommand || id == CReaderFrame::kEmphasisCommand) continue;
    menuBar().SendMessage(WM_COMMAND, id, 0);
    ::testsupport::pumpFor(10);
    ASSERT_TRUE(IsWindow(frame_->GetSafeHwnd())) << id;
    EXPECT_TRUE(frame_->startPageShown()) << id;
  }
  EXPECT_EQ(menuBar().trackDepth(), 0);
}

// The tool bar: its buttons where the layout puts them for the bar's size, the page
// numbers and the annotation switches after the page view's state.
TEST_F(ReaderBarsTest, ToolBarButtonsPageNumbersAndAnnotationSwitches) {
  openDocument();
  CRect client;
  toolBar().GetClientRect(&client);
  const int cy = client.Height();
  EXPECT_EQ(cy + 1, static_cast<int>(2 * GetSystemMetrics(SM_CXDLGFRAME) + 2 * GetSystemMetrics(SM_CYMENU)))
      << "one pixel of edge at the top";
  const ToolBarLayout layout = toolBarLayout(client.Width(), cy);
  const auto buttons = toolBar().buttons();
  for (size_t i = 0; i < buttons.size(); ++i) {
    CRect r;
    buttons[i]->GetWindowRect(&r);
    toolBar().ScreenToClient(&r);
    EXPECT_EQ(r, CRect(layout.buttons[i])) << "button " << i;
  }
  EXPECT_EQ(toolBar().minWidth, 11 * (cy + 20) + 150);
  EXPECT_EQ(buttons[6]->GetDlgCtrlID(), 32801);
  EXPECT_EQ(buttons[8]->GetDlgCtrlID(), 32876);
  EXPECT_EQ(buttons[9]->GetDlgCtrlID(), 32876);

  struct Case {
    const char* what;
    int layout, rotation;
    bool annotate;
    const wchar_t* text;
  };
  const Case cases[] = {
      {"single page", 1, 0, true, L"2"},
      {"single page turned", 1, 1, false, L"2"},
      {"two pages", 2, 0, false, L"2 , 3"},
      {"half page", 0, 0, false, L"2 L"},
  };
  for (const Case& c : cases) {
    toolBar().setViewState([&c] {
      ReaderViewState view;
      view.hasPageView = true;
      view.layout = c.layout;
      view.rotation = c.rotation;
      view.page = 1;
      view.currentRow = 2;
      view.pageCount = 3;
      return view;
    });
    toolBar().OnUpdateCmdUI(frame_.get(), TRUE);
    EXPECT_EQ(toolBar().leftAnnote.IsWindowVisible() != FALSE, c.annotate) << c.what;
    EXPECT_EQ(toolBar().rightAnnote.IsWindowVisible() != FALSE, c.annotate) << c.what;
    EXPECT_EQ(toolBar().leftPageCount.GetWindowText(), CString(c.text)) << c.what;
    EXPECT_EQ(toolBar().rightPageCount.GetWindowText(), CString(c.text)) << c.what;
  }
  toolBar().setViewState(nullptr);
  toolBar().OnUpdateCmdUI(frame_.get(), TRUE);
  EXPECT_FALSE(toolBar().leftAnnote.IsWindowVisible()) << "no page view";
  EXPECT_EQ(toolBar().leftPageCount.GetWindowText(), CString());
}

// A press on a button moved off it and released there sends nothing; a click does.
TEST_F(ReaderBarsTest, APressReleasedOffTheButtonSendsNothing) {
  openDocument();
  CReaderToolBar::PageCountButton& button = toolBar().leftPageCount;
  CRect r;
  button.GetClientRect(&r);
  const LPARAM inside = MAKELPARAM(r.Width() / 2, r.Height() / 2);
  const LPARAM outside = MAKELPARAM(r.Width() + 30, r.Height() / 2);
  button.PostMessage(WM_MOUSEMOVE, 0, inside);
  button.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, inside);
  button.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, outside);
  button.PostMessage(WM_LBUTTONUP, 0, outside);
  ::testsupport::pumpFor(100);
  EXPECT_EQ(button.pointerOutside, 1);
  EXPECT_FALSE(frame_->panelShownOn(false)) << "no command";

  button.PostMessage(WM_MOUSEMOVE, 0, inside);
  button.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, inside);
  button.PostMessage(WM_LBUTTONUP, 0, inside);
  ::testsupport::pumpFor(100);
  EXPECT_TRUE(frame_->panelShownOn(false)) << "\"Left panel\" reached the frame";
}

// Pictures read back from the screen: the frame with both bars and a hovered and a
// checked button, and the "&Document View" popup with its icons and drawn values.
TEST_F(ReaderBarsTest, PicturesOfTheBarsAndAPopup) {
  platform_windows::GdiplusSession gdiplus;
  openDocument();
  menuBar().OnUpdateCmdUI(frame_.get(), FALSE);
  toolBar().OnUpdateCmdUI(frame_.get(), FALSE);
  toolBar().singlePageButton.checked = 1;
  toolBar().fitPageButton.pointerOutside = 0;
  frame_->SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  frame_->SetForegroundWindow();
  frame_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE);
  ::testsupport::pumpFor(300);
  capture(frame_->GetSafeHwnd(), L"reader_bars_frame.png");
  capture(toolBar().GetSafeHwnd(), L"reader_tool_bar.png");

  int captured = 0;
  MenuScript script(menuBar(), {key(VK_MENU, 1), [] {}, key(VK_RIGHT), [] {}, key(VK_ESCAPE)});
  script.inspect = [&] {
    if (openPopups() == 0 || menuBar().hotItem() != captured + 1) return;
    ++captured;
    HWND popup = FindWindowW(L"#32768", nullptr);
    CRect bar, menu;
    GetWindowRect(menuBar().GetSafeHwnd(), &bar);
    GetWindowRect(popup, &menu);
    RECT both;
    ::UnionRect(&both, &bar, &menu);
    platform_windows::CVkBitmap picture;
    ASSERT_TRUE(platform_windows::testsupport::captureScreen(both, picture));
    EXPECT_TRUE(platform_windows::testsupport::savePng(
        picture, captured == 1 ? L"reader_menu_index_view.png" : L"reader_menu_document_view.png"));
  };
  script.run();
  EXPECT_EQ(captured, 2);

  // While annotating, the turns show disabled; "Rotate view" shows the view's rotation.
  menuBar().setViewState([] {
    ReaderViewState view;
    view.hasPageView = true;
    view.annotationMode = true;
    view.rotation = 1;
    view.backgroundColour = 0x00FFFFFF;
    view.invertBrightness = true;
    view.emphasisLevel = -3;
    return view;
  });
  bool rotateShown = false;
  MenuScript rotate(menuBar(), {key(VK_MENU, 2), key(VK_DOWN), key(VK_DOWN), key(VK_DOWN), key(VK_RIGHT), [] {},
                                key(VK_ESCAPE), key(VK_ESCAPE)});
  rotate.inspect = [&] {
    if (rotateShown || openPopups() < 2) return;
    rotateShown = true;
    const RECT all = popups().bounds;
    platform_windows::CVkBitmap picture;
    ASSERT_TRUE(platform_windows::testsupport::captureScreen(all, picture));
    EXPECT_TRUE(platform_windows::testsupport::savePng(picture, L"reader_menu_rotate_annotating.png"));
  };
  rotate.run();
  EXPECT_TRUE(rotateShown);
}

}  // namespace
}  // namespace reader
