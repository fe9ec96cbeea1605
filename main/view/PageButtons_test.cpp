// The side buttons of the page views on a fake view: their boxes, pictures, presses and
// the page turns and inserts they start. Pictures from the resources through GDI+.
#include "main/view/PageButtons.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "main/view/CMainControlBar.h"
#include "main/view/DocumentBarTestSupport.h"
#include "platform/HandlerTestSupport.h"
#include "platform/document/PictureTestSupport.h"
#include "platform/view/ToolsInfo.h"
#include "platform/view/controlbar/ControlBarTestSupport.h"
#include "platform/view/controlbar/MemoryBarServices.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/layered/GdiplusBarPictures.h"

namespace main {
namespace view {
namespace {

using quillora::Bytes;
using quillora::Ptr;
using quillora::bitmap::wBitmap32;
using Strings = std::vector<std::string>;

constexpr int32_t kW = 1280, kH = 800, kSide = 36;
constexpr DWORD kPageColour = 0xFFFFFFFF;

Ptr<wBitmap32> clearedBitmap(int32_t w, int32_t h, DWORD value = 0) {
  Ptr<wBitmap32> b = wBitmap32::create(w, h);
  b->FillRect(0, 0, w, h, value);
  return b;
}

// The page view's side: a page of 880 x 660 at (200, 40), notes what the buttons ask.
class FakePageView : public PageButtonHost {
 public:
  int32_t index = 1;
  int32_t count = 3;
  bool hasDocument = true;
  quillora::view::controlbar::ControlBar* theBar = nullptr;
  Bytes cached = quillora::view::ToolsInfo::defaultBlob();
  Strings calls;
  int recomposes = 0;
  Ptr<wBitmap32> page = clearedBitmap(880, 660, 0xFF808080);

  Geometry geometry() override { return {kW, kH, 200, 40, 880, 660, kPageColour}; }
  int32_t pageIndex() override { return index; }
  int32_t pageCount() override { return count; }
  void releaseStrokes() override { calls.push_back("releaseStrokes"); }
  void requestRecompose() override { ++recomposes; }
  void drawShadow(wBitmap32*, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
  Ptr<wBitmap32> takePagePicture() override {
    Ptr<wBitmap32> leaving = page;
    page = clearedBitmap(880, 660);
    return leaving;
  }
  void restorePagePicture(Ptr<wBitmap32> restored) override { page = std::move(restored); }
  void gotoPage(int32_t to) override {
    calls.push_back("gotoPage " + std::to_string(to));
    index = to;
  }
  BOOL insertBlankPage(BOOL after) override {
    if (!hasDocument) return FALSE;
    calls.push_back(after ? "insert after" : "insert before");
    ++count;
    if (after) ++index;
    return TRUE;
  }
  quillora::view::controlbar::ControlBar* bar() override { return theBar; }
  Bytes cachedToolsBlob() override { return cached; }
  bool rightToLeft() override { return false; }

  int turns() const {
    int n = 0;
    for (const auto& c : calls) n += c.rfind("gotoPage", 0) == 0 || c.rfind("insert", 0) == 0;
    return n;
  }
};

class PageButtonsTest : public ::testing::Test {
 protected:
  PageButtonsTest() { buttons.updateSideButtonResource(kSide); }

