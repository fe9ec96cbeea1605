// The start page inside the real reader frame under Wine: the recent-files store in the
// prefix's registry (a section of the test's own) with the system's path rules and lock, covers drawn by the real
// QuilloraPdf.dll from files the test writes, scripted message boxes, and a document
// source that records what the frame opens.
#include "reader/startpage/CReaderFileRecentView.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "classlib/MemoryProfileStore.h"
#include "classlib/RegistryProfileStore.h"
#include "classlib/wnd/CWinApp.h"
#include "classlib/wnd/WndTestSupport.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/gdi/ScreenPictureTestSupport.h"
#include "platform_windows/gui/GuiTestSupport.h"
#include "platform_windows/text/LanguageText.h"
#include "reader/engine/PdfLibrary.h"
#include "reader/frame/CReaderFrame.h"
#include "reader/mruwin/SystemMruStore.h"
#include "reader/startpage/EngineCoverSource.h"
#include "reader/testsupport/PdfFixtureWriter.h"
#include "reader/testsupport/PdfFixtures.h"

namespace reader {
namespace {

using startpage::Box;
namespace fixtures = quillora::pdf::testsupport;

// Every path opens as a one-page document of 612 x 792, whether or not its file holds a PDF, so a
// test learns only which paths the page asked for. The paths stay in the order of the calls until
// a test clears them.
class RecordingSource : public ReaderDocumentSource {
 public:
  std::unique_ptr<ReaderDocument> open(const std::wstring& path) override {
    opened.push_back(path);
    auto document = std::make_unique<ReaderDocument>();
    document->pages = {{612, 792}};
    return document;
  }
  std::vector<std::wstring> opened;
};

// The DPI every monitor has, as the test sets it.
std::atomic<UINT> monitorDpi{96};
// It gets nothing but a monitor and two outputs, so the DPI it reports has to live at namespace
// scope. Both axes get the same value, and the call succeeds for every monitor.
HRESULT WINAPI testDpiForMonitor(HMONITOR, int32_t, UINT* x, UINT* y) {
  *x = *y = monitorDpi.load();
  return S_OK;
}

// Keeps only the low byte of each character, so the result is right for ASCII text alone: a letter
// such as U+0142 would come out as 0x42, "B".
std::string narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out += static_cast<char>(c);
  return out;
}

// Resolved against the working directory. The file need not exist, which lets SetUp name its
// folder before creating it.
std::wstring fullPath(const std::wstring& relative) {
  wchar_t buffer[MAX_PATH];
  const DWORD n = GetFullPathNameW(relative.c_str(), MAX_PATH, buffer, nullptr);
  return std::wstring(buffer, n);
}

// Real parts around a real frame: the recent files go to the registry, the frame's other settings
// to memory. A test calls open() to fill the store and show the frame, then acts through click()
// or pointAt() and reads the entries, the store, the prompts or a screen picture.
class StartPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp skips the test body, but TearDown still runs; resetting a frame
    // that was never made does no harm there.
    ASSERT_TRUE(quillora::pdf::loadPdfLibrary()) << "QuilloraPdf.dll beside the test";
    platform_windows::LoadLanguage(L"EN_US");
    app_.SetPrompts(&prompts_);
    folder_ = fullPath(L"startpage-files");
    CreateDirectoryW(folder_.c_str(), nullptr);
    portrait_ = write(L"Portrait lesson.pdf", fixtures::plain({fixtures::PlainPage{}}));
    // Only the first of the two pages is turned, so the tile shows a turned cover only if it draws
    // the first page with its rotation applied.
    fixtures::PlainPage turned;
    turned.rotate = 90;
    landscape_ = write(L"Turned worksheet.pdf", fixtures::plain({turned, fixtures::PlainPage{}}));
    // Begins like a PDF but has no objects or pages, so the file exists and still yields no cover.
    broken_ = write(L"Broken.pdf", "%PDF-1.4\nnothing of a PDF follows\n");
    missing_ = folder_ + L"\\Moved away.pdf";
    // The file has to exist while open() records its path in the store; open() deletes it just
    // before the frame is made.
    write(L"Moved away.pdf", fixtures::plain({fixtures::PlainPage{}}));
  }
  void TearDown() override {
    // The frame holds pointers to the store, the cover source and the document source, so it goes
    // before anything it uses is taken away.
    frame_.reset();
    // Shared by all tests in the process; a DPI of 192 left here would scale the next test's
    // frame.
    monitorDpi.store(96);
    RegDeleteTreeW(HKEY_CURRENT_USER, (CString(L"Software\\Varnoke\\Quillora3\\") + mruSection_).toWide().c_str());
    // A WM_QUIT still waiting in the thread's queue would otherwise reach the message loop of the
    // next test.
    MSG quit;
    PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
  }

  // Returns the path even if writing failed; the failure is recorded without ending the test,
  // since a fatal assertion cannot stand in a function that returns a value.
  std::wstring write(const std::wstring& name, const std::string& bytes) {
    const std::wstring path = folder_ + L"\\" + name;
    EXPECT_TRUE(fixtures::writeFileBytes(narrow(path), bytes));
    return path;
  }
  model::ReaderMruStore& store() { return mru_.store(); }
  void addRecent(const std::wstring& path) { store().addReaderRecent(CString(path.c_str()), model::StateWords{}); }

  // Recents (the last added on top) and bookmarks, then the frame on its start page.
  void open(const std::vector<std::wstring>& recents, const std::vector<std::wstring>& bookmarks, int width = 900,
            int height = 640) {
    // Each path added goes on top, so the rows show this list backwards, while the tiles keep the
    // order of the bookmarks.
    for (const std::wstring& path : recents) addRecent(path);
    for (const std::wstring& path : bookmarks) EXPECT_TRUE(store().addReaderShortcut(CString(path.c_str())));
    // A file that went away after it was recorded.
    DeleteFileW(missing_.c_str());
    // These are plain pointers to the fixture's members, which must outlive the frame.
    ReaderFrameParts parts;
    parts.profile = &profile_;
    parts.documents = &source_;
    parts.recentFiles = &store();
    parts.covers = &covers_;
    parts.dpiForMonitor = testDpiForMonitor;
    // The pointer away from the page, so that no entry shows it by chance.
    SetCursorPos(0, 0);
    frame_ = std::make_unique<CReaderFrame>(parts);
    ASSERT_TRUE(frame_->LoadFrame());
    frame_->SetWindowPos(HWND_TOP, 40, 40, width, height, SWP_NOACTIVATE);
    frame_->ShowWindow(SW_SHOWNORMAL);
    ::testsupport::pumpFor(50);
  }
  CReaderFileRecentView& view() { return frame_->fileView().recents(); }
  // Like rows(), a reference into the view's live list: its entries change with a click, a scroll
  // or a reload, so copy any value that is to be compared afterwards.
  const std::vector<startpage::Entry>& tiles() { return view().entries().bookmarks; }
  const std::vector<startpage::Entry>& rows() { return view().entries().rows; }

  // Takes client coordinates. SendMessage returns only after the view has handled each message, so
  // the store and the lists can be checked at once. The real pointer does not move.
  void click(POINT at) {
    const LPARAM where = MAKELPARAM(at.x, at.y);
    view().SendMessage(WM_MOUSEMOVE, 0, where);
    view().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, where);
    view().SendMessage(WM_LBUTTONUP, 0, where);
  }
  // The real pointer to (x, y) of the view, and its messages handled.
  void pointAt(POINT at) {
    // Converts the local copy in place; the caller's point stays in client coordinates.
    ClientToScreen(view().GetSafeHwnd(), &at);
    SetCursorPos(at.x, at.y);
    ::testsupport::pumpFor(100);
  }
  static POINT middle(const Box& b) { return {(b.left + b.right) / 2, (b.top + b.bottom) / 2}; }
  // The middle of a square as wide as the row is high, at its left end: a row from x = 10 that is
  // 40 high gives x = 30. cross() mirrors this at the right end.
  static POINT star(const Box& b) { return {b.left + b.height() / 2, (b.top + b.bottom) / 2}; }
  static POINT cross(const Box& b) { return {b.right - b.height() / 2, (b.top + b.bottom) / 2}; }
  // A tenth of the tile in from its top right corner: for a tile 200 wide and high at (0, 0) that
  // is (180, 20).
  static POINT tileCross(const Box& b) { return {b.right - b.width() / 10, b.top + b.height() / 10}; }

  // The view as it is on the screen.
  bool capture(platform_windows::CVkBitmap& shot) {
    // The picture is taken from the screen, so a window lying over the frame would be in it.
    frame_->SetForegroundWindow();
    view().RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ::testsupport::pumpFor(200);
    CRect rect;
    view().GetWindowRect(&rect);
    return platform_windows::testsupport::captureScreen(rect, shot);
  }
  // Pixels of the colour (within 24 per channel) inside the box.
  static int countColour(const platform_windows::CVkBitmap& shot, const Box& box, uint32_t rgb) {
    int count = 0;
    // Clipped to the picture, since a scrolled entry may lie partly outside it. Box and picture
    // must share an origin, which holds because capture() starts at the view's top left corner.
    for (int y = std::max(box.top, 0); y < std::min(box.bottom, shot.height()); ++y) {
      for (int x = std::max(box.left, 0); x < std::min(box.right, shot.width()); ++x) {
        const uint32_t p = platform_windows::testsupport::pixelAt(shot, x, y);
        bool close = true;
        // Compares the three colour bytes one by one and ignores the top byte. With a limit of 24,
        // white (255) is not taken for the hover grey 0xE6 (230), as they differ by 25; nor is
        // that grey taken for the thumb's 0xCD (205).
        for (int s = 0; s < 24; s += 8) close = close && std::abs(int((p >> s) & 255) - int((rgb >> s) & 255)) <= 24;
        count += close;
      }
    }
    return count;
  }

  // Members are destroyed in reverse order, so GDI+ outlasts the cover source and the frame
  // declared below it.
  platform_windows::GdiplusSession gdiplus_;
  CWinApp app_;
  ::testsupport::ScriptedPrompts prompts_;
  MemoryProfileStore memory_;
  CProfile profile_{&memory_};
  RegistryProfileStore registry_;
  CProfile registryProfile_{&registry_};
  // The process number keeps test runs going on at the same time out of each other's lists.
  // TearDown deletes this same section.
  const CString mruSection_ = CString(L"TestStartPage") + CString(std::to_wstring(GetCurrentProcessId()).c_str());
  // Built from the two members above it, so it must stay declared after them.
  mruwin::SystemMruStore mru_{registryProfile_, mruSection_};
  startpage::EngineCoverSource covers_{&quillora::pdf::pdfEngine};
  RecordingSource source_;
  std::wstring folder_, portrait_, landscape_, broken_, missing_;
  std::unique_ptr<CReaderFrame> frame_;
};

