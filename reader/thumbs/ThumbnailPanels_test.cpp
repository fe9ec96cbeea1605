// The index panels inside the real frame under Wine, with the real PDF engine drawing
// the thumbnails of PDFs the test writes: the docked bar and the layered floating panel
// (pictures of both), their render requests, the fade on injected ticks, the tap and
// the resize gestures, and the grid's labels and bad sizes.
#include "reader/thumbs/CReaderSideBar.h"
#include "reader/thumbs/CReaderSideFloating.h"

#include <gtest/gtest.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "classlib/wnd/CWinApp.h"
#include "classlib/wnd/WndTestSupport.h"
#include "platform_windows/gdi/ScreenPictureTestSupport.h"
#include "platform_windows/gui/GuiTestSupport.h"
#include "platform_windows/text/LanguageText.h"
#include "reader/app/EngineDocumentSource.h"
#include "reader/engine/PdfLibrary.h"
#include "reader/frame/CReaderFrame.h"
#include "reader/frame/FrameRenderer.h"
#include "reader/testsupport/PdfFixtureWriter.h"
#include "reader/testsupport/PdfFixtures.h"

namespace reader {
namespace {

namespace fixtures = quillora::pdf::testsupport;

// A clock the test moves by hand.
class TestClock : public quillora::gui::AnimationClock {
 public:
  uint32_t now() override { return tick; }
  // Starts well above zero, so that subtracting a few seconds from an early time cannot wrap the
  // unsigned value.
  uint32_t tick = 100000;
};

// The process id in the name keeps test processes running side by side from overwriting each
// other's PDFs. The check is an EXPECT because a fatal gtest assertion cannot be used in a
// function that returns a value.
std::wstring writePdf(const std::wstring& name, const std::string& bytes) {
  wchar_t folder[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, folder);
  const std::wstring path = std::wstring(folder) + L"thumbs " + std::to_wstring(GetCurrentProcessId()) + L" " + name;
  EXPECT_TRUE(fixtures::writeFileBytes(std::string(path.begin(), path.end()), bytes));
  return path;
}

// Twelve letter pages, each with its own corner colour.
std::string twelvePages() { return fixtures::plain(std::vector<fixtures::PlainPage>(12)); }

// 0xRRGGBB of a COLORREF.
constexpr uint32_t rgbOf(COLORREF c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

// Compares each of the three colour bytes by itself. They become int before the subtraction, since
// an unsigned difference would wrap: 0x10 against 0x18 has to count as 8.
bool closeTo(uint32_t a, uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > tolerance) return false;
  }
  return true;
}

class ThumbnailPanelsTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite; every test in it needs the engine to open its PDF.
  static void SetUpTestSuite() { ASSERT_TRUE(quillora::pdf::loadPdfLibrary()) << "QuilloraPdf.dll beside the test"; }

  void SetUp() override {
    platform_windows::LoadLanguage(L"EN_US");
    app_.SetPrompts(&prompts_);
  }
  void TearDown() override {
    // The frame goes first, so that a WM_QUIT posted while it is destroyed is already in the queue
    // when the next lines remove it. The tests share one thread and its queue, and a leftover
    // WM_QUIT would reach the message pump of the next test.
    frame_.reset();
    MSG quit;
    PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
  }

  // Gives each test a frame of the same size with both clocks replaced. Gestures and fades then
  // see time pass only when the test changes tick, however long the real pumping takes.
  void makeFrame() {
    ReaderFrameParts parts;
    parts.documents = &documents_;
    frame_ = std::make_unique<CReaderFrame>(parts);
    ASSERT_TRUE(frame_->LoadFrame()) << "no window: is DISPLAY set?";
    frame_->SetWindowPos(nullptr, 40, 40, 1000, 700, SWP_NOZORDER | SWP_NOACTIVATE);
    frame_->ShowWindow(SW_SHOWNORMAL);
    grid().gridClock = &clock_;
    floating().clock = &clock_;
    ::testsupport::pumpFor(50);
  }
  void openTwelve() { ASSERT_EQ(frame_->OpenFile(writePdf(L"twelve.pdf", twelvePages()).c_str()), 1); }

