// Full-screen note pages under Wine on a real note store of files: drawing with the mouse
// through the input queue, what a second reader of the workspace finds, page turns and
// inserts, the document bar's action table, and the faults of closing and of creation.
#include "main/view/CPageEdit.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "main/view/CMainControlBar.h"
#include "main/view/CMainViewGroup.h"
#include "main/view/ViewTestSupport.h"
#include "main/view/barmenu/MainMenuMetrics.h"
#include "main/view/barmenu/MainMenuPopup.h"
#include "os/FileSystem.h"
#include "os/FileSystemTestSupport.h"
#include "platform/TraceTestSupport.h"
#include "platform/archive/ArchiveTestSupport.h"
#include "platform/archive/QuilloraArchive.h"
#include "platform/dataspace/DirectBinaryIO.h"
#include "platform/dataspace/StorageFile.h"
#include "platform/stroke/engine/LineInfo.h"
#include "platform/view/ToolsInfo.h"
#include "platform/document/PageMatrix.h"
#include "classlib/PngHeader.h"
#include "main/view/BackgroundPictureFile.h"
#include "platform/document/PictureTestSupport.h"
#include "platform/document/ZlibPngCodec.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/text/LanguageText.h"

namespace main {
namespace view {
namespace {

using quillora::Ptr;
using quillora::bitmap::wBitmap32;
using quillora::dataspace::DirectBinaryIO;
using quillora::dataspace::StorageFile;
using quillora::document::QuilloraArchive;
using quillora::os::testsupport::TempFolder;
using quillora::view::ToolsInfo;
using testsupport::captureScreen;
using testsupport::FakeMainWnd;
using testsupport::mouseInput;
using testsupport::mouseStroke;
using testsupport::pumpFor;
using testsupport::pumpUntil;
using testsupport::rgbAt;
using testsupport::savePicture;
using testsupport::sendMouse;
using testsupport::ViewThread;

// The board's per-user values over a profile in memory, counting the tool lists the
// store saves (the store's thread calls it).
struct CountingUserInfo : main::ProfileUserInfo {
  using main::ProfileUserInfo::ProfileUserInfo;
  void UserInfo_saveToolsInfo(const quillora::Bytes& blob) override {
    ++toolsSaves;
    main::ProfileUserInfo::UserInfo_saveToolsInfo(blob);
  }
  std::atomic<int> toolsSaves{0};
};
struct CountingUser {
  MemoryProfileStore store;
  CProfile profile{&store};
  CountingUserInfo user{profile};
};

class PageViewTest : public ::testing::Test {
 protected:
  PageViewTest() { main.fileStore = openStore(); }

  void SetUp() override {
    ASSERT_TRUE(thread.created) << "no window: is DISPLAY set?";
    ASSERT_FALSE(temp.path().empty());
  }
  void TearDown() override { close(); }

  Ptr<StorageFile> openStore() {
    return new StorageFile(&user.user, CString(temp / "Quillora3"), 297.0f, 210.0f, 6.4646463f, 0, 0, 0, 0);
  }

  void close() {
    if (main.group) {
      main.group->DestroyWindow();
      pumpUntil([&] { return main.group == nullptr; }, 3000);
    }
  }

  // A full-screen note group whose view shows its page.
  CMainViewGroup* open() {
    auto* group = new CMainViewGroup(&user.user);
    if (!group->create(CViewGroup::kFullScreenNote, 0, 0, width, height, 96, 96)) {
      delete group;
      return nullptr;
    }
    main.group = group;
    if (!pumpUntil([&] { return pageShown(group); })) return nullptr;
    pumpFor(100);
    return group;
  }

  static bool pageShown(CMainViewGroup* group) {
    QuilloraArchive* archive = group->archive();
    return group->pageEdit() && group->pageEdit()->road().dib().bits() && archive && archive->page() &&
           archive->isPageComplete();
  }

  // The object record files of the workspace.
  int objectFiles() {
    std::vector<quillora::os::FolderEntry> entries;
    quillora::os::nativeFileSystem().list(temp / "Quillora3\\doc_edit", entries);
    int n = 0;
    for (const auto& entry : entries) {
      const std::string ascii(entry.name.begin(), entry.name.end());
      n += ascii.size() > 11 && ascii.compare(ascii.size() - 11, 11, ".object.bin") == 0;
    }
    return n;
  }

