/*
 * Checks the clipping shared by the bitmaps' copy, merge, merge2 and render calls, then the 16-bit
 * bitmap's layout, size limits and lack of drawing. Copies are judged by pixel values that name
 * their source position; the other calls hand clipped rows to a callback, and recording callbacks
 * note the indices without touching pixels. Starts, sizes and offsets are chosen so that a mix-up
 * between source and destination, or between width and pitch, changes the expected numbers.
 */
#include "platform/bitmap/wBitmap.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/bitmap/wBitmap16.h"
#include "platform/bitmap/wBitmap32.h"

namespace quillora {
namespace bitmap {
namespace {

using testsupport::UnallocatedBitmap32;

// Every pixel names its own place: 1000 * (y + 1) + x.
Ptr<wBitmap32> numbered(int width, int height) {
  // The y + 1 keeps every value above 0, so a 0 in a cleared destination means that nothing was
  // copied there. Values stay distinct up to a width of 1000.
  Ptr<wBitmap32> b = wBitmap32::create(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) b->row(y)[x] = static_cast<uint32_t>(1000 * (y + 1) + x);
  }
  return b;
}

// One callback row. Offsets count elements rather than bytes, and x, y is the place in the source,
// or in the bitmap itself for render, which has no source and records srcOffset as 0.
struct Span {
  int dstOffset, srcOffset, count, x, y;
  bool operator==(const Span& o) const {
    return dstOffset == o.dstOffset && srcOffset == o.srcOffset && count == o.count && x == o.x && y == o.y;
  }
};

// Lets a failed comparison of span vectors print readable fields; it has to sit in the namespace
// of Span for gtest to find it.
std::ostream& operator<<(std::ostream& os, const Span& s) {
  return os << "{dst " << s.dstOffset << ", src " << s.srcOffset << ", count " << s.count << ", at " << s.x << ","
            << s.y << "}";
}

class RecordingMerger : public wBitmap::Merger {
 public:
  void operator()(uint8_t*, int dstOffset, uint8_t*, int srcOffset, int count, int x, int y) override {
    spans.push_back({dstOffset, srcOffset, count, x, y});
  }
  std::vector<Span> spans;
};

TEST(wBitmapCopy, ClipsBothStartsAndTheFarEdges) {
  struct Case {
    const char* what;
    // Cutting one start moves the other and shrinks the size. With dstX = -2, srcX = -5 and width
    // 8, the first cut gives 0, -3 and 6, the second 3, 0 and 3, so three pixels land from column
    // 3 on.
    int dstX, dstY, width, height, srcX, srcY;
    // 1 when some pixels remain after clipping, 0 when none do.
    int result;
    // Where the first copied pixel lands and which source pixel it is, and the copied size.
    int landX, landY, fromX, fromY, copiedW, copiedH;
  };
  // Destination 8 x 6, source 10 x 5.
  const Case kCases[] = {
      {"inside", 1, 1, 3, 2, 2, 2, 1, 1, 1, 2, 2, 3, 2},
      {"negative destination start", -3, 0, 5, 2, 4, 1, 1, 0, 0, 7, 1, 2, 2},
      {"negative source start", 2, -2, 4, 4, -1, -1, 1, 3, 0, 0, 1, 3, 2},
      {"cut at the far edges", 6, 4, 10, 10, 0, 0, 1, 6, 4, 0, 0, 2, 2},
      {"both starts negative", -2, 0, 8, 2, -5, 0, 1, 3, 0, 0, 0, 3, 2},
      {"wholly outside", 8, 0, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"source start past its width", 0, 0, 4, 4, 10, 0, 0, 0, 0, 0, 0, 0, 0},
      {"empty size", 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Ptr<wBitmap32> dst = wBitmap32::create(8, 6);
    dst->Clear();
    Ptr<wBitmap32> src = numbered(10, 5);
    ASSERT_EQ(wBitmap::copy(dst.get(), c.dstX, c.dstY, c.width, c.height, src.get(), c.srcX, c.srcY), c.result);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 8; ++x) {
        const bool copied = c.result && x >= c.landX && x < c.landX + c.copiedW && y >= c.landY &&
                            y < c.landY + c.copiedH;
        // For the negative source start, destination (3, 0) expects 1000 * (1 + 0 - 0 + 1) + 0 + 3
        // - 3 = 2000, the mark of source pixel (0, 1).
        const uint32_t expected =
            copied ? static_cast<uint32_t>(1000 * (c.fromY + y - c.landY + 1) + c.fromX + x - c.landX) : 0u;
        ASSERT_EQ(dst->row(y)[x], expected) << "at " << x << "," << y;
      }
    }
  }
}

TEST(wBitmapCopy, RefusesOtherDepthsAndMissingBuffers) {
  Ptr<wBitmap32> colour = numbered(4, 4);
  Ptr<wBitmap16> grey = wBitmap16::create(4, 4);
  Ptr<wBitmap32> unallocated(new UnallocatedBitmap32());
  EXPECT_EQ(wBitmap::copy(colour.get(), 0, 0, 4, 4, grey.get(), 0, 0), 0);
  EXPECT_EQ(wBitmap::copy(grey.get(), 0, 0, 4, 4, colour.get(), 0, 0), 0);
  EXPECT_EQ(wBitmap::copy(colour.get(), 0, 0, 4, 4, unallocated.get(), 0, 0), 0);
  EXPECT_EQ(wBitmap::copy(nullptr, 0, 0, 4, 4, colour.get(), 0, 0), 0);
  // The first pixel still carries its own number, so the refused copies into this bitmap left it
  // alone.
  EXPECT_EQ(colour->row(0)[0], 1000u);
}

TEST(wBitmapCopy, MovesARegionDownWithinOneBitmap) {
  Ptr<wBitmap32> b = numbered(3, 5);
  // Source and destination rows overlap. Copying from the top down would spread row 0 over the
  // rows below; instead row y must hold what row y - 1 held, whose third pixel was 1000 * y + 2.
  ASSERT_EQ(wBitmap::copy(b.get(), 0, 1, 3, 4, b.get(), 0, 0), 1);
  for (int y = 1; y < 5; ++y) EXPECT_EQ(b->row(y)[2], static_cast<uint32_t>(1000 * y + 2)) << y;
  ASSERT_EQ(wBitmap::copy(b.get(), 1, 0, 2, 5, b.get(), 0, 0), 1);  // to the right, overlapping
  // The same hazard within a row: a pixel-by-pixel copy from the left would bring 3000 here, while
  // the old neighbour on the left was 3001.
  EXPECT_EQ(b->row(3)[2], 3001u);
}

TEST(wBitmapMerge, HandsEachClippedRowWithEachBuffersIndices) {
  // A 32-bit destination of width 20 and a 16-bit source of width 5 (pitch 8): element
  // indices follow each buffer's own pitch.
  Ptr<wBitmap32> dst = wBitmap32::create(20, 4);
  Ptr<wBitmap16> src = wBitmap16::create(5, 3);
  RecordingMerger merger;
  // The source start of -3 drops three of the six columns and moves the destination from column 10
  // to 13. Of the five rows asked for, the source has three, which land on rows 1 to 3.
  ASSERT_EQ(wBitmap::merge(dst.get(), 10, 1, 6, 5, src.get(), -3, 0, merger), 1);
  // Source column 0 lands on destination column 13; 3 columns fewer; rows cut to 3.
  const std::vector<Span> expected = {
      {1 * 20 + 13, 0 * 8 + 0, 3, 0, 0}, {2 * 20 + 13, 1 * 8 + 0, 3, 0, 1}, {3 * 20 + 13, 2 * 8 + 0, 3, 0, 2}};
  EXPECT_EQ(merger.spans, expected);

  RecordingMerger none;
  // Column 5 is just past the source's width, though still inside its pitch of 8, so no row is
  // handed over.
  EXPECT_EQ(wBitmap::merge(dst.get(), 0, 0, 4, 4, src.get(), 5, 0, none), 0);
  EXPECT_EQ(wBitmap::merge(dst.get(), 0, 0, 4, 4, nullptr, 0, 0, none), 0);
  EXPECT_TRUE(none.spans.empty());
}

TEST(wBitmapMerge2, ReadsBothSourcesAtTheSamePlace) {
  class Recording : public wBitmap::Merger2 {
   public:
    void operator()(uint8_t*, int dstOffset, uint8_t*, int aOffset, uint8_t*, int bOffset, int count, int x,
                    int y) override {
      spans.push_back({dstOffset, aOffset, count, x, y});
      // Kept in step with spans, so entry i of both vectors belongs to the same row.
      bOffsets.push_back(bOffset);
    }
    std::vector<Span> spans;
    std::vector<int> bOffsets;
  };
  Ptr<wBitmap32> dst = wBitmap32::create(6, 6);
  Ptr<wBitmap32> a = wBitmap32::create(5, 3);
  Ptr<wBitmap16> b = wBitmap16::create(5, 3);

  Recording recording;
  // The destination start of -1 moves the source column from 1 to 2 and leaves 3 columns; rows 4
  // and 5 are the last two of the destination. Both sources are read at the same x, y, but on row
  // 1 that is element 7 at pitch 5 and element 10 at pitch 8.
  ASSERT_EQ(wBitmap::merge2(dst.get(), -1, 4, 4, 4, a.get(), b.get(), 1, 0, recording), 1);
  const std::vector<Span> expected = {{4 * 6 + 0, 0 * 5 + 2, 3, 2, 0}, {5 * 6 + 0, 1 * 5 + 2, 3, 2, 1}};
  EXPECT_EQ(recording.spans, expected);
  EXPECT_EQ(recording.bOffsets, (std::vector<int>{0 * 8 + 2, 1 * 8 + 2}));

  Recording none;
  // Unlike copy, merge and render, merge2 reports 1 when clipping leaves nothing; its 0 stands for
  // a missing source or sources of different sizes.
  EXPECT_EQ(wBitmap::merge2(dst.get(), 20, 20, 4, 4, a.get(), b.get(), 0, 0, none), 1) << "wholly outside";
  Ptr<wBitmap16> other = wBitmap16::create(5, 4);
  EXPECT_EQ(wBitmap::merge2(dst.get(), 0, 0, 4, 4, a.get(), other.get(), 0, 0, none), 0) << "sizes differ";
  EXPECT_EQ(wBitmap::merge2(dst.get(), 0, 0, 4, 4, a.get(), nullptr, 0, 0, none), 0);
  EXPECT_TRUE(none.spans.empty());
}

TEST(wBitmapRender, ClipsTheRegionToItsBitmap) {
  class Recording : public wBitmap::Render {
   public:
    void operator()(uint8_t*, int offset, int count, int x, int y) override {
      spans.push_back({offset, 0, count, x, y});
    }
    std::vector<Span> spans;
  };
  // Offsets are y * 8 + x, so (3, 2) is element 19. A region that starts at column 5 is outside
  // even though the row's padding reaches to 8, and one at y = -5 with height 5 ends just above
  // row 0.
  Ptr<wBitmap16> b = wBitmap16::create(5, 4);  // pitch 8
  struct Case {
    const char* what;
    int x, y, width, height;
    int result;
    std::vector<Span> spans;
  };
  const std::vector<Case> kCases = {
      {"negative start", -2, -1, 4, 3, 1, {{0, 0, 2, 0, 0}, {8, 0, 2, 0, 1}}},
      {"far edges", 3, 2, 10, 10, 1, {{19, 0, 2, 3, 2}, {27, 0, 2, 3, 3}}},
      {"wholly outside", 5, 0, 3, 3, 0, {}},
      {"above", 0, -5, 3, 5, 0, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Recording recording;
    EXPECT_EQ(wBitmap::render(b.get(), c.x, c.y, c.width, c.height, recording), c.result);
    EXPECT_EQ(recording.spans, c.spans);
  }
  Recording none;
  Ptr<wBitmap32> unallocated(new UnallocatedBitmap32());
  EXPECT_EQ(wBitmap::render(unallocated.get(), 0, 0, 1, 1, none), 0);
}

TEST(wBitmap16, PadsRowsToFourPixelsAndDrawsNothing) {
  Ptr<wBitmap16> b = wBitmap16::create(5, 3);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->pitch(), 8);
  EXPECT_EQ(b->byteSize(), 8 * 3 * 2);
  EXPECT_EQ(b->bitsPerPixel(), 16);
  // A known non-zero pattern over the whole buffer, padding included, gives the checksum something
  // to compare and leaves Clear real bytes to wipe.
  std::fill(b->pixels(), b->pixels() + b->byteSize(), 0x5A);
  const uint32_t before = testsupport::checksum(*b);
  EXPECT_EQ(b->FillRect(0, 0, 5, 3, 0xFFFF), 0);
  EXPECT_EQ(b->FillCircle(2, 1, 3, 0xFFFF, nullptr), 0);
  EXPECT_EQ(b->DrawCursor(2, 1, 3, 0xFFFF, nullptr), 0);
  EXPECT_TRUE(b->EraseCircle(2, 1, 3, 1).isEmpty());
  EXPECT_EQ(b->EraseLineTo(0, 0, 2, 4, 2, 2, 1), IRect::empty());
  EXPECT_EQ(testsupport::checksum(*b), before);
  // Clear wipes the padding beyond the width too.
  b->Clear();
  for (int i = 0; i < b->byteSize(); ++i) ASSERT_EQ(b->pixels()[i], 0) << i;
}

TEST(wBitmap16, RefusesSizesThatDoNotFit) {
  struct Case {
    const char* what;
    int width, height;
  };
  // 65537 * 65537 is 2^32 + 131073, which would wrap to a harmless-looking 131073. Width
  // 0x3FFFFFFE needs 0x7FFFFFFC bytes unpadded, which fits, but padding to four pixels makes it
  // 2^30 pixels and 2^31 bytes, one more than an int can hold.
  const Case kCases[] = {
      {"zero width", 0, 4},
      {"negative height", 4, -1},
      {"2^30 pixels", 32768, 32768},
      {"a product that wraps in 32 bits", 65537, 65537},
      {"padding pushes the bytes past 31 bits", 0x3FFFFFFE, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(wBitmap16::create(c.width, c.height));
  }
}

TEST(wSingleBufferBitmap, ClearWithoutBufferDoesNothing) {
  Ptr<wBitmap32> unallocated(new UnallocatedBitmap32());
  // Clear has to return before writing, since the pixel pointer is null and stays so.
  unallocated->Clear();
  EXPECT_EQ(unallocated->pixels(), nullptr);
}

}  // namespace
}  // namespace bitmap
}  // namespace quillora