  CReaderPageView& grid() { return frame_->pageView(); }
  CReaderSideBar& bar() { return frame_->sideBar(); }
  CReaderSideFloating& floating() { return frame_->sideFloating(); }

  // The renders of a window's key, cached and queued.
  std::vector<quillora::Ptr<platform_windows::wDC>> rendersOf(HWND window) {
    std::vector<quillora::Ptr<platform_windows::wDC>> found;
    auto& scheduler = frame_->renderScheduler();
    // The braces build a list holding a copy of both collections, so the loop does not depend on
    // the scheduler's own containers. The Ptr copies in the result keep the renders alive for the
    // caller.
    for (const auto& list : {scheduler.cached(), scheduler.queued()}) {
      for (const auto& item : list) {
        if (item->tag == renderKey(window)) found.push_back(item);
      }
    }
    return found;
  }
  // Pumps until the panel's paint finds every thumbnail it asks for finished.
  bool waitForThumbnails(HWND window) {
    // Each round paints at once, which queues the missing renders, then pumps 50 ms so that they
    // can finish. An empty queue is followed by one more paint that shows the last results. After
    // 100 rounds, at least 5 seconds of pumping, the wait gives up. The queue is the whole
    // frame's, so the page view's renders are waited for as well.
    for (int i = 0; i < 100; ++i) {
      ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      ::testsupport::pumpFor(50);
      if (frame_->renderScheduler().queued().empty()) {
        ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        ::testsupport::pumpFor(100);
        return true;
      }
    }
    return false;
  }
  bool pictureOf(HWND window, platform_windows::CVkBitmap& picture, const wchar_t* name) {
    // The picture is copied from the screen, so a window lying over the panel would be in it. The
    // zeros are ignored because of SWP_NOMOVE and SWP_NOSIZE; only the z-order changes.
    frame_->SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ::testsupport::pumpFor(200);
    RECT r;
    ::GetWindowRect(window, &r);
    if (!platform_windows::testsupport::captureScreen(CRect(r), picture)) return false;
    return platform_windows::testsupport::savePng(picture, name);
  }
  // The first cell's corner square: the page's own colour somewhere in the top-left
  // quarter of the selection frame.
  bool showsPageColour(const platform_windows::CVkBitmap& picture, const model::Rect& cell, int32_t page,
                       int xOffset) {
    const uint32_t want = fixtures::plainSquareColor(page);
    // Starts 2 pixels in, past the border of the selection frame, and covers the first third of
    // each direction: a cell from 10 to 100 is searched from 12 to 39. xOffset moves strip
    // coordinates to picture coordinates when the strip does not begin at the picture's left edge.
    for (int y = cell.top + 2; y < cell.top + cell.height() / 3; ++y) {
      for (int x = cell.left + 2; x < cell.left + cell.width() / 3; ++x) {
        // The tolerance allows for the blending that scaling a page down brings.
        if (closeTo(platform_windows::testsupport::pixelAt(picture, x + xOffset, y), want, 24)) return true;
      }
    }
    return false;
  }

  // Members are destroyed in reverse order, so frame_, declared last, goes before the document
  // source and the clock it was given pointers to.
  CWinApp app_;
  ::testsupport::ScriptedPrompts prompts_;
  EngineDocumentSource documents_;
  TestClock clock_;
  std::unique_ptr<CReaderFrame> frame_;
};