  static bool click(int x, int y) {
    return sendMouse({mouseInput(x, y, 0), mouseInput(x, y, MOUSEEVENTF_LEFTDOWN), mouseInput(x, y, MOUSEEVENTF_LEFTUP)});
  }

  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  platform_windows::GdiplusSession gdiplus;  // the bar's and the side buttons' pictures
  quillora::document::ZlibPngCodec codec;
  quillora::document::ScopedPngCodec use{&codec};
  ViewThread thread;
  TempFolder temp;
  CountingUser user;
  FakeMainWnd main;
};

TEST_F(PageViewTest, AMouseStrokeBecomesOneObjectFileThatASecondReaderDraws) {
  CMainViewGroup* group = open();
  ASSERT_NE(group, nullptr);
  CPageEdit* view = group->pageEdit();
  ASSERT_NE(group->mainControlBar(), nullptr);
  EXPECT_EQ(view->GetParent(), group->GetSafeHwnd());
  const PagePlaceView place = view->road().pagePlace();
  ASSERT_GT(place.width, 0);
  const int before = objectFiles();

  const int y = place.top + place.height / 2;
  const int x0 = place.left + place.width / 4, x1 = place.left + place.width * 3 / 4;
  ASSERT_TRUE(mouseStroke(x0, y, x1, y));
  ASSERT_TRUE(pumpUntil([&] { return objectFiles() == before + 1; })) << "files: " << objectFiles();
  pumpFor(200);

  platform_windows::CVkBitmap shot;
  const RECT screen = {0, 0, width, height};
  ASSERT_TRUE(captureScreen(screen, shot));
  EXPECT_TRUE(savePicture(shot, "page_view_screen.png"));
  uint32_t darkest = 0xFF;
  for (int dy = -2; dy <= 2; ++dy) darkest = std::min(darkest, rgbAt(shot, place.left + place.width / 2, y + dy) & 0xFF);
  // The default pen's translucent grey shows about 0xA0 on white paper.
  EXPECT_LT(darkest, 0xC0u) << "ink across the middle";
  // The line's ends: its tail, thinning out, reaches the release point, less half the
  // last move.
  for (const int x : {x0 + 2, x1 - 5}) {
    uint32_t end = 0xFF;
    for (int dy = -2; dy <= 2; ++dy) end = std::min(end, rgbAt(shot, x, y + dy) & 0xFF);
    EXPECT_LT(end, 0xFFu) << "ink at x " << x << " of " << x0 << ".." << x1;
  }
  EXPECT_EQ(rgbAt(shot, 2, 2), 0xC0C0C0u) << "the desk";
  EXPECT_EQ(rgbAt(shot, place.left + 10, place.top + 10), 0xFFFFFFu) << "the paper";
  const quillora::Matrix23 matrix = view->road().viewMatrix();
  close();

  // A new store and archive on the same workspace find the stroke and draw it.
  Ptr<StorageFile> again = openStore();
  Ptr<QuilloraArchive> reader = new QuilloraArchive(new DirectBinaryIO(again));
  quillora::document::testsupport::RecordingArchiveListener listener;
  reader->setNotify(&listener);
  ASSERT_TRUE(pumpUntil([&] { return reader->page() && reader->isPageComplete() && reader->page()->count() == 1; }));
  Ptr<wBitmap32> drawn = wBitmap32::create(place.width, place.height);
  drawn->Clear();
  quillora::IRect area(0, 0, place.width, place.height);
  reader->drawPage(area, drawn.get(), matrix, 128);
  int red = 0, last = -1;
  for (int x = 0; x < place.width; ++x) {
    for (int dy = -2; dy <= 2; ++dy) {
      if ((drawn->row(y - place.top + dy)[x] >> 24) > 128) {
        ++red;
        break;
      }
    }
  }
  // Any ink: the line's alpha thins out over its last pixels.
  for (int x = 0; x < place.width; ++x) {
    for (int dy = -2; dy <= 2; ++dy) {
      if ((drawn->row(y - place.top + dy)[x] >> 24) != 0) last = x;
    }
  }
  EXPECT_GT(red, place.width / 4) << "the stroke across the middle";
  EXPECT_GE(last, x1 - place.left - 5) << "the stored stroke's tail";
  reader->setNotify(nullptr);
}

// Closing right after the pen lifts, inside the stroke's release delay, still stores it.
TEST_F(PageViewTest, AStrokeInItsReleaseDelayIsStoredWhenTheGroupCloses) {
  CMainViewGroup* group = open();
  ASSERT_NE(group, nullptr);
  const PagePlaceView place = group->pageEdit()->road().pagePlace();
  const int before = objectFiles();
  const int y = place.top + place.height / 3;
  ASSERT_TRUE(mouseStroke(place.left + 100, y, place.left + 300, y + 40));
  ASSERT_TRUE(pumpUntil([&] { return GetAsyncKeyState(VK_LBUTTON) == 0 && group->pageEdit()->road().liveStroke(); }, 2000));
  pumpFor(30);
  EXPECT_EQ(objectFiles(), before) << "still inside its release delay";
  close();
  EXPECT_TRUE(pumpUntil([&] { return objectFiles() == before + 1; }, 3000));
}

// A stroke still inside its release delay when the page turns or a page is inserted
// stays on the page it was drawn on (it was freed unstored, and that page lost it).
TEST_F(PageViewTest, AStrokeInItsReleaseDelayStaysOnItsPageThroughATurnOrAnInsert) {
  CMainViewGroup* group = open();
  ASSERT_NE(group, nullptr);
  CPageEdit* view = group->pageEdit();
  QuilloraArchive* archive = group->archive();
  auto settled = [&] { return pumpUntil([&] { return pageShown(group) && !view->buttons().slide().turning(); }); };
  struct Case {
    const char* what;
    std::function<void()> act;
    int moves;  // where the drawn page goes: one on when a page comes before it
  };
  const Case kCases[] = {
      {"a page inserted after (F5)", [&] { group->SendMessage(WM_COMMAND, CPageEdit::kAddRightPageCommand, 0); }, 0},
      {"a page inserted before by the left add button",
       [&] {
         const int32_t side = view->buttons().side();
         const POINT left = view->buttons().leftAddButton().boxAt();
         click(left.x + side / 2, left.y + side / 2);
       },
       1},
      {"Page Up", [&] { group->SendMessage(WM_COMMAND, CPageEdit::kPageUpCommand, 0); }, 0},
      {"Page Down", [&] { group->SendMessage(WM_COMMAND, CPageEdit::kPageDownCommand, 0); }, 0},
  };
  const PagePlaceView place = view->road().pagePlace();
  int row = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const int drawnAt = archive->getPageIndex(), pages = view->pageCount();
    const int objects = archive->page()->count();
    const int files = objectFiles();
    const int y = place.top + place.height / 4 + 40 * row++;
    ASSERT_TRUE(mouseStroke(place.left + 100, y, place.left + 400, y + 30));
    ASSERT_TRUE(pumpUntil([&] { return GetAsyncKeyState(VK_LBUTTON) == 0 && view->road().liveStroke(); }, 2000));
    ASSERT_EQ(objectFiles(), files) << "stored before the page moved: the case shows nothing";
    c.act();
    ASSERT_TRUE(pumpUntil([&] { return archive->getPageIndex() != drawnAt || view->pageCount() != pages; }))
        << "the page did not move";
    ASSERT_TRUE(settled());
    EXPECT_EQ(archive->page()->count(), 0) << "the page turned to or inserted";
    view->gotoPage(drawnAt + c.moves);
    ASSERT_TRUE(pumpUntil([&] { return pageShown(group) && archive->getPageIndex() == drawnAt + c.moves; }));
    EXPECT_EQ(archive->page()->count(), objects + 1) << "the stroke left its page";
    EXPECT_EQ(objectFiles(), files + 1);
  }
}

TEST_F(PageViewTest, WithoutAChannelNoDocumentGroupIsMade) {
  main.refuse = true;
  auto* group = new CMainViewGroup(&user.user);
  EXPECT_FALSE(group->create(CViewGroup::kFullScreenNote, 0, 0, width, height, 96, 96));
  EXPECT_EQ(group->GetSafeHwnd(), nullptr);
  EXPECT_FALSE(main.saw("destroyed")) << "the main window never learnt of it";
  delete group;
}

TEST_F(PageViewTest, TurnsAndInsertsMoveThePagePosition) {
  CMainViewGroup* group = open();
  ASSERT_NE(group, nullptr);
  CPageEdit* view = group->pageEdit();
  QuilloraArchive* archive = group->archive();
  auto settled = [&] { return pumpUntil([&] { return pageShown(group) && !view->buttons().slide().turning(); }); };

  // F5's command: a page after the current one.
  group->SendMessage(WM_COMMAND, CPageEdit::kAddRightPageCommand, 0);
  EXPECT_TRUE(view->buttons().slide().turning());
  ASSERT_TRUE(settled());
  // The bar got the tools header; the archive's list stays whole.
  Ptr<quillora::Bytes> tools = archive->getToolRef();
  ASSERT_NE(tools, nullptr);
  quillora::Bytes header = *tools;
  ASSERT_TRUE(quillora::view::ToolsInfo::truncateToHeader(header));
  EXPECT_GT(tools->size(), header.size()) << "the cached tool list was cut";
  EXPECT_EQ(view->pageCount(), 2);
  EXPECT_EQ(archive->getPageIndex(), 1);
  EXPECT_EQ(view->buttons().slide().leaving(), nullptr) << "dropped when the slide ended";

  // Page Up, shown mid-slide.
  group->SendMessage(WM_COMMAND, CPageEdit::kPageUpCommand, 0);
  EXPECT_TRUE(view->buttons().slide().turning());
  Sleep(100);
  view->UpdateWindow();  // one frame at about a fifth of the turn
  platform_windows::CVkBitmap shot;
  ASSERT_TRUE(captureScreen(RECT{0, 0, width, height}, shot));
  EXPECT_TRUE(savePicture(shot, "page_turn.png"));
  ASSERT_TRUE(settled());
  EXPECT_EQ(archive->getPageIndex(), 0);

  struct Case {
    UINT command;
    int index;
  };
  const Case turns[] = {{CPageEdit::kPageUpCommand, 0}, {CPageEdit::kPageDownCommand, 1},
                        {CPageEdit::kPageDownCommand, 1}};
  for (const Case& c : turns) {
    group->SendMessage(WM_COMMAND, c.command, 0);
    ASSERT_TRUE(settled());
    EXPECT_EQ(archive->getPageIndex(), c.index) << c.command;
  }

  // A turn under way ignores another.
  group->SendMessage(WM_COMMAND, CPageEdit::kPageUpCommand, 0);
  group->SendMessage(WM_COMMAND, CPageEdit::kPageDownCommand, 0);
  ASSERT_TRUE(settled());
  EXPECT_EQ(archive->getPageIndex(), 0);

  // The side add buttons by mouse: the right one after the current page, the left one before.
  const int32_t side = view->buttons().side();
  ASSERT_GT(side, 0);
  const POINT right = view->buttons().rightAddButton().boxAt();
  ASSERT_TRUE(click(right.x + side / 2, right.y + side / 2));
  ASSERT_TRUE(pumpUntil([&] { return view->pageCount() == 3; }));
  ASSERT_TRUE(settled());
  EXPECT_EQ(archive->getPageIndex(), 1);
  const POINT left = view->buttons().leftAddButton().boxAt();
  ASSERT_TRUE(click(left.x + side / 2, left.y + side / 2));
  ASSERT_TRUE(pumpUntil([&] { return view->pageCount() == 4; }));
  ASSERT_TRUE(settled());
  EXPECT_EQ(archive->getPageIndex(), 1) << "the new page takes the current place";
  EXPECT_EQ(archive->page()->count(), 0);
}

TEST_F(PageViewTest, TheBarsActionTableReachesTheMainWindow) {
  ASSERT_TRUE(platform_windows::LoadLanguage(L"EN_US"));
  CMainViewGroup* group = open();
  ASSERT_NE(group, nullptr);
  quillora::testsupport::TraceLines trace;
  main.recorderId = 0;
  struct Case {
    int32_t code;
    const char* call;  // null: only a trace
  };
  const Case cases[] = {
      {32, "confirm 32779"}, {24, "recorder start"}, {24, "recorder 7 0"}, {25, "recorder 7 1"},
      {26, "recorder 7 2"},  {40, nullptr},          {77, nullptr},        {5, nullptr},
  };
  for (const Case& c : cases) {
    main.calls.clear();
    group->Main_ControlBar_action(c.code);
    if (c.call) {
      EXPECT_TRUE(main.saw(c.call)) << c.code;
    } else {
      EXPECT_TRUE(main.calls.empty()) << c.code;
    }
  }
  EXPECT_EQ(main.recorderId, 0) << "the stop cleared the screen's recorder";
  // None of these closes the page view.
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, group->GetSafeHwnd(), WM_CLOSE, WM_CLOSE, PM_NOREMOVE));
  int unknown = 0;
  for (const std::string& line : trace.errors()) unknown += line.find("Main_ControlBar_action  Unknown act") != std::string::npos;
  EXPECT_EQ(unknown, 3) << "40 on one page, 77 and 5";

