// The select tool's paint: the dash and rim values of the selection image in both modes,
// the dashes' phase and the resampling through the display transform, and the lasso dots'
// colours.
#include "platform/stroke/tools/select/SelectPaint.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/bitmap/wBitmap32.h"

namespace quillora {
namespace stroke {
namespace {

std::string hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", v);
  return text;
}

struct PixelCase {
  const char* what;
  uint16_t layer;  // the image pixel: coverage high byte, grey low byte
  int index;       // dash index
  SelectPaint::Mode mode;
  uint32_t before;
  uint32_t after;
};

// Over a transparent target a pixel takes the source colour at the source alpha, so the
// alpha byte shows the composited alpha directly.
const PixelCase kPixels[] = {
    {"rim 0x6EFF on a black dash: full alpha (edge 110 is 255)", 0x6EFF, 8, SelectPaint::kOrdinary, 0, 0xFF000000},
    {"rim 0x6EFF on a grey dash: the dash's alpha 63", 0x6EFF, 0, SelectPaint::kOrdinary, 0, 0x3F7F7F7F},
    {"rim 0x0100 on a black dash: 255 x 4 / 255", 0x0100, 8, SelectPaint::kOrdinary, 0, 0x04000000},
    {"rim 0x0100 on a grey dash: 63 x 4 / 255 is 0, nothing", 0x0100, 3, SelectPaint::kOrdinary, 0, 0},
    {"inside 0x6F00: grey 0 at alpha 63", 0x6F00, 8, SelectPaint::kOrdinary, 0, 0x3F000000},
    {"inside 0xFF80: its grey at alpha 63, whatever the dash", 0xFF80, 12, SelectPaint::kOrdinary, 0, 0x3F808080},
    {"inside over opaque white: grey 0 at 63 darkens it", 0x6F00, 8, SelectPaint::kOrdinary, 0xFFFFFFFF, 0xFFC0C0C0},
    {"rim on a grey dash over opaque white", 0x6EFF, 0, SelectPaint::kOrdinary, 0xFFFFFFFF, 0xFFDFDFDF},
    {"nothing drawn there", 0x0000, 8, SelectPaint::kOrdinary, 0xFF123456, 0xFF123456},
    {"pinned: an opaque pixel leaves the target as it was", 0xFF40, 8, SelectPaint::kPinned, 0xFF123456, 0xFF123456},
    {"pinned: the rim carries the dash", 0x6EFF, 8, SelectPaint::kPinned, 0, 0xFF000000},
    {"pinned: the rim at 0x0100 on a black dash", 0x0100, 9, SelectPaint::kPinned, 0, 0x04000000},
    {"pinned: beyond 0x6F the rim still carries the dash", 0x8000, 0, SelectPaint::kPinned, 0, 0x3F7F7F7F},
};

TEST(SelectPaint, SelectionPixelsTakeTheDashOnTheRimAndGreyInside) {
  for (const PixelCase& c : kPixels) {
    uint32_t pixel = c.before;
    SelectPaint::compositeSelectionPixel(pixel, c.layer, c.index, c.mode);
    EXPECT_EQ(hex(pixel), hex(c.after)) << c.what;
  }
}

// A 16-pixel row of rim in the image: the dashes are black where (x + y + phase) & 15 is 8
// or more, and move by one pixel when the phase does (every 50 ms).
TEST(SelectPaint, DashesFollowThePhaseAndTheImageIsResampledWhereItIsShown) {
  Ptr<bitmap::wBitmap16> image = bitmap::wBitmap16::create(20, 22);
  image->Clear();
  auto* pixels = reinterpret_cast<uint16_t*>(image->pixels());
  for (int x = 0; x < 16; ++x) pixels[3 * image->pitch() + x] = 0x6EFF;
  Ptr<bitmap::wBitmap32> target = bitmap::wBitmap32::create(40, 30);
  const auto blackAt = [&](int x, int y) { return target->row(y)[x] == 0xFF000000u; };

  for (const int phase : {0, 1, 15}) {
    target->FillRect(0, 0, 40, 30, 0);
    SelectPaint::drawSelection(target.get(), IRect(0, 0, 20, 22), 0, 0, *image, Matrix23(), SelectPaint::kOrdinary,
                               phase);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(blackAt(x, 3), ((x + 3 + phase) & 15) >= 8) << phase << " " << x;
  }
  EXPECT_EQ(SelectPaint::phaseAt(1049), SelectPaint::phaseAt(1000));
  EXPECT_EQ(SelectPaint::phaseAt(1050), (SelectPaint::phaseAt(1000) + 1) & 15);

  // Shown 10 pixels right and 5 down (the display inverse maps back by that), drawn
  // with the view at (2, 1) of the target.
  target->FillRect(0, 0, 40, 30, 0);
  SelectPaint::drawSelection(target.get(), IRect(0, 0, 38, 29), 2, 1, *image, Matrix23(1, 0, 0, 1, -10, -5),
                             SelectPaint::kOrdinary, 0);
  int drawn = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      if (target->row(y)[x] == 0) continue;
      ++drawn;
      EXPECT_EQ(y, 3 + 5 + 1) << x;
      EXPECT_TRUE(x >= 12 && x < 28) << x;
    }
  }
  EXPECT_EQ(drawn, 16);
  // Pixels mapped just left of the image truncate into its first column.
  target->FillRect(0, 0, 40, 30, 0);
  SelectPaint::drawSelection(target.get(), IRect(0, 0, 20, 22), 0, 0, *image, Matrix23(1, 0, 0, 1, 0.5f, 0),
                             SelectPaint::kOrdinary, 0);
  EXPECT_NE(target->row(3)[15], 0u);
  SelectPaint::drawSelection(nullptr, IRect(0, 0, 20, 22), 0, 0, *image, Matrix23(), SelectPaint::kOrdinary, 0);
}