TEST_F(ThumbnailPanelsTest, DockedBarShowsTheEnginesThumbnailsKeyedByItsWindow) {
  makeFrame();
  openTwelve();
  // false puts the panel on the left, so the strip starts at x = 0 and strip coordinates are also
  // picture coordinates below.
  frame_->dockPanel(false);
  ASSERT_TRUE(bar().attached());
  EXPECT_EQ(grid().notifyKey, bar().GetSafeHwnd());
  EXPECT_TRUE(bar().GetStyle() & WS_VISIBLE);
  CRect barRect;
  bar().GetWindowRect(&barRect);
  // The bar is exactly strip plus grip; any other width would leave a gap or cut the strip.
  EXPECT_EQ(barRect.Width(), grid().panelWidthPixels() + grid().gripWidth());

  ASSERT_TRUE(waitForThumbnails(bar().GetSafeHwnd()));
  // Kept for 500 paints (one release at the end of the last paint), except what the
  // page view took as its own stand-in meanwhile.
  const auto renders = rendersOf(bar().GetSafeHwnd());
  ASSERT_FALSE(renders.empty());
  size_t kept = 0;
  for (const auto& render : renders) kept += render->ownerValue >= CReaderThumbnailsView::kRetention - 1 ? 1 : 0;
  // Each render with a shorter life must be explained by a visible page. With 8 renders and 2
  // visible pages, at least 6 have to hold 499 or more.
  EXPECT_GE(kept + grid().visiblePages().size(), renders.size());
  EXPECT_GT(kept, 0u);
  EXPECT_LE(static_cast<int32_t>(renders.size()), grid().lastRequests) << "only what the last paint asked for";

  platform_windows::CVkBitmap picture;
  ASSERT_TRUE(pictureOf(bar().GetSafeHwnd(), picture, L"thumbs-docked.png"));
  const model::Rect frameRect = grid().drawnSelection();
  ASSERT_FALSE(frameRect.empty());
  // Samples the left border halfway down. A COLORREF holds red in its lowest byte, so kSelection
  // 0x4040FF is compared as 0xFF4040.
  EXPECT_EQ(platform_windows::testsupport::pixelAt(picture, frameRect.left, (frameRect.top + frameRect.bottom) / 2),
            rgbOf(CReaderThumbnailsView::kSelection))
      << "the red frame around the current row";
  EXPECT_TRUE(showsPageColour(picture, frameRect, 0, 0)) << "the first page's thumbnail from the engine";
  // Two pixels from the left edge and near the bottom, where the margin beside the cells shows the
  // bare ground.
  EXPECT_EQ(platform_windows::testsupport::pixelAt(picture, 2, picture.height() - 3),
            rgbOf(CReaderThumbnailsView::kGround));

  // Letting the grid go cancels what its key still waits for and hides the bar.
  frame_->hidePanels();
  EXPECT_EQ(grid().notifyKey, nullptr);
  EXPECT_FALSE(bar().GetStyle() & WS_VISIBLE);
  EXPECT_TRUE(rendersOf(bar().GetSafeHwnd()).empty());
}

