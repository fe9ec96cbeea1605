#include "platform_windows/gdi/wDC.h"

#include "platform_windows/gdi/RenderBitmapPool.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform_windows {
namespace {

using quillora::Ptr;

Ptr<wDC> request(int32_t width, int32_t height, int32_t emphasis) {
  return wDC::create(width, height, 2.0f, 10, 20, 1.5f, 1, emphasis, 7);
}

// Memory rows, the first being the picture's bottom row.
void setRows(wDC& dc, const std::vector<std::vector<uint32_t>>& rows) {
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) dc.bits()[r * static_cast<size_t>(dc.width) + c] = rows[r][c];
  }
}

std::vector<std::vector<uint32_t>> rowsOf(const wDC& dc) {
  std::vector<std::vector<uint32_t>> rows(static_cast<size_t>(dc.height));
  for (int32_t r = 0; r < dc.height; ++r) {
    rows[static_cast<size_t>(r)].assign(dc.bits() + r * dc.width, dc.bits() + (r + 1) * dc.width);
  }
  return rows;
}

// Grey g in red and green, blue 255, opaque: only red and green feel the filter.
uint32_t grey(uint32_t g, uint32_t top = 0xFF) { return (top << 24) | (g << 16) | (g << 8) | 0xFF; }

TEST(wDC, CreateHoldsTheDescriptionWithoutPixels) {
  const Ptr<wDC> dc = request(30, 20, 3);
  EXPECT_EQ(quillora::JObject::refCount(dc.get()), 1);
  EXPECT_EQ(dc->dc(), nullptr);
  EXPECT_EQ(dc->bits(), nullptr);
  EXPECT_EQ(dc->ownerValue, 0);
  EXPECT_EQ(dc->ownerFlag, 0);
  EXPECT_FALSE(dc->matchesSource(L"c:\\notes\\a.pdf"));
  EXPECT_TRUE(dc->describesSamePicture(*request(30, 20, 3)));
  EXPECT_FALSE(dc->describesSamePicture(*request(30, 20, 4)));
}

TEST(wDC, CreateBitmapIsWhiteAndKeepsItsPixelsWhenAskedAgain) {
  const Ptr<wDC> dc = request(5, 4, 0);
  ASSERT_EQ(dc->createBitmap(), 1);
  ASSERT_NE(dc->dc(), nullptr);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(dc->bits()[i] & 0xFFFFFF, 0xFFFFFFu) << i;
  HDC first = dc->dc();
  uint32_t* pixels = dc->bits();
  pixels[7] = 0x123456;
  EXPECT_EQ(dc->createBitmap(), 1);
  EXPECT_EQ(dc->dc(), first);
  EXPECT_EQ(dc->bits(), pixels);
  EXPECT_EQ(pixels[7], 0x123456u);
  // Bottom-up: GDI's top row is the last memory row.
  const RECT top = {0, 0, 5, 1};
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  FillRect(dc->dc(), &top, black);
  GdiFlush();
  EXPECT_EQ(dc->bits()[3 * 5] & 0xFFFFFF, 0u);
}