  platform_windows::GdiplusSession gdiplus;
  platform_windows::GdiplusBarPictures pictures{GetModuleHandleW(nullptr)};
  FakePageView view;
  PageButtons buttons{&view, &pictures};
  uint32_t now = 5000;
};

// Boxes of side x side: mid height and 8/14 of it on each edge for the page buttons, 9/14
// for the add buttons; the integer bounds are inside.
TEST_F(PageButtonsTest, HitTestsUseTheIntegerBoxesBoundsIncluded) {
  struct Case {
    float x, y;
    const char* button;  // null: none
  };
  const Case cases[] = {
      {0, 400, "leftPageButtonL"},      {36, 436, "leftPageButtonL"},     {36.01f, 420, nullptr},
      {18, 399.99f, nullptr},           {10, 457, "rightPageButtonL"},    {10, 493, "rightPageButtonL"},
      {10, 493.5f, nullptr},            {1244, 400, "rightPageButtonR"},  {1280, 436, "rightPageButtonR"},
      {1243.9f, 410, nullptr},          {1260, 457, "leftPageButtonR"},   {0, 514, "leftAddButton"},
      {36, 550, "leftAddButton"},       {1262, 550, "rightAddButton"},    {1262, 550.5f, nullptr},
      {640, 400, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    PageButtons fresh(&view, &pictures);
    fresh.updateSideButtonResource(kSide);
    const PageTouchable* expected = nullptr;
    const std::string name = c.button ? c.button : "";
    if (name == "leftPageButtonL") expected = &fresh.leftPageButtonL();
    if (name == "rightPageButtonL") expected = &fresh.rightPageButtonL();
    if (name == "rightPageButtonR") expected = &fresh.rightPageButtonR();
    if (name == "leftPageButtonR") expected = &fresh.leftPageButtonR();
    if (name == "leftAddButton") expected = &fresh.leftAddButton();
    if (name == "rightAddButton") expected = &fresh.rightAddButton();
    EXPECT_EQ(fresh.hitTestButtons(c.x, c.y, now), expected);
  }
}

// The highest alpha in the box (x, y, side x side) of the target.
uint32_t maxAlpha(const wBitmap32& target, int32_t x, int32_t y) {
  uint32_t most = 0;
  for (int32_t row = y; row < y + kSide; ++row) {
    for (int32_t col = x; col < x + kSide; ++col) most = std::max(most, target.row(row)[col] >> 24);
  }
  return most;
}

// With one page neither direction is possible: the pictures at a quarter of their alpha,
// no strips, presses animate nothing, releases and the page commands turn nothing.
TEST_F(PageButtonsTest, OnePageShowsQuarterPicturesAndTurnsNothing) {
  struct Case {
    int32_t index, count;
    uint32_t most;   // the page pictures' highest alpha
    bool strips;
  };
  const Case cases[] = {{0, 1, 63, false}, {1, 3, 255, true}};
  const int32_t inset = static_cast<int32_t>(kSide * 0.15f) / 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    view.index = c.index;
    view.count = c.count;
    Ptr<wBitmap32> target = clearedBitmap(kW, kH);
    buttons.draw(target.get(), 1, now);
    EXPECT_EQ(maxAlpha(*target, inset, 400), c.most);
    EXPECT_EQ(maxAlpha(*target, inset, 457), c.most);
    EXPECT_EQ(maxAlpha(*target, kW - kSide - inset, 400), c.most);
    EXPECT_EQ(maxAlpha(*target, kW - kSide - inset, 457), c.most);
    // The add pictures do not depend on the page count.
    EXPECT_EQ(maxAlpha(*target, inset, 514), 255u);
    // The neighbour pages' slivers at both edges, in the page's height band.
    EXPECT_EQ(target->row(100)[0] == kPageColour, c.strips);
    EXPECT_EQ(target->row(100)[kW - 1] == kPageColour, c.strips);
  }

  view.index = 0;
  view.count = 1;
  view.calls.clear();
  view.recomposes = 0;
  PageTouchable* pressed = buttons.hitTestButtons(10, 410, now);
  ASSERT_EQ(pressed, &buttons.leftPageButtonL());
  EXPECT_EQ(buttons.leftPageButtonL().rippleAt(now + 500), 0);
  EXPECT_EQ(view.recomposes, 0);
  pressed->up(10, 410, now + 600);
  buttons.onPageUp(now + 700);
  buttons.onPageDown(now + 700);
  EXPECT_EQ(view.turns(), 0);
  EXPECT_FALSE(buttons.slide().turning());
}

// A release on the button turns its way; a press that leaves the button before its
// release turns nothing (page and add buttons alike) and keeps the page's pictures.
TEST_F(PageButtonsTest, PressMoveOffReleaseTurnsNothing) {
  struct Case {
    const char* name;
    float x, y;
    bool moveOff;
    const char* turn;  // null: none
  };
  const Case cases[] = {
      {"leftL", 10, 410, false, "gotoPage 0"},      {"leftL off", 10, 410, true, nullptr},
      {"rightL", 10, 470, false, "gotoPage 2"},     {"rightL off", 10, 470, true, nullptr},
      {"rightR", 1260, 410, false, "gotoPage 2"},   {"rightR off", 1260, 410, true, nullptr},
      {"leftR", 1260, 470, false, "gotoPage 0"},    {"leftR off", 1260, 470, true, nullptr},
      {"leftAdd", 10, 530, false, "insert before"}, {"leftAdd off", 10, 530, true, nullptr},
      {"rightAdd", 1260, 530, false, "insert after"}, {"rightAdd off", 1260, 530, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePageView fresh;
    PageButtons set(&fresh, &pictures);
    set.updateSideButtonResource(kSide);
    const Ptr<wBitmap32> before = fresh.page;
    PageTouchable* button = set.hitTestButtons(c.x, c.y, now);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(fresh.page, before);
    if (c.moveOff) button->move(c.x, 300, now + 100);
    button->up(c.x, c.moveOff ? 300 : c.y, now + 200);
    Strings turns;
    for (const auto& call : fresh.calls) {
      if (call != "releaseStrokes") turns.push_back(call);
    }
    EXPECT_EQ(turns, c.turn ? Strings{c.turn} : Strings{});
    EXPECT_EQ(set.slide().turning(), c.turn != nullptr);
    EXPECT_EQ(fresh.page == before, c.turn == nullptr);
  }
}

// A turn in progress ignores more; the end of its slide drops the leaving page.
TEST_F(PageButtonsTest, ATurnInProgressIgnoresMoreUntilItsSlideEnds) {
  const Ptr<wBitmap32> old = view.page;
  buttons.onPageDown(now);
  EXPECT_EQ(view.calls, Strings{"gotoPage 2"});
  ASSERT_TRUE(buttons.slide().turning());
  EXPECT_EQ(buttons.slide().leaving(), old);
  EXPECT_NE(view.page, old);
  buttons.onPageUp(now + 10);
  EXPECT_FALSE(buttons.insertPageAfter(now + 20));
  PageTouchable* pressed = buttons.hitTestButtons(10, 410, now + 30);
  ASSERT_NE(pressed, nullptr);
  pressed->up(10, 410, now + 40);
  EXPECT_EQ(view.calls, (Strings{"gotoPage 2", "releaseStrokes"}));

  // The old page slides off to the left, decelerating, to end as the previous page's
  // sliver: 5 - 200 - 880 = -1075; half-way it has gone three quarters of the way.
  bool running = false;
  PageBox arriving{};
  EXPECT_EQ(buttons.slide().advanceSlide(now, &running), 0);
  EXPECT_EQ(buttons.slide().advanceSlide(now + 250, &running), -806);
  EXPECT_TRUE(buttons.slide().advanceFly(now, &arriving));
  EXPECT_EQ(arriving, (PageBox{1280, 40, 2160, 700}));
  buttons.slide().advanceSlide(now + 499, &running);
  EXPECT_TRUE(running);
  EXPECT_TRUE(buttons.slide().turning());
  EXPECT_EQ(buttons.slide().advanceSlide(now + 500, &running), 0);
  EXPECT_FALSE(running);
  EXPECT_FALSE(buttons.slide().turning());
  EXPECT_FALSE(buttons.slide().advanceFly(now + 500, &arriving));
  buttons.onPageUp(now + 600);
  EXPECT_EQ(view.calls.back(), "gotoPage 1");
}

// An insert that finds no page or document reports FALSE and leaves no turn behind: the
// page picture comes back and a new turn may start.
TEST_F(PageButtonsTest, InsertWithoutADocumentFailsAndCancelsTheSlide) {
  view.hasDocument = false;
  const Ptr<wBitmap32> old = view.page;
  EXPECT_FALSE(buttons.insertPageAfter(now));
  EXPECT_FALSE(buttons.slide().turning());
  EXPECT_EQ(view.page, old);
  PageBox arriving{};
  EXPECT_FALSE(buttons.slide().advanceFly(now + 100, &arriving));
  bool running = true;
  EXPECT_EQ(buttons.slide().advanceSlide(now + 100, &running), 0);
  EXPECT_FALSE(running);
  // The add button then shrinks its square away.
  PageTouchable* add = buttons.hitTestButtons(1260, 530, now);
  ASSERT_EQ(add, &buttons.rightAddButton());
  add->up(1260, 530, now + 500);
  EXPECT_EQ(buttons.rightAddButton().growAt(now + 550), buttons.rightAddButton().growAt(now + 500) / 2);
  EXPECT_EQ(buttons.rightAddButton().growAt(now + 600), 0);
  view.hasDocument = true;
  buttons.onPageDown(now + 700);
  EXPECT_EQ(view.calls.back(), "gotoPage 2");
}

// After an insert the bar re-selects its tool from the tools header; the archive's blob
// is not cut. Without a bar the insert works all the same.
TEST_F(PageButtonsTest, InsertReappliesTheHeaderFromACopyAndWorksWithoutABar) {
  quillora::testsupport::UiDispatcher dispatcher;
  quillora::view::controlbar::testsupport::RecordingListener listener;
  std::vector<std::string> log;
  quillora::view::controlbar::testsupport::TestBar bar(
      &listener, 0.1f, std::make_unique<quillora::view::controlbar::MemoryBarServices>(), &log);
  view.theBar = &bar;
  const Bytes whole = view.cached;
  EXPECT_TRUE(buttons.insertPageBefore(now));
  EXPECT_EQ(view.calls.back(), "insert before");
  const int32_t header = 2 * whole.data()[0] + 2;
  ASSERT_EQ(bar.applied.size(), 1u);
  EXPECT_EQ(bar.applied[0], quillora::view::controlbar::testsupport::hexOf(Bytes(whole.data(), header)));
  EXPECT_EQ(view.cached.size(), whole.size());

  view.theBar = nullptr;
  bool running = false;
  buttons.slide().advanceSlide(now + 500, &running);
  EXPECT_TRUE(buttons.insertPageAfter(now + 600));
  EXPECT_EQ(view.calls.back(), "insert after");
}

// An insert on a page view with the document bar writes one tools record: the bar's
// header re-selects its pen, which saves the header once.
TEST_F(PageButtonsTest, AnInsertWritesAtMostOneToolsRecord) {
  quillora::testsupport::UiDispatcher dispatcher;
  quillora::view::controlbar::MemoryLayeredSurface* surface = nullptr;
  testsupport::UndoListener listener;
  CMainControlBar bar(&listener, 0.075f, std::make_unique<testsupport::TestServices>(dispatcher, &surface));
  bar.setPalmSizeUse(0);
  bar.setBounds(0, 0, kW, kH);
  bar.applyToolsInfo(view.cached);
  listener.calls.clear();
  view.theBar = &bar;
  ASSERT_TRUE(buttons.insertPageAfter(now));
  int saves = 0;
  for (const auto& call : listener.calls) saves += call.rfind("saveToolsInfo", 0) == 0;
  EXPECT_EQ(saves, 1);
  // A turn leaves the bar alone.
  bool running = false;
  buttons.slide().advanceSlide(now + 500, &running);
  listener.calls.clear();
  buttons.onPageUp(now + 600);
  EXPECT_TRUE(listener.calls.empty());
}

// The buttons at 1280 x 800 over a page, the right next-page button half-way through its
// press: page_buttons.png.
TEST_F(PageButtonsTest, PictureOfTheButtonsMidPress) {
  Ptr<wBitmap32> target = clearedBitmap(kW, kH, 0xFF3C3C3C);
  target->FillRect(200, 40, 880, 660, kPageColour);
  PageTouchable* pressed = buttons.hitTestButtons(1260, 410, now);
  ASSERT_EQ(pressed, &buttons.rightPageButtonR());
  buttons.hitTestButtons(10, 530, now);  // the left add button too
  buttons.draw(target.get(), kW / 700, now + 500);
  EXPECT_TRUE(quillora::document::testsupport::looksLikeReference(*target, "page_buttons.png"));
}

}  // namespace
}  // namespace view
}  // namespace main