TEST_F(ThumbnailPanelsTest, FloatingPanelFadesInShowsThumbnailsAndFadesOutOnTicks) {
  makeFrame();
  openTwelve();
  // true is the right side, which the comparison with the page view's right edge relies on.
  frame_->floatPanel(true);
  ASSERT_TRUE(floating().GetSafeHwnd()) << "the layout shows it";
  const HWND window = floating().GetSafeHwnd();
  EXPECT_EQ(grid().notifyKey, window);
  const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
  EXPECT_TRUE(exStyle & WS_EX_LAYERED);
  EXPECT_TRUE(exStyle & WS_EX_NOACTIVATE);
  BYTE alpha = 0;
  DWORD flags = 0;
  // Succeeds only for a window whose alpha was set through SetLayeredWindowAttributes, so this
  // also tells which way the panel fades.
  ASSERT_TRUE(GetLayeredWindowAttributes(window, nullptr, &alpha, &flags));
  // The panel begins at a third of full opacity, and the two ticks of 100 ms further down add 85
  // each: 85, 170, 255.
  EXPECT_EQ(alpha, 85);
  // Against the page view's right edge.
  CRect viewRect;
  grid().GetClientRect(&viewRect);
  grid().ClientToScreen(&viewRect);
  CRect panelRect;
  floating().GetWindowRect(&panelRect);
  EXPECT_EQ(panelRect.right, viewRect.right);
  EXPECT_EQ(panelRect.Width(), grid().panelWidthPixels() + grid().gripWidth());

  std::vector<int> alphas;
  for (int i = 0; i < 2; ++i) {
    clock_.tick += 100;
    // Sent straight to the window procedure, so the fade step is done when the call returns. A
    // real timer message arriving in between finds the clock unchanged.
    SendMessageW(window, WM_TIMER, CReaderSideFloating::kFadeTimer, 0);
    GetLayeredWindowAttributes(window, nullptr, &alpha, &flags);
    alphas.push_back(alpha);
  }
  EXPECT_EQ(alphas, (std::vector<int>{170, 255}));

  ASSERT_TRUE(waitForThumbnails(window));
  EXPECT_FALSE(rendersOf(window).empty());
  platform_windows::CVkBitmap picture;
  ASSERT_TRUE(pictureOf(window, picture, L"thumbs-floating.png"));
  const model::Rect frameRect = grid().drawnSelection();
  const int stripLeft = panelRect.Width() - grid().panelWidthPixels();  // the grip is on the inner side
  EXPECT_TRUE(showsPageColour(picture, frameRect, 0, stripLeft)) << "the first page's thumbnail from the engine";

  // Hovering alone keeps no panel; 3 s before the deadline (15 s after the last use, a
  // paint's erase counting as one) it starts to fade, at the deadline it goes.
  const uint32_t deadline = floating().fade().hideDeadline;
  // The clock has not moved since the last paint, so the full 15 seconds remain.
  EXPECT_EQ(deadline - clock_.tick, 15000u);
  SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
  EXPECT_EQ(floating().fade().hideDeadline, deadline);
  // The fade's first moment, still at full opacity. 100 ms later an even fall over 3000 ms would
  // give 255 * 2900 / 3000, about 246, which is why the bounds below are 200 and 255.
  clock_.tick = deadline - 3000;
  SendMessageW(window, WM_TIMER, CReaderSideFloating::kFadeTimer, 0);
  GetLayeredWindowAttributes(window, nullptr, &alpha, &flags);
  EXPECT_EQ(alpha, 255);
  clock_.tick = deadline - 2900;
  SendMessageW(window, WM_TIMER, CReaderSideFloating::kFadeTimer, 0);
  GetLayeredWindowAttributes(window, nullptr, &alpha, &flags);
  EXPECT_LT(alpha, 255);
  EXPECT_GT(alpha, 200);
  clock_.tick = deadline;
  SendMessageW(window, WM_TIMER, CReaderSideFloating::kFadeTimer, 0);
  // The handle was saved at the start, because the panel object has none left after this tick.
  EXPECT_FALSE(IsWindow(window)) << "gone at alpha 0";
  EXPECT_EQ(grid().notifyKey, nullptr);
  EXPECT_TRUE(rendersOf(window).empty()) << "its renders cancelled";
  EXPECT_FALSE(frame_->panelShownOn(true));
  // A new layout is the occasion on which the panel could come back by itself.
  frame_->RecalcLayout();
  EXPECT_EQ(floating().GetSafeHwnd(), nullptr) << "a faded panel stays away until asked for";
}

TEST_F(ThumbnailPanelsTest, ATapChoosesTheRowAndTheFloatingPanelGoesWithin600Ms) {
  makeFrame();
  openTwelve();
  frame_->floatPanel(false);
  const HWND window = floating().GetSafeHwnd();
  ASSERT_TRUE(window);
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ASSERT_EQ(grid().currentRow, 0);
  // The tap needs a second cell in the first grid row to land on.
  ASSERT_GE(grid().columns, 2);
  // The second cell of the first grid row.
  const int x = (grid().paintRect.left + grid().paintRect.right) * 3 / 4;
  const int y = grid().paintRect.top + 30;
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  // Press and release are at the same point, well within the 50 pixel slop, so the release counts
  // as a tap.
  clock_.tick += 80;
  SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  EXPECT_EQ(grid().currentRow, 1);
  // The divisor shortens the 3000 ms fade to 3000 / 5 = 600 ms, the limit checked at the end.
  EXPECT_EQ(floating().fade().fadeDivisor, 5);
  uint32_t elapsed = 0;
  // The 2000 ms bound ends the loop if the panel never goes; six ticks of 100 ms should be enough.
  while (IsWindow(window) && elapsed < 2000) {
    clock_.tick += 100;
    elapsed += 100;
    SendMessageW(window, WM_TIMER, CReaderSideFloating::kFadeTimer, 0);
  }
  EXPECT_FALSE(IsWindow(window));
  EXPECT_LE(elapsed, 600u);
}