  // 40 on two pages removes the current one and names it.
  group->pageEdit()->SendMessage(WM_COMMAND, CPageEdit::kAddRightPageCommand, 0);
  ASSERT_TRUE(pumpUntil([&] { return group->pageEdit()->pageCount() == 2 && pageShown(group); }));
  main.calls.clear();
  group->Main_ControlBar_action(40);
  EXPECT_EQ(group->pageEdit()->pageCount(), 1);
  std::string seen;
  for (const std::string& call : main.calls) seen += call + "; ";
  EXPECT_TRUE(main.saw("advice 1 The page #2 was deleted.")) << seen;

  // Undo and redo walk the history.
  ASSERT_TRUE(pumpUntil([&] { return pageShown(group); }));
  QuilloraArchive* archive = group->archive();
  const int32_t index = archive->historyIndex();
  ASSERT_GT(index, 0);
  group->Main_ControlBar_action(101);
  ASSERT_TRUE(pumpUntil([&] { return archive->historyIndex() == index - 1 && pageShown(group); }));
  group->Main_ControlBar_action(102);
  ASSERT_TRUE(pumpUntil([&] { return archive->historyIndex() == index && pageShown(group); }));

  // 18 closes the group and asks the main window for the settings window over its place.
  main.calls.clear();
  group->Main_ControlBar_action(18);
  EXPECT_TRUE(main.saw("settings"));
  EXPECT_TRUE(pumpUntil([&] { return main.group == nullptr; }, 3000));
}

TEST_F(PageViewTest, TheCloseActionClosesTheGroup) {
  CMainViewGroup* group = open();
  ASSERT_NE(group, nullptr);
  group->Main_ControlBar_action(12);
  EXPECT_TRUE(pumpUntil([&] { return main.group == nullptr; }, 3000));
}