// Bookmark tiles with the engine's covers (a broken file crossed out), recent rows with
// the bookmarked ones starred; looked at in startpage.png.
TEST_F(StartPageTest, TilesWithCoversAndRowsWithStars) {
  // The rows become portrait, landscape, missing, broken and the tiles portrait, landscape,
  // broken. Only the missing file has no bookmark, hence the one row without a star.
  open({broken_, missing_, landscape_, portrait_}, {portrait_, landscape_, broken_});
  ASSERT_EQ(tiles().size(), 3u);
  ASSERT_EQ(rows().size(), 4u);
  EXPECT_EQ(rows()[0].path, portrait_) << "the last recorded on top";
  const bool starred[] = {true, true, false, true};  // the store keeps the file's letters
  for (size_t j = 0; j < 4; ++j) EXPECT_EQ(rows()[j].bookmarked, starred[j]) << narrow(rows()[j].path);

  pointAt({5, 5});
  for (const auto* entries : {&tiles(), &rows()}) {
    for (const startpage::Entry& e : *entries) EXPECT_EQ(e.flags, 0) << "nothing under the pointer";
  }
  platform_windows::CVkBitmap shot;
  ASSERT_TRUE(capture(shot));
  EXPECT_TRUE(platform_windows::testsupport::savePng(shot, L"startpage.png"));
  const uint32_t red = fixtures::plainSquareColor(0);
  EXPECT_GT(countColour(shot, tiles()[0].rect, red), 20) << "the portrait page's red corner square";
  EXPECT_GT(countColour(shot, tiles()[1].rect, red), 20) << "the turned page's square";
  EXPECT_EQ(countColour(shot, tiles()[2].rect, red), 0) << "the broken file has no page";
  EXPECT_GT(countColour(shot, view().layout().bookmarksTitle, 0x217346), 10) << "the title in its green";
  EXPECT_GT(countColour(shot, rows()[0].rect, 0xFFC83D), 5) << "the filled star";
}