TEST_F(ThumbnailPanelsTest, ASidewaysDragResizesThePanelAndAVerticalOneScrolls) {
  makeFrame();
  openTwelve();
  frame_->dockPanel(false);
  ::RedrawWindow(bar().GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const HWND window = bar().GetSafeHwnd();
  const int32_t before = grid().panelWidth;
  // Over the thumbnails, 51 pixels to the right: from there on the left panel's edge
  // follows the pointer.
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 200));
  clock_.tick += 10;
  SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(150, 200));
  // The slop has to be exceeded: |100 - 150| = 50 is not greater than 50, while 51 in the next
  // move is.
  EXPECT_EQ(grid().panelWidth, before) << "50 pixels are not yet a resize";
  SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(151, 200));
  // The move that starts the resize changes nothing yet, because dragOffset is taken from that
  // very position. Only the way from 151 on counts, so 191 adds 40 and not 91.
  EXPECT_EQ(grid().panelWidth, before);
  clock_.tick += 10;
  SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(191, 210));
  SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(191, 210));
  EXPECT_EQ(grid().panelWidth, before + 40);
  // The release comes with dragOffset set, so the grid gets a tap threshold of 0.
  EXPECT_EQ(grid().currentRow, 0) << "a resize is no tap";
  EXPECT_TRUE(grid().following());
  CRect barRect;
  bar().GetWindowRect(&barRect);
  EXPECT_EQ(barRect.Width(), grid().panelWidthPixels() + grid().gripWidth());

  // Down 60 first: a scroll; sideways after that stays a scroll.
  grid().scrollY = 0;
  const int32_t width = grid().panelWidth;
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 300));
  clock_.tick += 10;
  // 60 pixels vertically with none sideways sets verticalDrag. The next move is 70 pixels sideways
  // of the press, enough for a resize had it come first.
  SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, 240));
  clock_.tick += 10;
  SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(170, 230));
  // A long rest before the release, so that no fling is expected to add to the distance.
  clock_.tick += 1000;
  SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(170, 230));
  EXPECT_EQ(grid().panelWidth, width);
  // The content follows the pointer from y = 300 up to 230, which is 70 pixels.
  EXPECT_EQ(grid().scrollY, 70);
}