// The document bar's four history buttons follow the archive through a stroke, its undo
// and its redo: each new version turns them off until its page is complete.
TEST_F(PageViewTest, TheDocumentBarsUndoAndRedoFollowTheHistory) {
  CMainViewGroup* group = open();
  ASSERT_NE(group, nullptr);
  CMainControlBar* bar = group->mainControlBar();
  ASSERT_NE(bar, nullptr);
  QuilloraArchive* archive = group->archive();
  const auto buttons = [&] {
    std::string states;
    for (auto* button : {bar->undoLeftButton(), bar->undoRightButton(), bar->redoLeftButton(), bar->redoRightButton()}) {
      states += button && button->enabled() ? '1' : '0';
    }
    return states;
  };
  const PagePlaceView place = group->pageEdit()->road().pagePlace();
  const int y = place.top + place.height / 2;
  const int before = objectFiles();
  ASSERT_TRUE(mouseStroke(place.left + place.width / 4, y, place.left + place.width * 3 / 4, y));
  ASSERT_TRUE(pumpUntil([&] { return objectFiles() == before + 1 && archive->canUndo(); }));
  pumpFor(200);
  const int32_t index = archive->historyIndex();
  EXPECT_EQ(buttons(), "1100") << "after the stroke";

  struct Step {
    int32_t action;
    int32_t index;
    const char* buttons;
  };
  const Step steps[] = {{101, index - 1, index > 1 ? "1111" : "0011"}, {102, index, "1100"}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.action);
    group->Main_ControlBar_action(step.action);
    ASSERT_TRUE(pumpUntil([&] { return archive->historyIndex() == step.index && pageShown(group); }));
    pumpFor(200);
    EXPECT_EQ(archive->canUndo(), step.buttons[0] == '1');
    EXPECT_EQ(archive->canRedo(), step.buttons[2] == '1');
    EXPECT_EQ(buttons(), step.buttons);
  }
}

// A pen that holds a side button does not swallow another pen's stroke; pressed, moved
// off and released, the button turns nothing.
TEST_F(PageViewTest, ASecondPenDrawsWhileTheFirstHoldsASideButton) {
  CMainViewGroup* group = open();
  ASSERT_NE(group, nullptr);
  CPageEdit* view = group->pageEdit();
  DrawingViewRoad& road = view->road();
  const PagePlaceView place = road.pagePlace();
  const int before = objectFiles();
  const int32_t side = view->buttons().side();
  const POINT add = view->buttons().rightAddButton().boxAt();
  const float bx = static_cast<float>(add.x + side / 2), by = static_cast<float>(add.y + side / 2);
  const float y = static_cast<float>(place.top + place.height / 2);
  uint32_t tick = GetTickCount();

  road.prepareLiveStroke();
  road.penDown(1, bx, by, 1.0f, tick);
  road.prepareLiveStroke();
  ASSERT_TRUE(road.hasLiveStroke());
  road.penDown(2, 200.0f, y, 1.0f, tick);
  for (int i = 1; i <= 10; ++i) road.penMove(2, 200.0f + 40.0f * i, y, 1.0f, tick += 10);
  road.penUp(2, 600.0f, y, 1.0f, tick += 10);
  road.penMove(1, bx - 3.0f * side, by, 1.0f, tick += 10);  // off the button
  road.penUp(1, bx - 3.0f * side, by, 1.0f, tick += 10);

  EXPECT_TRUE(pumpUntil([&] { return objectFiles() == before + 1; }, 5000)) << "the second pen's stroke";
  pumpFor(600);
  EXPECT_EQ(view->pageCount(), 1) << "released off the button: no page added";
  EXPECT_FALSE(view->buttons().slide().turning());
}

// The live ink of each pen shows in the colour its stored ink then has on the page: the
// page view's paper under a translucent live layer must be opaque, or a highlighter's
// yellow shows dark olive until the stroke is stored.
TEST_F(PageViewTest, LiveInkHasTheColourOfTheStoredInk) {
  struct Pen {
    const char* name;
    std::vector<uint8_t> toolId;  // kind, then the release delay (700 ms)
    uint32_t colour;
  };
  const Pen kPens[] = {
      {"normal pen", {0x09, 0x02, 0xBC}, 0xFFD02020u},
      {"highlighter", {0x0C, 0x02, 0xBC}, 0x60FFFF00u},
      {"marker pen", {0x0B, 0x02, 0xBC}, 0xFF2040D0u},
  };
  constexpr int kCount = sizeof kPens / sizeof kPens[0];
  CMainViewGroup* group = open();
  ASSERT_NE(group, nullptr);
  CPageEdit* view = group->pageEdit();
  DrawingViewRoad& road = view->road();
  const PagePlaceView place = road.pagePlace();
  const RECT screen = {0, 0, width, height};
  // Crops around each line's middle, live above stored, side by side per pen.
  constexpr int kCropW = 120, kCropH = 40;
  Ptr<wBitmap32> strip = wBitmap32::create(kCropW * kCount, kCropH * 2);
  ASSERT_TRUE(strip);
  auto crop = [&](const platform_windows::CVkBitmap& shot, int cx, int cy, int column, int row) {
    for (int y = 0; y < kCropH; ++y) {
      for (int x = 0; x < kCropW; ++x) {
        strip->row(row * kCropH + y)[column * kCropW + x] =
            0xFF000000u | rgbAt(shot, cx - kCropW / 2 + x, cy - kCropH / 2 + y);
      }
    }
  };
  auto sameColour = [](uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16}) {
      if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > 6) return false;
    }
    return true;
  };
  for (int i = 0; i < kCount; ++i) {
    const Pen& pen = kPens[i];
    SCOPED_TRACE(pen.name);
    view->setTool(quillora::Bytes(pen.toolId.data(), static_cast<int32_t>(pen.toolId.size())));
    view->setLineInfo(quillora::stroke::SolidLineInfo::toBytes(3.0f, pen.colour));
    const int before = objectFiles();
    const float y = static_cast<float>(place.top + place.height * (i + 1) / (kCount + 1));
    const float x0 = static_cast<float>(place.left + place.width / 4);
    const int cx = place.left + place.width / 2, cy = static_cast<int>(y);
    uint32_t tick = GetTickCount();
    road.prepareLiveStroke();
    road.penDown(1, x0, y, 1.0f, tick);
    for (int k = 1; k <= 20; ++k) road.penMove(1, x0 + static_cast<float>(place.width) * k / 40.0f, y, 1.0f, tick += 10);

    platform_windows::CVkBitmap live;
    ASSERT_TRUE(pumpUntil([&] { return captureScreen(screen, live) && rgbAt(live, cx, cy) != 0xFFFFFFu; }, 3000))
        << "no live ink";
    pumpFor(100);  // the worker's last updates
    ASSERT_TRUE(captureScreen(screen, live));
    ASSERT_NE(road.liveStroke(), nullptr) << "still being drawn";
    const uint32_t liveInk = rgbAt(live, cx, cy);
    crop(live, cx, cy, i, 0);

    road.penUp(1, x0 + static_cast<float>(place.width) / 2.0f, y, 1.0f, tick += 10);
    ASSERT_TRUE(pumpUntil([&] { return objectFiles() == before + 1 && road.liveStroke() == nullptr; }, 5000));
    pumpFor(100);
    platform_windows::CVkBitmap stored;
    ASSERT_TRUE(captureScreen(screen, stored));
    const uint32_t storedInk = rgbAt(stored, cx, cy);
    // The whole screen composed again, as after a page turn.
    road.requestRecompose();
    pumpFor(150);
    platform_windows::CVkBitmap recomposed;
    ASSERT_TRUE(captureScreen(screen, recomposed));
    const uint32_t recomposedInk = rgbAt(recomposed, cx, cy);
    crop(recomposed, cx, cy, i, 1);

    EXPECT_TRUE(sameColour(liveInk, recomposedInk)) << std::hex << "live " << liveInk << ", stored " << recomposedInk;
    EXPECT_TRUE(sameColour(storedInk, recomposedInk)) << std::hex << "just stored " << storedInk << ", stored " << recomposedInk;
  }
  EXPECT_TRUE(quillora::document::testsupport::writePngFile(
      *strip, quillora::document::testsupport::inWorkingFolder("page_live_ink.png")));
}