// Hovering a row's cross and pressing a tile; looked at in startpage-hover.png.
TEST_F(StartPageTest, HoverAndPressMarks) {
  open({landscape_, portrait_}, {portrait_});
  pointAt(cross(rows()[1].rect));
  // An exact comparison, so a stray pressed mark would fail as well.
  EXPECT_EQ(rows()[1].flags, startpage::kHovered | startpage::kOnCross);
  platform_windows::CVkBitmap shot;
  ASSERT_TRUE(capture(shot));
  // Asks for as many grey pixels as ten full lines of the row hold, more than the edges of its
  // text could supply.
  EXPECT_GT(countColour(shot, rows()[1].rect, 0xE6E6E6), rows()[1].rect.width() * 10) << "the hovered row";
  EXPECT_GT(countColour(shot, rows()[1].rect, 0xFF0000), 3) << "its red cross";
  EXPECT_EQ(countColour(shot, rows()[0].rect, 0xFF0000), 0);

  const POINT onTile = middle(tiles()[0].rect);
  // The real pointer goes there too, because capture() handles waiting messages and a pointer left
  // elsewhere could end the hover.
  pointAt(onTile);
  // The button stays down while the picture is taken; the release on the same point further down
  // completes the click and opens the file.
  view().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(onTile.x, onTile.y));
  EXPECT_EQ(tiles()[0].flags, startpage::kPressed | startpage::kHovered);
  EXPECT_EQ(rows()[1].flags, 0);
  ASSERT_TRUE(capture(shot));
  EXPECT_TRUE(platform_windows::testsupport::savePng(shot, L"startpage-hover.png"));
  view().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(onTile.x, onTile.y));
  EXPECT_EQ(source_.opened.size(), 1u) << "the pressed tile opens";
}