TEST_F(ThumbnailPanelsTest, PanelWidthIsKeptInUnitsAndClampedToTheFrame) {
  makeFrame();
  openTwelve();
  frame_->dockPanel(true);
  struct Case {
    const char* what;
    float scale;
    int32_t units;
    int32_t barWidth;  // the strip's pixels; -1: the frame's client less the grip
  };
  // The cases run one after another in the same frame, so each one sets both scale and width and
  // inherits neither from the case before.
  const Case kCases[] = {
      {"250 units at 200 %", 2.0f, 250, 500},
      {"below the least width", 1.0f, 5, 120},
      {"far beyond the frame", 1.0f, 100000, -1},
      {"at 2.15, where the cell step would be zero", 2.15f, 300, static_cast<int32_t>(300 * 2.15f)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The scale comes first, because the units set below are turned into pixels with it: 250 units
    // at 2.0 make a strip of 500.
    bar().setScale(c.scale);
    CRect client;
    frame_->GetClientRect(&client);
    grid().setPanelWidth(c.units, client.Width());
    ::testsupport::pumpFor(20);
    CRect barRect;
    bar().GetWindowRect(&barRect);
    // Cut to whole pixels: a metric of 3 at 2.15 is 6.45 and gives a grip of 6.
    const int grip = static_cast<int>(GetSystemMetrics(SM_CXDLGFRAME) * c.scale);
    if (c.barWidth < 0) {
      // The frame leaves the room of a second grip beside the bar.
      EXPECT_EQ(barRect.Width(), client.Width() - grip);
    } else {
      EXPECT_EQ(barRect.Width(), c.barWidth + grip);
      // 120 units is the least width, so the 5 of the second case is stored as 120.
      EXPECT_EQ(grid().panelWidth, std::max(c.units, 120));
    }
    ::RedrawWindow(bar().GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // Even the narrowest strip needs one column, or there would be no cell to draw the current row
    // in.
    EXPECT_GE(grid().columns, 1);
    EXPECT_FALSE(grid().drawnSelection().empty());
  }
}

TEST_F(ThumbnailPanelsTest, AHundredThousandPagesAskOnlyForTheCellsInView) {
  makeFrame();
  openTwelve();
  std::vector<model::PageSize> pages(100000, model::PageSize{612, 792});
  // Replaces only the rows; the open document still has twelve pages. The test counts requests and
  // does not look at pictures.
  grid().showPages(pages);
  frame_->dockPanel(false);
  const HWND window = bar().GetSafeHwnd();
  // The first, a middle and the last row, so that both ends of the scroll range are covered.
  for (int32_t row : {0, 54321, 99999}) {
    SCOPED_TRACE(row);
    grid().setCurrentRow(row);
    // Makes the next paint bring the current row into view instead of keeping the old scroll
    // position.
    grid().scrollY = model::ThumbnailGrid::kScrollToCurrent;
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    CRect client;
    bar().GetClientRect(&client);
    // The 2 stands for rows cut off at the top and bottom. A height of 650 with a pitch of 200
    // holds 3 whole rows, but scrolled by 160 it shows 40 + 3 * 200 + 10 pixels, parts of 5 rows.
    const int32_t gridRows = client.Height() / grid().rowPitch + 2;
    EXPECT_GT(grid().lastRequests, 0);
    EXPECT_LE(grid().lastRequests, gridRows * grid().columns);
    EXPECT_FALSE(grid().drawnSelection().empty()) << "the current row is in view";
  }
}

// Memory after reading a long document end to end and back with the floating panel
// shown: the page view's tiles age out after two paints, the thumbnails after 500.
TEST_F(ThumbnailPanelsTest, ScrollingFiveHundredPagesAndBackKeepsTheCacheAndTheWorkingSetBounded) {
  makeFrame();
  ASSERT_EQ(frame_->OpenFile(writePdf(L"many.pdf", fixtures::many(500)).c_str()), 1);
  frame_->floatPanel(true);
  const HWND panel = floating().GetSafeHwnd();
  ASSERT_TRUE(panel);
  const int32_t last = grid().rowCount() - 1;
  // Paints the page view and then the panel for one row, both at once, so each step ages the cache
  // by a paint of each window as real scrolling would.
  auto showRow = [&](int32_t row) {
    grid().selectRow(row);
    grid().scrollY = model::ThumbnailGrid::kScrollToCurrent;  // the grid jumps along
    ::RedrawWindow(grid().GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ::RedrawWindow(panel, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  };
  for (int32_t row = 0; row <= last; row += 2) showRow(row);
  // With 500 rows the way down visits the even ones and the way back from 499 the odd ones, so
  // each row is shown once.
  for (int32_t row = last; row >= 0; row -= 2) showRow(row);
  // The many paints take real time, but the injected clock never reaches the panel's hide
  // deadline.
  ASSERT_TRUE(IsWindow(panel)) << "the panel's clock stood still";
  ASSERT_TRUE(waitForThumbnails(panel));
  const size_t tiles = grid().visiblePages().size();
  // Two paints' worth of page tiles plus 500 for the thumbnails: with 3 visible pages the limit is
  // 506.
  EXPECT_LE(frame_->renderScheduler().cached().size(), 2 * tiles + CReaderThumbnailsView::kRetention);
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters));
  // Stays below 2^32, so the unsigned product does not overflow before the comparison.
  EXPECT_LE(counters.WorkingSetSize, 300u * 1024 * 1024);
  // Puts the measured values in the log even when the test passes, so that growth below the limits
  // can be noticed.
  std::printf("[ P4 ] cache %zu renders, working set %zu MB\n", frame_->renderScheduler().cached().size(),
              static_cast<size_t>(counters.WorkingSetSize / (1024 * 1024)));
}

// pageLabel is static and needs no window, so this test does without the frame and the engine.
TEST(ThumbnailLabels, PageNumbersBelowOneAreADot) {
  struct Case {
    int32_t number;
    const wchar_t* suffix;
    const wchar_t* label;
  };
  // The suffix stays when the number is replaced: -5 with " L" gives ". L". Zero counts as below
  // 1, and 1 is the first number printed as such.
  const Case kCases[] = {
      {1, L"", L"1"}, {12, L" L", L"12 L"}, {0, L"", L"."}, {0, L" R", L". R"}, {-5, L" L", L". L"},
  };
  for (const Case& c : kCases) {
    wchar_t label[32];
    CReaderThumbnailsView::pageLabel(c.number, c.suffix, label, 32);
    EXPECT_STREQ(label, c.label);
  }
}

}  // namespace
}  // namespace reader
