// The popups above the band, the crop tool's option list and the select tool's menu, on a
// placed bar with a memory surface and a hand-set clock: what the window shows of each
// (the part presented last, read from the surface) while it fades in and out, frame by
// frame, with no press in between; and the tool buttons' panels when one tool follows
// another.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/view/controlbar/BarButtonTestSupport.h"
#include "platform/view/controlbar/BarTextsTestSupport.h"
#include "platform/view/controlbar/CropToolButton.h"
#include "platform/view/controlbar/EraserToolButton.h"
#include "platform/view/controlbar/MemoryLayeredSurface.h"
#include "platform/view/controlbar/SelectToolButton.h"

namespace quillora {
namespace view {
namespace controlbar {
namespace {

using stroke::testsupport::UiDispatcher;
using testsupport::buildPictures;
using testsupport::DispatcherClock;
using testsupport::RecordingFonts;
using testsupport::TestBar;
using testsupport::ZoomListener;

// Memory services with the build's pictures and measuring fonts that keep a view of the
// surface they made.
class KeptSurfaceServices : public MemoryBarServices {
 public:
  KeptSurfaceServices(gui::AnimationClock& clock, CanvasFontFactory* fonts, MemoryLayeredSurface** made)
      : MemoryBarServices(clock, &buildPictures(), fonts), made_(made) {}
  std::unique_ptr<LayeredSurface> createSurface() override {
    auto surface = std::make_unique<MemoryLayeredSurface>();
    *made_ = surface.get();
    return surface;
  }

 private:
  MemoryLayeredSurface** made_;
};

// A bar over a 500 x 200 window at (100, 50), its band 50 rows high, slid in.
class BarPopupFadesTest : public ::testing::Test {
 protected:
  static constexpr int kLeft = 100, kTop = 50, kWidth = 500, kHeight = 200, kBandTop = 150;

  void SetUp() override {
    bar->setBounds(kLeft, kTop, kWidth, kHeight);
    advance(ControlBar::kShowDelayMs);
    advance(ControlBar::kSlideMs);
    ASSERT_FALSE(bar->sliding());
  }
  void advance(uint32_t ms) {
    dispatcher.now += ms;
    dispatcher.onTimer();
  }
  uint32_t now() { return dispatcher.now.load(); }
  // A press and release at bar coordinates.
  void tap(float x, float y) {
    bar->onDown(static_cast<float>(kLeft) + x, static_cast<float>(kTop + kBandTop) + y);
    bar->onUp(static_cast<float>(kLeft) + x, static_cast<float>(kTop + kBandTop) + y);
  }
  // The alpha the window shows at bar coordinates: 0 outside the part presented last.
  int shownAlpha(int x, int y) {
    if (bar->presents.empty()) return 0;
    const TestBar::Present& p = bar->presents.back();
    const int sx = x, sy = kBandTop + y;
    if (sx < p.src.x || sx >= p.src.x + p.size.cx || sy < p.src.y || sy >= p.src.y + p.size.cy) return 0;
    return static_cast<int>(surface->pixel(sx, sy) >> 24);
  }