TEST(SelectPaint, LassoDotsShowAYellowCoreABlackRingAndASoftRim) {
  struct Entry {
    int c;
    SelectPaint::Argb colour;
  };
  const Entry kTable[] = {{0, {0, 0, 0, 0}},         {15, {127, 0, 0, 0}},      {30, {255, 0, 0, 0}},
                          {31, {255, 0, 0, 0}},      {89, {255, 0, 0, 0}},      {90, {255, 0, 0, 0}},
                          {105, {255, 127, 127, 0}}, {119, {255, 246, 246, 0}}, {120, {255, 255, 255, 0}},
                          {255, {255, 255, 255, 0}}};
  for (const Entry& e : kTable) {
    const SelectPaint::Argb& got = SelectPaint::dotColour(static_cast<uint8_t>(e.c));
    EXPECT_EQ(got.a, e.colour.a) << e.c;
    EXPECT_EQ(got.r, e.colour.r) << e.c;
    EXPECT_EQ(got.g, e.colour.g) << e.c;
    EXPECT_EQ(got.b, e.colour.b) << e.c;
  }

  // One dot of radius 5 at (10, 10) of the coverage, drawn with the view at (3, 2).
  Ptr<bitmap::wBitmap8> coverage = bitmap::wBitmap8::create(24, 22);
  coverage->Clear();
  IRect clip = IRect::unbounded();
  coverage->FillGradationalCircle(10.0f, 10.0f, 0.0f, 5.0f, &clip);
  Ptr<bitmap::wBitmap32> target = bitmap::wBitmap32::create(30, 30);
  target->FillRect(0, 0, 30, 30, 0xFFFFFFFF);
  SelectPaint::drawDots(target.get(), IRect(0, 0, 24, 22), 3, 2, coverage.get());
  EXPECT_EQ(hex(target->row(12)[13]), "FFFFFF00") << "the core";
  EXPECT_EQ(hex(target->row(12)[17]), "FF000000") << "the ring, 4 pixels out";
  EXPECT_EQ(hex(target->row(12)[20]), "FFFFFFFF") << "outside";
  EXPECT_EQ(hex(target->row(2)[3]), "FFFFFFFF");
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