// The main window's calls: a new note of one page, a close asked of the bar's listener, and
// closeGroup, which reports the open page view and closes before it returns.
// The phone app on note pages: its pen reaches the full-screen bar; a clear page from it
// returns the bar to its header's pen.
TEST_F(PageViewTest, RemotePenAndClearReachTheFullScreenBar) {
  CMainViewGroup* group = open();
  ASSERT_NE(group, nullptr);
  CMainControlBar* bar = group->mainControlBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return bar->toolList().count() > 0; }));
  std::vector<int32_t> reported;
  bar->setRemoteReport([&](int32_t, int32_t kind, int32_t colour, int32_t) {
    reported = {kind, colour};
    return 3;
  });
  bar->selectToolSlot(1);
  EXPECT_EQ(group->setRemotePen(ToolsInfo::kCrayon, 0x00123456, 0), 1);
  EXPECT_EQ(bar->toolList().getItem(0)->kind, ToolsInfo::kCrayon);
  EXPECT_EQ(group->getRemotePen(), 3);
  EXPECT_EQ(reported, (std::vector<int32_t>{ToolsInfo::kCrayon, 0x00123456}));

  bar->selectToolSlot(ModeBarToolSlots::kEraserSlot);
  ASSERT_EQ(bar->activeToolSlot(), ModeBarToolSlots::kEraserSlot);
  group->remoteAction(111);
  EXPECT_GE(bar->activeToolSlot(), 1);
  EXPECT_LE(bar->activeToolSlot(), ModeBarToolSlots::kPenSlots);
}

// The selection popup's codes reach a real select stroke: nothing is taken with a pen,
// select all, the state bits, copy, and a paste twice puts two more copies on the page,
// each at its own place; delete takes the selection away.
TEST_F(PageViewTest, SelectionCodesDriveTheSelectStrokeAndPasteTwice) {
  CMainViewGroup* group = open();
  ASSERT_NE(group, nullptr);
  CPageEdit* view = group->pageEdit();
  const PagePlaceView place = view->road().pagePlace();
  const int y = place.top + place.height / 3;
  ASSERT_TRUE(mouseStroke(place.left + place.width / 4, y, place.left + place.width / 2, y));
  QuilloraArchive* archive = group->archive();
  ASSERT_TRUE(pumpUntil([&] { return archive->page() && archive->page()->count() == 1 && !view->road().liveStroke(); }));
  pumpFor(200);

  EXPECT_EQ(view->doAction(200), 0) << "the pen takes no selection code";
  EXPECT_EQ(view->selectionFlags(), 0);
  const uint8_t selectTool[] = {1};
  view->setTool(quillora::Bytes(selectTool, 1));
  ASSERT_EQ(view->road().toolKind(), DrawingViewRoad::kSelectTool);

  EXPECT_EQ(view->doAction(200), 1);
  // Selected, unprotected, a single selection; no clipboard yet.
  EXPECT_EQ(view->selectionFlags(), 0x1 | 0x8 | 0x10);
  EXPECT_EQ(view->doAction(203), 1);  // copy
  ASSERT_TRUE(pumpUntil([&] { return (view->selectionFlags() & 0x100) != 0; })) << "the clipboard holds the copy";
  for (int paste = 1; paste <= 2; ++paste) {
    EXPECT_EQ(view->doAction(204), 1);
    ASSERT_TRUE(pumpUntil([&] { return archive->page() && archive->page()->count() == 1 + paste; })) << paste;
  }
  // Three objects, each at its own place.
  std::vector<std::pair<float, float>> places;
  for (int i = 0; i < archive->page()->count(); ++i) {
    quillora::RectF box = quillora::RectF::empty();
    ASSERT_NE(archive->page()->objectAt(i), nullptr);
    archive->page()->objectAt(i)->getBounds(-1, box);
    places.emplace_back(box.left, box.top);
  }
  std::sort(places.begin(), places.end());
  EXPECT_EQ(std::unique(places.begin(), places.end()) - places.begin(), 3);

  EXPECT_EQ(view->doAction(200), 1);
  EXPECT_EQ(view->doAction(205), 1);  // delete
  ASSERT_TRUE(pumpUntil([&] { return archive->page() && archive->page()->count() == 0; }));
  EXPECT_EQ(view->selectionFlags() & 0x1F, 0);
}

// A one-colour picture file in the working folder; its name as a wide string.
// Pictures are read from full local paths only.
std::wstring fullPath(const char* name) {
  const std::wstring relative(name, name + std::strlen(name));
  wchar_t full[MAX_PATH] = {};
  const DWORD length = GetFullPathNameW(relative.c_str(), MAX_PATH, full, nullptr);
  return length > 0 && length < MAX_PATH ? std::wstring(full) : std::wstring();
}

std::wstring writePicture(const char* name, int w, int h, uint32_t argb) {
  Ptr<wBitmap32> picture = wBitmap32::create(w, h);
  if (!picture) return std::wstring();
  for (int y = 0; y < h; ++y) std::fill(picture->row(y), picture->row(y) + w, argb);
  if (!quillora::document::testsupport::writePngFile(*picture, name)) return std::wstring();
  return fullPath(name);
}

// A one-colour 32-bit BMP file: the PNG encoder refuses sizes over the picture limits.
std::wstring writeBmp(const char* name, int w, int h) {
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = w;
  info.biHeight = h;
  info.biPlanes = 1;
  info.biBitCount = 32;
  info.biCompression = BI_RGB;
  const DWORD pixels = static_cast<DWORD>(w) * h * 4;
  BITMAPFILEHEADER head{};
  head.bfType = 0x4D42;
  head.bfOffBits = sizeof head + sizeof info;
  head.bfSize = head.bfOffBits + pixels;
  std::FILE* file = std::fopen(name, "wb");
  if (!file) return std::wstring();
  std::vector<uint8_t> body(pixels, 0x80);
  const bool written = std::fwrite(&head, sizeof head, 1, file) == 1 && std::fwrite(&info, sizeof info, 1, file) == 1 &&
                       std::fwrite(body.data(), 1, body.size(), file) == body.size();
  if (std::fclose(file) != 0 || !written) return std::wstring();
  return fullPath(name);
}