  UiDispatcher dispatcher;  // first: the bar registers with it
  DispatcherClock clock{dispatcher};
  RecordingFonts fonts;
  MemoryLayeredSurface* surface = nullptr;
  std::vector<std::string> log;
  ZoomListener listener;
  std::unique_ptr<TestBar> bar = std::make_unique<TestBar>(
      &listener, 0.25f, std::make_unique<KeptSurfaceServices>(clock, &fonts, &surface), &log);
};

// Each popup's box, sampled right of its text, at 0, 250 and 500 ms after the press that
// opens it and after the press (on the bare band) that closes it; the redraws come from
// the fade alone. The list and the menu fade in over 500 ms, out over 300 ms.
TEST_F(BarPopupFadesTest, EachFadeFrameIsPresented) {
  CropToolButton crop(bar.get(), 2, nullptr);
  SelectToolButton select(bar.get(), 3);
  struct Case {
    const char* what;
    ToolButton* button;
    float panelWidth;
    float openX;  // the cell or menu button that opens the popup
    std::function<bool()> open;
    std::function<int()> alpha;  // the box's alpha as the window shows it
  };
  const Case cases[] = {
      {"crop destination list", &crop, 140, 60 + 4 * 20 + 1, [&] { return crop.openList() != nullptr; },
       [&] {
         const CropToolButton::ExtraButtons* list = crop.openList();
         return shownAlpha(list ? list->right() - 3 : 157, -5);
       }},
      {"select menu", &select, 320, 60 + 15 * 20, [&] { return select.openMenu() != nullptr; },
       [&] {
         const SelectToolButton::ExtraButtons* menu = select.openMenu();
         return shownAlpha(menu ? menu->deleteRight() - 5 : 370, -15);
       }},
  };
  struct Frame {
    uint32_t after;
    int alpha;
  };
  const Frame opening[] = {{0, 0}, {250, 128}, {500, 255}};
  const Frame closing[] = {{0, 255}, {250, 42}, {500, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bar->items = {c.button};
    c.button->layout(30, 60, c.panelWidth, 40);
    c.button->applyTool(now(), 1);
    advance(ToolButton::kPanelMs);

    tap(c.openX, 10);
    ASSERT_TRUE(c.open());
    uint32_t at = 0;
    for (const Frame& f : opening) {
      advance(f.after - at);
      at = f.after;
      EXPECT_TRUE(c.open()) << "opened " << f.after << " ms ago";
      EXPECT_NEAR(c.alpha(), f.alpha, 1) << "opened " << f.after << " ms ago";
    }
    advance(100);
    tap(10, 10);
    at = 0;
    for (const Frame& f : closing) {
      advance(f.after - at);
      at = f.after;
      EXPECT_NEAR(c.alpha(), f.alpha, 1) << "closed " << f.after << " ms ago";
    }
    EXPECT_FALSE(c.open());
    // The band and the raised button remain; nothing of the popup.
    EXPECT_GT(bar->presents.back().src.y, kBandTop - 40);
  }
}

// One tool chosen after another, as the mode bars do it (the new one applied, the one
// before let go), between the tools that are not pens: the new button rises and its panel
// fades in while the old one's fades out, each frame asked for by the animations
// themselves. 400 ms later, with no press in between, the window shows the band as the
// bar draws it now: both panels at their ends, nothing frozen half-way.
TEST_F(BarPopupFadesTest, AToolChosenAfterAnotherFadesItsPanelInToTheEnd) {
  EraserToolButton eraser(bar.get(), 1, nullptr);
  CropToolButton crop(bar.get(), 2, nullptr);
  SelectToolButton select(bar.get(), 3);
  // The mode bars' places: the panels open between the eraser and the third tool.
  eraser.layout(30, 50, 240, 40);
  crop.layout(310, 50, 240, 40);
  select.layout(310, 50, 240, 40);
  struct Case {
    const char* what;
    ToolButton* first;
    ToolButton* then;
    float thenX;
  };
  const Case cases[] = {
      {"eraser, then crop", &eraser, &crop, 310},
      {"crop, then eraser", &crop, &eraser, 30},
      {"eraser, then select", &eraser, &select, 310},
      {"select, then eraser", &select, &eraser, 30},
  };
  // The band's rows as the surface holds them.
  const auto band = [&] {
    std::vector<uint32_t> rows;
    for (int y = kBandTop - 30; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) rows.push_back(surface->pixel(x, y));
    }
    return rows;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bar->items = {c.first, c.then};
    c.first->applyTool(now(), 1);
    advance(ToolButton::kPanelMs + 100);
    ASSERT_TRUE(c.first->isActive());

    tap(c.thenX, 10);
    c.first->deactivate(now());
    ASSERT_TRUE(c.then->isActive());
    for (int frame = 0; frame < 8; ++frame) advance(50);
    const std::vector<uint32_t> shown = band();
    bar->redraw();
    EXPECT_TRUE(shown == band()) << "the window shows a frame of the change, not its end";
    EXPECT_EQ(c.then->panelAlphaAt(now()), 255);
    EXPECT_EQ(c.first->panelAlphaAt(now()), 0);
    c.then->deactivate(now());
    advance(ToolButton::kPanelMs + 100);
  }
}

}  // namespace
}  // namespace controlbar
}  // namespace view
}  // namespace quillora