// A request let go of leaves its bitmap for the next request of the same size, which
// gets it white and with the context as made, whatever the first one did to it.
TEST(wDC, ANewRequestOfTheSameSizeTakesTheBitmapLetGoOfWhiteAndAsMade) {
  RenderBitmapPool::shared().clear();
  uint32_t* first = nullptr;
  {
    const Ptr<wDC> used = request(6, 5, 0);
    ASSERT_EQ(used->createBitmap(), 1);
    first = used->bits();
    for (int i = 0; i < 30; ++i) used->bits()[i] = 0x00102030;
    SelectObject(used->dc(), GetStockObject(BLACK_BRUSH));
    SelectObject(used->dc(), GetStockObject(WHITE_PEN));
    SetBkColor(used->dc(), RGB(1, 2, 3));
    SetBkMode(used->dc(), TRANSPARENT);
  }
  EXPECT_EQ(RenderBitmapPool::shared().kept(), 1u);

  const Ptr<wDC> otherSize = request(5, 6, 0);
  ASSERT_EQ(otherSize->createBitmap(), 1);
  EXPECT_NE(otherSize->bits(), first);

  const Ptr<wDC> again = request(6, 5, 0);
  ASSERT_EQ(again->createBitmap(), 1);
  EXPECT_EQ(again->bits(), first);
  EXPECT_EQ(RenderBitmapPool::shared().kept(), 0u);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(again->bits()[i] & 0xFFFFFF, 0xFFFFFFu) << i;
  EXPECT_EQ(GetBkColor(again->dc()), RGB(255, 255, 255));
  EXPECT_EQ(GetBkMode(again->dc()), OPAQUE);
  EXPECT_EQ(GetCurrentObject(again->dc(), OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(GetCurrentObject(again->dc(), OBJ_PEN), GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetCurrentObject(again->dc(), OBJ_BITMAP), again->bitmap());
  // Drawing through the context still lands in the pixels.
  const RECT top = {0, 0, 6, 1};
  FillRect(again->dc(), &top, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  GdiFlush();
  EXPECT_EQ(again->bits()[4 * 6] & 0xFFFFFF, 0u);
}

// The pool keeps a bounded number of bitmaps and bytes; the oldest go first.
TEST(wDC, ThePoolOfBitmapsLetGoOfStaysBounded) {
  RenderBitmapPool::shared().clear();
  const size_t many = RenderBitmapPool::kMaxBitmaps + 8;
  {
    std::vector<Ptr<wDC>> made;
    for (size_t i = 0; i < many; ++i) {
      made.push_back(request(16 + static_cast<int32_t>(i), 16, 0));
      ASSERT_EQ(made.back()->createBitmap(), 1);
    }
  }
  EXPECT_EQ(RenderBitmapPool::shared().kept(), RenderBitmapPool::kMaxBitmaps);
  // The first ones let go of went first; the last is still there.
  const Ptr<wDC> oldest = request(16, 16, 0);
  ASSERT_EQ(oldest->createBitmap(), 1);
  EXPECT_EQ(RenderBitmapPool::shared().kept(), RenderBitmapPool::kMaxBitmaps);
  const Ptr<wDC> newest = request(16 + static_cast<int32_t>(many) - 1, 16, 0);
  ASSERT_EQ(newest->createBitmap(), 1);
  EXPECT_EQ(RenderBitmapPool::shared().kept(), RenderBitmapPool::kMaxBitmaps - 1);
  // Too large to keep (a quarter of the pool's bytes and more): deleted at once.
  {
    const Ptr<wDC> large = request(2048, 2048, 0);
    ASSERT_EQ(large->createBitmap(), 1);
  }
  EXPECT_EQ(RenderBitmapPool::shared().kept(), RenderBitmapPool::kMaxBitmaps - 1);
  RenderBitmapPool::shared().clear();
  EXPECT_EQ(RenderBitmapPool::shared().kept(), 0u);
}

TEST(wDC, CreateBitmapRefusesAnEmptyArea) {
  for (const auto& size : {std::make_pair(0, 10), std::make_pair(10, 0), std::make_pair(-3, 4)}) {
    const Ptr<wDC> dc = request(size.first, size.second, 0);
    EXPECT_EQ(dc->createBitmap(), 0);
    EXPECT_EQ(dc->dc(), nullptr);
    EXPECT_EQ(dc->bits(), nullptr);
  }
}

// A 4 x 4 picture: only the inner 2 x 2 pixels change, in memory order, each reading
// its already filtered left and previous-row neighbours.
TEST(wDC, EmphasisFiltersTheInnerPixelsInMemoryOrder) {
  struct Case {
    const char* what;
    int32_t emphasis;
    std::vector<std::vector<uint32_t>> before, after;
  };
  const uint32_t W = grey(255);
  const Case cases[] = {
      // w = 0.5: (1,2) sees 200 + 100 + 2 x 255 = 810, so 255 - 105 = 150; (2,1) as well;
      // (2,2) sees its filtered neighbours 150 + 150 + 2 x 255, so 100 - 105 = 0.
      {"darken, weight 14/28",
       14,
       {{W, W, W, W}, {W, grey(200), W, W}, {W, W, grey(100), W}, {W, W, W, W}},
       {{W, W, W, W}, {W, grey(200, 0), grey(150, 0), W}, {W, grey(150, 0), grey(0, 0), W}, {W, W, W, W}}},
      // w = 5/28: trunc(210 x 0.1786) = 37 for (1,2) and (2,1); (2,2): trunc(74 x 0.1786) = 13.
      {"darken, weight 5/28",
       5,
       {{W, W, W, W}, {W, grey(200), W, W}, {W, W, grey(100), W}, {W, W, W, W}},
       {{W, W, W, W}, {W, grey(200, 0), grey(218, 0), W}, {W, grey(218, 0), grey(87, 0), W}, {W, W, W, W}}},
      // w = 0.5, lightening: each inner pixel gains half the sum of its neighbours.
      {"lighten, weight 14/28",
       -14,
       {{0, 0, 0, 0}, {0, 0, 40 << 8, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
       {{0, 0, 0, 0}, {0, 20 << 8, 50 << 8, 0}, {0, 10 << 8, 30 << 8, 0}, {0, 0, 0, 0}}},
      {"white page, darkening",
       7,
       {{W, W, W, W}, {W, W, W, W}, {W, W, W, W}, {W, W, W, W}},
       {{W, W, W, W}, {W, grey(255, 0), grey(255, 0), W}, {W, grey(255, 0), grey(255, 0), W}, {W, W, W, W}}},
  };
  for (const Case& c : cases) {
    const Ptr<wDC> dc = request(4, 4, c.emphasis);
    ASSERT_EQ(dc->createBitmap(), 1);
    setRows(*dc, c.before);
    dc->applyEmphasis();
    EXPECT_EQ(rowsOf(*dc), c.after) << c.what;
  }
}

TEST(wDC, EmphasisLeavesNarrowPicturesAndLevelZeroAlone) {
  struct Case {
    int32_t width, height, emphasis;
  };
  for (const Case& c : {Case{2, 5, 7}, Case{5, 2, -7}, Case{1, 1, 7}, Case{4, 4, 0}}) {
    const Ptr<wDC> dc = request(c.width, c.height, c.emphasis);
    ASSERT_EQ(dc->createBitmap(), 1);
    for (int32_t i = 0; i < c.width * c.height; ++i) dc->bits()[i] = 0x00102030u * static_cast<uint32_t>(i + 1);
    const auto before = rowsOf(*dc);
    dc->applyEmphasis();
    EXPECT_EQ(rowsOf(*dc), before) << c.width << " x " << c.height << ", level " << c.emphasis;
  }
  request(4, 4, 7)->applyEmphasis();  // no pixels: nothing happens
}

}  // namespace
}  // namespace platform_windows