// The page box of the only object of the page shown.
quillora::RectF onlyObjectBox(QuilloraArchive* archive) {
  quillora::RectF box = quillora::RectF::empty();
  if (archive->page() && archive->page()->count() == 1) archive->page()->objectAt(0)->getBounds(-1, box);
  return box;
}

// Background pictures: refused when missing, empty or over the picture limits (nothing
// stored); one as wide as the screen shows at its pixel size, any other fits at the top
// centre of a new page after the current one, as a background object (flags 7).
TEST_F(PageViewTest, BackgroundPicturesShowAtPixelSizeOrFitAtTheTopCentre) {
  CMainViewGroup* group = open();
  ASSERT_NE(group, nullptr);
  CPageEdit* view = group->pageEdit();
  QuilloraArchive* archive = group->archive();
  RECT client;
  view->GetClientRect(&client);
  ASSERT_GT(client.right, client.bottom) << "a landscape screen";

  const std::wstring over = writeBmp("background_over.bmp", quillora::kMaxPictureSide + 8, 4);
  const std::wstring within = writeBmp("background_within.bmp", 64, 4);
  ASSERT_FALSE(over.empty());
  ASSERT_FALSE(within.empty());
  // The same file within the limits is read: the refusal is the size's.
  ASSERT_TRUE(readBackgroundPicture(within.c_str()));
  EXPECT_FALSE(readBackgroundPicture(over.c_str()));
  group->setBackgroundImage(L"no_such_picture.png");
  group->setBackgroundImage(over.c_str());
  EXPECT_EQ(view->fitPictureScale(297.0f, 210.0f, 0, 0), 0.0f) << "an empty picture has no scale";
  EXPECT_FALSE(view->addBackgroundPage(nullptr));
  pumpFor(200);
  EXPECT_EQ(view->pageCount(), 1) << "nothing stored for a refused picture";

  const float pageW = archive->page()->width(), pageH = archive->page()->height();
  const float pixel = 1.0f / view->road().viewMatrix().m0;  // page units per screen pixel
  struct Case {
    const char* name;
    int w, h;
    uint32_t colour;
    float scale;
  };
  const Case cases[] = {
      {"background_wide.png", client.right, 60, 0xFF2060C0u, pixel},
      {"background_small.png", 200, 100, 0xFFC04020u, std::min(pageW / 200, pageH / 100)},
  };
  int pages = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring file = writePicture(c.name, c.w, c.h, c.colour);
    ASSERT_FALSE(file.empty());
    group->setBackgroundImage(file.c_str());
    ++pages;
    ASSERT_TRUE(pumpUntil([&] {
      return view->pageCount() == pages && view->pageIndex() == pages - 1 && pageShown(group) &&
             archive->page()->count() == 1;
    })) << "pages " << view->pageCount() << ", at " << view->pageIndex();
    EXPECT_EQ(archive->page()->objectAt(0)->flags(), 7);
    const quillora::RectF box = onlyObjectBox(archive);
    EXPECT_NEAR(box.right - box.left, c.w * c.scale, 0.01f * pageW);
    EXPECT_NEAR(box.bottom - box.top, c.h * c.scale, 0.01f * pageH);
    EXPECT_NEAR(box.top, 0.0f, 0.01f * pageH) << "touching the top";
    EXPECT_NEAR((box.left + box.right) / 2, pageW / 2, 0.01f * pageW) << "centred";
  }
  pumpFor(300);
  platform_windows::CVkBitmap shot;
  ASSERT_TRUE(captureScreen({0, 0, width, height}, shot));
  EXPECT_TRUE(savePicture(shot, "background_page.png"));
  const PagePlaceView place = view->road().pagePlace();
  EXPECT_EQ(rgbAt(shot, place.left + place.width / 2, place.top + 5), 0xC04020u) << "the fitted picture at the top";
}

TEST_F(PageViewTest, NewNoteRequestCloseAndCloseGroup) {
  CMainViewGroup* group = open();
  ASSERT_NE(group, nullptr);
  CPageEdit* view = group->pageEdit();
  group->SendMessage(WM_COMMAND, CPageEdit::kAddRightPageCommand, 0);
  ASSERT_TRUE(pumpUntil([&] { return view->pageCount() == 2 && pageShown(group); }));
  group->newNote();
  ASSERT_TRUE(pumpUntil([&] { return view->pageCount() == 1 && pageShown(group); }));
  EXPECT_EQ(group->archive()->page()->count(), 0);

  group->requestClose();
  EXPECT_NE(main.group, nullptr) << "posted, not at once";
  ASSERT_TRUE(pumpUntil([&] { return main.group == nullptr; }, 3000));

  group = open();
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->closeGroup());
  EXPECT_EQ(main.group, nullptr) << "closed before closeGroup returned";
}

// Each turn or insert by the user, by command or by a click on a side button, writes at
// most one tools record on the real store: the bar's re-selected tool is saved once, and
// nothing comes back round through the store.
TEST_F(PageViewTest, ATurnOrAnInsertWritesAtMostOneToolsRecord) {
  CMainViewGroup* group = open();
  ASSERT_NE(group, nullptr);
  CPageEdit* view = group->pageEdit();
  PageButtons& buttons = view->buttons();
  auto settled = [&] { return pumpUntil([&] { return pageShown(group) && !buttons.slide().turning(); }); };
  pumpFor(500);
  struct Case {
    const char* action;
    UINT command;              // 0: a click on button
    PageButton* button;
    int32_t index;             // the page position after it
  };
  const Case cases[] = {
      {"add a page (F5)", CPageEdit::kAddRightPageCommand, nullptr, 1},
      {"Page Up", CPageEdit::kPageUpCommand, nullptr, 0},
      {"Page Down", CPageEdit::kPageDownCommand, nullptr, 1},
      {"add another", CPageEdit::kAddRightPageCommand, nullptr, 2},
      {"the left edge's previous-page button", 0, &buttons.leftPageButtonL(), 1},
      {"the right edge's next-page button", 0, &buttons.rightPageButtonR(), 2},
  };
  for (const Case& c : cases) {
    const int before = user.user.toolsSaves.load();
    if (c.command) {
      group->SendMessage(WM_COMMAND, c.command, 0);
    } else {
      const POINT box = c.button->boxAt();
      ASSERT_TRUE(click(box.x + buttons.side() / 2, box.y + buttons.side() / 2)) << c.action;
      ASSERT_TRUE(pumpUntil([&] { return group->archive()->getPageIndex() == c.index; })) << c.action;
    }
    ASSERT_TRUE(settled()) << c.action;
    pumpFor(800);  // time for an echo through the store to come round
    EXPECT_LE(user.user.toolsSaves.load() - before, 1) << c.action;
    EXPECT_EQ(group->archive()->getPageIndex(), c.index) << c.action;
  }
}