// Each click on a fresh start page, and what it leaves in the store and the frame.
TEST_F(StartPageTest, ClicksStarRemoveAndOpen) {
  enum class Target { kRowStar, kRowCross, kRowMiddle, kTileCross, kTileMiddle, kStarredRowStar };
  // The entry counts among the tiles for the two tile targets and among the rows for the others;
  // recents and bookmarks are the counts expected after the click.
  const struct {
    const char* what;
    Target target;
    size_t entry;
    int recents, bookmarks;
    bool opened;
  } cases[] = {
      {"a row's star bookmarks its file", Target::kRowStar, 0, 3, 2, false},
      {"a starred row's star changes nothing", Target::kStarredRowStar, 2, 3, 1, false},
      {"a row's cross forgets the file", Target::kRowCross, 1, 2, 1, false},
      {"a tile's cross removes the bookmark only", Target::kTileCross, 0, 3, 0, false},
      {"a row opens its file", Target::kRowMiddle, 0, 3, 1, true},
      {"a tile opens its file", Target::kTileMiddle, 0, 3, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    while (store().getReaderRecentCount() > 0) store().removeReaderRecent(0);
    while (store().getReaderShortcutCount() > 0) store().removeReaderShortcut(0);
    source_.opened.clear();
    // The store is empty by now, so each case starts from three rows (landscape, broken, portrait)
    // and one tile. Row 2 is the only starred one, and starring row 0 makes two bookmarks.
    open({portrait_, broken_, landscape_}, {portrait_});
    // Valid only up to the click, which may rebuild the list. The helpers work out their point
    // before click() runs, so nothing reads the row after that.
    const Box& row = rows()[c.entry].rect;
    switch (c.target) {
      case Target::kRowStar:
      case Target::kStarredRowStar: click(star(row)); break;
      case Target::kRowCross: click(cross(row)); break;
      case Target::kRowMiddle: click(middle(row)); break;
      case Target::kTileCross: click(tileCross(tiles()[c.entry].rect)); break;
      case Target::kTileMiddle: click(middle(tiles()[c.entry].rect)); break;
    }
    EXPECT_EQ(store().getReaderRecentCount(), c.recents);
    EXPECT_EQ(store().getReaderShortcutCount(), c.bookmarks);
    EXPECT_EQ(static_cast<int>(rows().size()), c.recents) << "the rows read again";
    EXPECT_EQ(static_cast<int>(tiles().size()), c.bookmarks) << "the tiles read again";
    EXPECT_EQ(!source_.opened.empty(), c.opened);
    EXPECT_EQ(frame_->startPageShown(), !c.opened);
    EXPECT_TRUE(prompts_.boxes().empty());
    // Gone before the next round empties the store, and before open() makes another frame;
    // assigning over frame_ would have the old and the new one alive together for a moment.
    frame_.reset();
  }
}

// The missing file was added first, so it is row 1, and open() has deleted it by the time of the
// click.
TEST_F(StartPageTest, AMissingFileIsToldAndKeepsItsEntry) {
  open({missing_, portrait_}, {});
  ASSERT_EQ(rows()[1].path, missing_);
  click(middle(rows()[1].rect));
  ASSERT_EQ(prompts_.boxes().size(), 1u);
  EXPECT_EQ(prompts_.boxes()[0].text, L"NOT FOUND FILE");
  EXPECT_EQ(prompts_.boxes()[0].caption, L"ERROR");
  EXPECT_EQ(prompts_.boxes()[0].type, static_cast<UINT>(MB_ICONWARNING));
  EXPECT_EQ(prompts_.boxes()[0].owner, frame_->GetSafeHwnd());
  EXPECT_TRUE(source_.opened.empty());
  EXPECT_EQ(rows().size(), 2u) << "removed only by its cross";
  EXPECT_TRUE(frame_->startPageShown());
}

// Going back to the start page from a document shows what changed meanwhile.
TEST_F(StartPageTest, TheStartPageReadsTheStoreAgainWhenShown) {
  open({portrait_}, {});
  click(middle(rows()[0].rect));
  ASSERT_FALSE(frame_->startPageShown());
  // Goes straight to the store while the page is hidden, so only a fresh reading on return can
  // show it.
  addRecent(landscape_);
  frame_->SendMessage(WM_COMMAND, CReaderFrame::kFileCommand, 0);
  ASSERT_TRUE(frame_->startPageShown());
  ASSERT_EQ(rows().size(), 2u);
  EXPECT_EQ(rows()[0].path, landscape_);
}

TEST_F(StartPageTest, TheTitlesFollowTheHostsLanguageChange) {
  open({portrait_}, {});
  EXPECT_EQ(view().bookmarksTitle(), CString(L"Bookmarks"));
  profile_.WriteProfileString(CString(L"General"), CString(L"Language"), CString(L"DE_DE"));
  frame_->SendMessage(CReaderFrame::kHostCommand, CReaderFrame::kReloadLanguage, 1);
  EXPECT_EQ(view().bookmarksTitle(), CString(L"Lesezeichen"));
  // The loaded language is not part of the fixture, so English is put back here. The checks above
  // do not end the test when they fail, so this line is still reached.
  platform_windows::LoadLanguage(L"EN_US");
}

// The frame's monitor goes to twice the DPI: the titles and names grow with it (on this
// 1280 x 800 screen the tiles and rows, which follow the work area, do not); looked at
// in startpage-scaled.png.
TEST_F(StartPageTest, TheTextsGrowWithTheDisplayScale) {
  open({landscape_, portrait_}, {portrait_, landscape_}, 600, 400);
  // A copy, because layout() refers to the layout that the DPI change is about to replace.
  const int32_t titleAtOne = view().layout().titleHeight;
  // Set before the frame hears of the change, so that the monitor's DPI, if asked for, agrees with
  // the values passed to onDpiChanged.
  monitorDpi.store(192);
  frame_->onDpiChanged(192, 192);
  // The frame grew around the pointer: back onto the screen for the picture.
  frame_->SetWindowPos(HWND_TOP, 0, 0, 1200, 780, SWP_NOACTIVATE);
  ::testsupport::pumpFor(50);
  // Three lines at scale 2, rounded: a line height of 13 gives 78, against 39 at scale 1. The line
  // height itself stays unscaled.
  EXPECT_EQ(view().layout().titleHeight, static_cast<int32_t>(view().lineHeight() * 2 * 3 + 0.5f));
  EXPECT_GT(view().layout().titleHeight, titleAtOne * 3 / 2);
  EXPECT_GE(view().layout().recentsTitle.top, tiles()[0].rect.bottom);
  platform_windows::CVkBitmap shot;
  ASSERT_TRUE(capture(shot));
  EXPECT_TRUE(platform_windows::testsupport::savePng(shot, L"startpage-scaled.png"));
  EXPECT_GT(countColour(shot, tiles()[0].rect, fixtures::plainSquareColor(0)), 20) << "the cover, drawn again";
}

TEST_F(StartPageTest, TheWheelScrollsByItsStepsAndStopsAtBothEnds) {
  std::vector<std::wstring> recents;
  // Ten files as both rows and tiles make the page taller than the window; a bare header is
  // enough, as no cover is looked at.
  for (int i = 0; i < 10; ++i) recents.push_back(write(L"Lesson " + std::to_wstring(i) + L".pdf", "%PDF-1.4\n"));
  open(recents, recents, 900, 420);
  const int32_t over = view().layout().overflow();
  // Room for two notches of 120, so that the first step down is not cut short by the end of the
  // page.
  ASSERT_GT(over, 240) << "taller than the window";
  // The wheel goes to the window with the focus, which the frame gives its start page.
  frame_->SetForegroundWindow();
  frame_->SetFocus();
  ::testsupport::pumpFor(50);
  // The wheel messages below go to whichever window has the focus, so the test cannot go on
  // without this.
  ASSERT_EQ(GetFocus(), view().GetSafeHwnd());
  // The high word carries the signed distance, so it passes through short: 100 notches down are
  // -12000, and up to 273 either way fit. The position is in screen coordinates, unlike that of
  // the button messages.
  const auto wheel = [&](int notches) {
    CRect rect;
    view().GetWindowRect(&rect);
    ::SendMessageW(GetFocus(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(notches * WHEEL_DELTA))),
                       MAKELPARAM(rect.left + 50, rect.top + 50));
    return view().scrollOffset();
  };
  const int32_t firstRowTop = rows()[0].rect.top;
  EXPECT_EQ(wheel(1), 0) << "up at the top";
  // Offsets run from 0 at the top down to -over at the bottom.
  EXPECT_EQ(wheel(-1), -120);
  EXPECT_EQ(rows()[0].rect.top, firstRowTop - 120) << "the rows moved with it";
  // Asks for 12000 pixels at once, so the offset must be held at the end instead of running past
  // it.
  EXPECT_EQ(wheel(-100), -over);
  EXPECT_EQ(wheel(-1), -over) << "down at the bottom";
  EXPECT_EQ(view().layout().rows.back().bottom, view().layout().content.bottom);
  platform_windows::CVkBitmap shot;
  ASSERT_TRUE(capture(shot));
  EXPECT_TRUE(platform_windows::testsupport::savePng(shot, L"startpage-scrolled.png"));
  EXPECT_GT(countColour(shot, view().layout().scrollThumb, 0xCDCDCD), 10) << "the thumb at the bottom";
}

}  // namespace
}  // namespace reader
