#include "platform/bitmap/BackgroundSpans.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/bitmap/wBitmap32.h"

namespace quillora {
namespace bitmap {
namespace {

constexpr int kWidth = 40, kHeight = 3;  // two whole blocks and half of one a row

struct Display {
  explicit Display(int width) : pixels(static_cast<size_t>(width) * kHeight, 0xDEADBEEFu) {
    target = {reinterpret_cast<uint8_t*>(pixels.data()), width, kHeight, width * 4, 32, true};
  }
  std::vector<uint32_t> pixels;
  DisplayTarget target;
};

Ptr<wBitmap32> pictureOfBackground() {
  Ptr<wBitmap32> b = wBitmap32::create(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    // Not every pixel opaque: the transfer makes each one so.
    for (int x = 0; x < kWidth; ++x) b->row(y)[x] = (static_cast<uint32_t>(x * 37 + y * 101) * 2654435761u) >> (x % 2);
  }
  return b;
}

void stroke(wBitmap32& layer, int from, int to, uint32_t pixel) {
  for (int y = 0; y < kHeight; ++y) {
    for (int x = from; x < to; ++x) layer.row(y)[x] = pixel;
  }
}

// The transfers an annotation's paints make, one after the other on one display, with
// the record and without it: after each, both displays hold the same pixels, whether the
// layer gains ink, loses it again (the background must come back), is drawn only in a
// box that cuts blocks, or goes to another place of the display.
TEST(BackgroundSpans, TransfersWithTheRecordGiveThePixelsOfTransfersWithout) {
  struct Step {
    const char* what;
    std::function<void(wBitmap32&)> change;
    int left, right;  // of the layer, every row
    int dstX;
  };
  std::vector<Step> steps = {
      {"a clear layer", [](wBitmap32&) {}, 0, kWidth, 0},
      {"the same again", [](wBitmap32&) {}, 0, kWidth, 0},
      {"a stroke inside a block", [](wBitmap32& l) { stroke(l, 18, 21, 0xFF2060A0u); }, 0, kWidth, 0},
      {"its translucent edge across two", [](wBitmap32& l) { stroke(l, 14, 18, 0x802060A0u); }, 0, kWidth, 0},
      {"erased, clear pixels of another colour", [](wBitmap32& l) { stroke(l, 0, kWidth, 0x00FFFFFFu); }, 0, kWidth,
       0},
      {"a box that cuts blocks", [](wBitmap32& l) { stroke(l, 5, 7, 0xC0102030u); }, 3, 27, 3},
      {"erased, the same box", [](wBitmap32& l) { stroke(l, 5, 7, 0u); }, 3, 27, 3},
      {"the whole layer after the box", [](wBitmap32&) {}, 0, kWidth, 0},
      {"a stroke in the half block", [](wBitmap32& l) { stroke(l, 35, 38, 0xFF000000u); }, 0, kWidth, 0},
      {"erased", [](wBitmap32& l) { stroke(l, 35, 38, 0u); }, 0, kWidth, 0},
      {"translucent everywhere", [](wBitmap32& l) { stroke(l, 0, kWidth, 0x80FF8000u); }, 0, kWidth, 0},
  };
  // Rows without a clear block for a while, then erased, partly and whole.
  for (int i = 0; i < 10; ++i) steps.push_back({"the same again", [](wBitmap32&) {}, 0, kWidth, 0});
  steps.push_back({"erased but one block", [](wBitmap32& l) { stroke(l, 0, 16, 0u); }, 0, kWidth, 0});
  steps.push_back({"erased", [](wBitmap32& l) { stroke(l, 16, kWidth, 0u); }, 0, kWidth, 0});
  for (int i = 0; i < 10; ++i) steps.push_back({"the same again", [](wBitmap32&) {}, 0, kWidth, 0});
  // A box without a clear block, then whole transfers that ink a block held before, then
  // all erased.
  steps.push_back({"a translucent box", [](wBitmap32& l) { stroke(l, 0, 16, 0x80FF8000u); }, 3, 14, 3});
  for (int i = 0; i < 7; ++i) {
    steps.push_back({"ink on a held block", [](wBitmap32& l) { stroke(l, 16, 32, 0xFF000000u); }, 0, kWidth, 0});
  }
  steps.push_back({"all erased", [](wBitmap32& l) { stroke(l, 0, kWidth, 0u); }, 0, kWidth, 0});
  Ptr<wBitmap32> layer = wBitmap32::create(kWidth, kHeight);
  Ptr<wBitmap32> background = pictureOfBackground();
  Display recorded(kWidth), plain(kWidth);
  BackgroundSpans spans;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change(*layer);
    ASSERT_EQ(layer->drawToVkBitmapWithBackground(step.left, 0, step.right, kHeight, recorded.target, step.dstX, 0,
                                                  background.get(), &spans),
              1);
    layer->drawToVkBitmapWithBackground(step.left, 0, step.right, kHeight, plain.target, step.dstX, 0,
                                        background.get());
    EXPECT_EQ(recorded.pixels, plain.pixels);
  }
  // After the last, whole, clear transfer the whole blocks are held, the half one is not.
  EXPECT_TRUE(spans.holds(1, 0));
  EXPECT_TRUE(spans.holds(1, 31));
  EXPECT_FALSE(spans.holds(1, 32));
}

// A display of another size, another background, or a forget leaves nothing held: the
// display may hold anything there.
TEST(BackgroundSpans, ANewDisplayOrBackgroundOrAForgetHoldsNothing) {
  Ptr<wBitmap32> layer = wBitmap32::create(kWidth, kHeight);
  Ptr<wBitmap32> background = pictureOfBackground();
  Ptr<wBitmap32> another = pictureOfBackground();
  stroke(*another, 0, kWidth, 0xFF00FF00u);
  struct Case {
    const char* what;
    std::function<void(BackgroundSpans&, Display&)> then;
    bool sameDisplay;
  };
  const Case kCases[] = {
      {"another background", [&](BackgroundSpans& s, Display& d) {
         layer->drawToVkBitmapWithBackground(0, 0, kWidth, kHeight, d.target, 0, 0, another.get(), &s);
       }, true},
      {"a forget after another writer",
       [&](BackgroundSpans& s, Display& d) {
         std::fill(d.pixels.begin(), d.pixels.end(), 0u);
         s.forget();
       },
       true},
      {"a wider display", [](BackgroundSpans&, Display&) {}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    BackgroundSpans spans;
    Display display(kWidth);
    layer->drawToVkBitmapWithBackground(0, 0, kWidth, kHeight, display.target, 0, 0, background.get(), &spans);
    c.then(spans, display);
    Display wider(kWidth + 8);
    Display& next = c.sameDisplay ? display : wider;
    layer->drawToVkBitmapWithBackground(0, 0, kWidth, kHeight, next.target, 0, 0, background.get(), &spans);
    Display plain(c.sameDisplay ? kWidth : kWidth + 8);
    layer->drawToVkBitmapWithBackground(0, 0, kWidth, kHeight, plain.target, 0, 0, background.get());
    EXPECT_EQ(next.pixels, plain.pixels);
  }
}

}  // namespace
}  // namespace bitmap
}  // namespace quillora