// The page as the user sees it, composed without the bar: desk, shadow, frame, page,
// page number (2 of 2) and a stroke drawn with fixed points (page_view.png), and a table
// of the pixels around the page.
TEST_F(PageViewTest, PictureOfThePageWithItsShadowFrameAndNumber) {
  CMainViewGroup* group = open();
  ASSERT_NE(group, nullptr);
  CPageEdit* view = group->pageEdit();
  group->SendMessage(WM_COMMAND, CPageEdit::kAddRightPageCommand, 0);
  ASSERT_TRUE(pumpUntil([&] { return view->pageCount() == 2 && pageShown(group) && !view->buttons().slide().turning(); }));
  DrawingViewRoad& road = view->road();
  const PagePlaceView place = road.pagePlace();
  const int before = objectFiles();
  uint32_t tick = GetTickCount();
  road.prepareLiveStroke();
  const float y0 = static_cast<float>(place.top + place.height / 3);
  road.penDown(1, static_cast<float>(place.left + 200), y0, 1.0f, tick);
  for (int i = 1; i <= 40; ++i) {
    road.penMove(1, static_cast<float>(place.left + 200 + 12 * i), y0 + 60.0f * std::sin(i * 0.15f), 1.0f, tick += 8);
  }
  road.penUp(1, static_cast<float>(place.left + 680), y0 + 60.0f * std::sin(6.0f), 1.0f, tick += 8);
  ASSERT_TRUE(pumpUntil([&] { return objectFiles() == before + 1; }, 5000));
  pumpFor(1500);  // the buttons' fades end
  road.requestRecompose();
  view->UpdateWindow();
  const wBitmap32* screen = road.screenLayer();
  ASSERT_NE(screen, nullptr);
  Ptr<wBitmap32> picture = wBitmap32::create(screen->width(), screen->height());
  for (int y = 0; y < screen->height(); ++y) {
    for (int x = 0; x < screen->width(); ++x) picture->row(y)[x] = 0xFF000000u | screen->row(y)[x];
  }
  EXPECT_TRUE(quillora::document::testsupport::looksLikeReference(*picture, "page_view.png"));

  // A new note is fitted by its width: the page runs past the screen's bottom, so the
  // bottom frame and shadow are checked only where they show. Side probes run above the
  // side buttons.
  const int X = place.left, Y = place.top, w = place.width, h = place.height, side = Y + 100;
  const int r = width / 300, depth = width / 700;
  auto grey = [&](int x, int y) { return picture->row(y)[x] & 0xFFu; };
  struct Case {
    const char* where;
    int x, y;
    uint32_t grey;  // 0: darker than the desk
  };
  const Case cases[] = {
      {"the desk", X / 2 + 4, side, 0xC0},
      {"the frame's right column", X + w, side, 0x55},
      {"the frame's bottom row", X + w / 2, Y + h, 0x55},
      {"the frame's left column", X - 1, side, 0xAA},
      {"the frame's top row", X + w / 2, Y - 1, 0xAA},
      {"the paper", X + 10, Y + 10, 0xFF},
      {"shadow right of the frame", X + w + depth, side, 0},
      {"shadow under the frame", X + w / 2, Y + h + depth, 0},
      {"desk past the right rim", X + w + depth + r, side, 0xC0},
      {"desk under the bottom rim", X + w / 2, Y + h + depth + r, 0xC0},
      {"desk above the top rim", X + w / 2, Y - 1 - (r - depth), 0xC0},
      {"desk left of the left rim", X - 1 - (r - depth), side, 0xC0},
  };
  int checked = 0;
  for (const Case& c : cases) {
    if (c.x < 0 || c.y < 0 || c.x >= picture->width() || c.y >= picture->height()) continue;
    ++checked;
    if (c.grey) {
      EXPECT_EQ(grey(c.x, c.y), c.grey) << c.where;
    } else {
      EXPECT_LT(grey(c.x, c.y), 0xC0u) << c.where;
      EXPECT_GE(grey(c.x, c.y), 0xC0u * (255 - 64) / 255 - 1) << c.where << ": alpha 64 at most";
    }
  }
  EXPECT_GE(checked, 8) << "the page's right, left and top sides show";
  // The page number, black, in the bottom-left corner above the bar.
  const int size = static_cast<int>(0.64f * group->barScaleValue() * static_cast<float>(height));
  const int numberY = static_cast<int>((1.0f - group->barScaleValue()) * static_cast<float>(height));
  int black = 0;
  // Its digits readable from the board's distance: the tallest run of inked rows (a
  // digit) at least 0.4 of the side column, 13 pixels at this scale.
  int run = 0, tallest = 0;
  for (int y = std::max(0, numberY - size / 2 - size * 2); y < numberY; ++y) {
    int inked = 0;
    for (int x = 0; x < size; ++x) inked += grey(x, y) < 0x40;
    black += inked;
    run = inked > 0 ? run + 1 : 0;
    tallest = std::max(tallest, run);
  }
  EXPECT_GT(black, 20) << "the page number";
  EXPECT_GE(tallest * 10, size * 4) << "digits " << tallest << " pixels high in a column of " << size;
}

// The drop shadow: alpha 64 beside and under the page, nothing under the page itself or
// above and left of it, fading out past the depth.
TEST(PageShadowTest, DarkestBesideAndUnderThePageNothingAboveOrLeft) {
  platform_windows::GdiplusSession gdiplus;
  CPageEdit view(0.05f);
  Ptr<wBitmap32> target = wBitmap32::create(600, 200);  // rim radius 600 / 300 = 2
  target->Clear();
  const int x = 50, y = 40, w = 100, h = 60, depth = 3;
  view.drawShadow(target.get(), x, y, w, h, depth);
  struct Case {
    const char* where;
    int px, py;
    uint32_t alpha;
  };
  const Case cases[] = {
      {"right, inside the depth", x + w, y + h / 2, 64},  {"under, inside the depth", x + w / 2, y + h, 64},
      {"corner inside the depth", x + w + 1, y + h + 1, 64}, {"under the page", x + 10, y + 10, 0},
      {"left of the page", x - 1, y + h / 2, 0},          {"above the page", x + w / 2, y - 1, 0},
      {"past the rim", x + w + depth + 3, y + h / 2, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(target->row(c.py)[c.px] >> 24, c.alpha) << c.where;
  const uint32_t rim = target->row(y + h / 2)[x + w + depth + 1] >> 24;
  EXPECT_GT(rim, 0u);
  EXPECT_LT(rim, 64u) << "the rim fades";
}

// The fit of the page between the side buttons and above the bar (1280 x 800, side 40,
// band 1200 wide from 40, 3 to 3 + 736).
TEST(PageFitTest, FitsCentresAndClampsTheExtent) {
  const float sideFactor = 0.05f, barScale = 0.076f;
  struct Case {
    const char* name;
    float l, t, r, b, pageW, pageH;
    CPageEdit::PageFit fit;
  };
  const Case cases[] = {
      // Tall: the height fills the band, centred across.
      {"tall", 0, 0, 210, 297, 210, 297, {380, 3, 900, 738}},
      // Wide: the width fills the band, centred down.
      {"wide", 0, 0, 600, 100, 600, 100, {40, 271, 1240, 471}},
      // An extent reaching left of the page: the page moves back so no gap shows at the left.
      {"clamped", -100, 0, 500, 100, 600, 100, {40, 271, 1240, 471}},
      // A new note's extent has no height: fitted by its width, the page centred down.
      {"no height", 0, 0, 600, 0, 600, 100, {40, 271, 1240, 471}},
  };
  for (const Case& c : cases) {
    CPageEdit::PageFit fit{};
    ASSERT_TRUE(CPageEdit::fitPage(1280, 800, sideFactor, barScale, c.l, c.t, c.r, c.b, c.pageW, c.pageH, &fit)) << c.name;
    EXPECT_EQ(fit.x0, c.fit.x0) << c.name;
    EXPECT_EQ(fit.y0, c.fit.y0) << c.name;
    EXPECT_EQ(fit.x1, c.fit.x1) << c.name;
    EXPECT_EQ(fit.y1, c.fit.y1) << c.name;
  }
  // An extent without width has no scale.
  CPageEdit::PageFit fit{};
  EXPECT_FALSE(CPageEdit::fitPage(1280, 800, sideFactor, barScale, 0, 0, 0, 100, 100, 100, &fit));
  EXPECT_FALSE(CPageEdit::fitPage(1280, 800, sideFactor, barScale, 5, 5, 5, 5, 100, 100, &fit));
}

// Backup and Restore: the page view closes (the window takes the note store's lock) and
// the main window opens the note database window on the view's screen.
TEST_F(PageViewTest, BackupAndRestoreClosesThePageViewForTheDatabaseWindow) {
  ASSERT_TRUE(platform_windows::LoadLanguage(L"EN_US"));
  CMainViewGroup* group = open();
  ASSERT_NE(group, nullptr);
  main.calls.clear();
  group->Main_ControlBar_action(43);
  EXPECT_EQ(main.calls, std::vector<std::string>{"database"});
  MSG msg;
  EXPECT_TRUE(PeekMessageW(&msg, group->GetSafeHwnd(), WM_CLOSE, WM_CLOSE, PM_NOREMOVE));
}

// Note Properties, chosen on the page view's own bar: the main window is asked for the
// window over that bar, and the page view stays open.
TEST_F(PageViewTest, NotePropertiesAskTheMainWindowForItsWindow) {
  ASSERT_TRUE(platform_windows::LoadLanguage(L"EN_US"));
  CMainViewGroup* group = open();
  ASSERT_NE(group, nullptr);
  CMainControlBar* bar = group->mainControlBar();
  ASSERT_NE(bar, nullptr);
  pumpFor(quillora::view::controlbar::ControlBar::kSlideMs + 100);
  const int32_t band = bar->barHeight();
  const float top = static_cast<float>(height - band);
  const auto tap = [&](float x, float y) {
    bar->onDown(x, top + y);
    bar->onUp(x, top + y);
  };
  const controlbar::MainMenuMetrics metrics(band);
  main.calls.clear();
  tap(static_cast<float>(band / 2), static_cast<float>(band / 2));
  ASSERT_TRUE(bar->mainMenuButton()->popupOpen());
  tap(20, static_cast<float>(metrics.rowTop(controlbar::MenuRow::kNoteProperties) + metrics.rowHeight / 2));
  pumpFor(500);
  EXPECT_TRUE(main.saw("note properties"));
  ASSERT_EQ(main.group, group);
  ASSERT_NE(group->pageEdit(), nullptr);
  EXPECT_TRUE(::IsWindowVisible(group->pageEdit()->GetSafeHwnd()));
}

// Print and Export As: the page view closes and the main window opens the print window
// in that mode over the view's screen.
TEST_F(PageViewTest, PrintAndExportCloseThePageViewForThePrintWindow) {
  ASSERT_TRUE(platform_windows::LoadLanguage(L"EN_US"));
  CMainViewGroup* group = open();
  ASSERT_NE(group, nullptr);
  // Both before the posted close is handled: each asks for its own mode.
  const struct {
    int action;
    const char* call;
  } cases[] = {{41, "print"}, {42, "export"}};
  for (const auto& c : cases) {
    main.calls.clear();
    group->Main_ControlBar_action(c.action);
    EXPECT_EQ(main.calls, std::vector<std::string>{c.call});
    MSG msg;
    EXPECT_TRUE(PeekMessageW(&msg, group->GetSafeHwnd(), WM_CLOSE, WM_CLOSE, PM_NOREMOVE)) << c.call;
  }
}

TEST_F(PageViewTest, RemoteSettingsOnTheLogoMenuOpensItsWindowAndKeepsThePageView) {
  ASSERT_TRUE(platform_windows::LoadLanguage(L"EN_US"));
  CMainViewGroup* group = open();
  ASSERT_NE(group, nullptr);
  CMainControlBar* bar = group->mainControlBar();
  ASSERT_NE(bar, nullptr);
  pumpFor(quillora::view::controlbar::ControlBar::kSlideMs + 100);
  const int32_t band = bar->barHeight();
  const float top = static_cast<float>(height - band);
  const auto tap = [&](float x, float y) {
    bar->onDown(x, top + y);
    bar->onUp(x, top + y);
  };
  const controlbar::MainMenuMetrics metrics(band);
  main.calls.clear();
  tap(static_cast<float>(band / 2), static_cast<float>(band / 2));
  ASSERT_TRUE(bar->mainMenuButton()->popupOpen());
  tap(20, static_cast<float>(metrics.rowTop(controlbar::MenuRow::kRemote) + metrics.rowHeight / 2));
  pumpFor(500);  // the menu fades out; a close would have come by now
  std::string seen;
  for (const std::string& call : main.calls) seen += call + "; ";
  EXPECT_TRUE(main.saw("remote settings")) << seen;
  ASSERT_EQ(main.group, group);
  ASSERT_NE(group->pageEdit(), nullptr);
  EXPECT_TRUE(::IsWindowVisible(group->pageEdit()->GetSafeHwnd()));
}

}  // namespace
}  // namespace view
}  // namespace main
