// Renders against pdftoppm (the pixel rule), tiles against whole pages, bottom-up
// bitmaps against top-down ones, and cancelling.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "reader/engine/EngineTestSupport.h"
#include "reader/testsupport/PdfFixtures.h"

namespace quillora::pdf::testsupport {
namespace {

// Draws fixture pages through the engine and checks the pixels against pdftoppm, against other
// renders by the engine, and against the rules for the caller's buffer. expectAgreesWithPdftoppm
// serves the comparisons with the outside tool: it renders, asks pdftoppm for the same pixel size,
// turns that picture to match and applies the pixel rule with known colour spots. The buffer tests
// fill memory with 0x5A beforehand, so bytes that the engine touched or left alone can be told
// apart. A tile is given by its top left pixel and size within the page drawn at the given zoom
// and turns.
class PdfEngineRender : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!oraclesInstalled()) GTEST_SKIP() << "qpdf and poppler-utils are not installed";
  }
};

// On a 612 point wide page these give 306, about 834.5 and about 1920 pixels, so both whole and
// fractional page sizes occur.
const double kZooms[] = {0.5, 1.3636, 3.1373};

// Checks the engine's render of `page` (turned by `turns` more) against pdftoppm's render
// of the page turned the same way, at the engine's pixel size.
void expectAgreesWithPdftoppm(const std::string& path, PdfDocument* doc, int32_t page, int32_t turns, double zoom,
                              const std::vector<PixelSpot>& spots) {
  Render render = renderPage(doc, page, turns, zoom);
  ASSERT_EQ(render.status, kPdfOk);
  // pdftoppm scales the page before turning it by its own rotation.
  PdfPageInfo info{};
  engine().pageInfo(doc, page, &info);
  // True when the page's own rotation and the extra turns together lay it on its side. A /Rotate
  // 90 page with no extra turn is across, so the render's sides are swapped in the request to
  // pdftoppm. With one extra turn the sum is 2: the sides go in as they are, pdftoppm's own
  // rotation lays the picture across, and turned() brings it upright again.
  bool across = (turns + info.rotation / 90) % 2 == 1;
  RgbImage reference = turned(
      pdftoppm(path, page + 1, across ? render.height : render.width, across ? render.width : render.height), turns);
  // The spots are pixel positions in the engine's render, so they must have been computed with the
  // page's own rotation included.
  PixelRuleResult rule = pixelRule(render.rgb(), reference, spots);
  EXPECT_TRUE(rule.agrees()) << "page " << page + 1 << " turns " << turns << " zoom " << zoom << ": size "
                             << render.width << "x" << render.height << " vs " << reference.width << "x"
                             << reference.height << ", mean " << rule.meanDifference << ", "
                             << (rule.failures.empty() ? "" : rule.failures.front());
}

// Maps the known flat colours of the busy page from page coordinates to pixels. The turns have to
// include the page's own rotation, so for page 2 the value reaches 4, a full turn.
std::vector<PixelSpot> busySpots(int32_t turns, double zoom) {
  std::vector<PixelSpot> spots;
  for (const FlatSpot& flat : busyFlatSpots())
    spots.push_back(spotOf(flat.x, flat.y, {0, 0, 612, 792}, turns, zoom, flat.rgb));
  return spots;
}

TEST_F(PdfEngineRender, BusyPagesAgreeWithPdftoppmAtEveryZoomAndTurn) {
  std::string path = writeFixture("busy.pdf", busy());
  OpenDocument open(path);
  ASSERT_EQ(open.status, kPdfOk);
  // Three zooms, four turns and two pages make 24 comparisons on one open document.
  for (double zoom : kZooms) {
    for (int32_t turns = 0; turns < 4; ++turns) {
      expectAgreesWithPdftoppm(path, open.doc, 0, turns, zoom, busySpots(turns, zoom));
      // Page 2 is page 1 with /Rotate 90.
      expectAgreesWithPdftoppm(path, open.doc, 1, turns, zoom, busySpots(turns + 1, zoom));
    }
  }
}

TEST_F(PdfEngineRender, PlainPagesAgreeWithPdftoppmWithTheirBoxesAndRotations) {
  std::vector<PlainPage> pages(4);
  pages[1].rotate = 90;
  pages[2].rotate = -450;
  pages[2].media = {0, 0, 842, 595};
  pages[3].hasCrop = true;
  pages[3].crop = {100, 150, 400, 650};
  pages[3].rotate = 180;
  std::string path = writeFixture("plain.pdf", plain(pages));
  OpenDocument open(path);
  ASSERT_EQ(open.status, kPdfOk);
  for (int32_t i = 0; i < 4; ++i) {
    const PlainPage& p = pages[static_cast<size_t>(i)];
    // Pixels are counted from the corner of the displayed box, so for a cropped page the spots
    // start from its crop box.
    Box shown = p.hasCrop ? p.crop : p.media;
    // The remainder keeps its sign in C++, hence the added 360: -450 % 360 is -90, then 270, which
    // is 3 quarter turns.
    int32_t own = ((p.rotate % 360) + 360) % 360 / 90;
    for (double zoom : kZooms) {
      for (int32_t turns = 0; turns < 4; ++turns) {
        // One spot inside the coloured square near the top left and two on white paper near the
        // bottom corners. PDF's y axis points up, so y1 is the top edge; for the cropped page the
        // spots are (150, 600), (130, 180) and (395, 155).
        std::vector<PixelSpot> spots = {
            spotOf(shown.x0 + 50, shown.y1 - 50, shown, own + turns, zoom, plainSquareColor(i)),
            spotOf(shown.x0 + 30, shown.y0 + 30, shown, own + turns, zoom, 0xFFFFFF),
            spotOf(shown.x1 - 5, shown.y0 + 5, shown, own + turns, zoom, 0xFFFFFF)};
        expectAgreesWithPdftoppm(path, open.doc, i, turns, zoom, spots);
      }
    }
  }
}

TEST_F(PdfEngineRender, TilesMatchTheWholePage) {
  std::string path = writeFixture("busy.pdf", busy());
  OpenDocument open(path);
  ASSERT_EQ(open.status, kPdfOk);
  // The last tile ends at pixel 1920 by 2485, right at the page's far corner, since 612 and 792
  // points at zoom 3.1373 are about 1920.03 and 2484.7 pixels.
  struct Case {
    int32_t page, turns;
    double zoom;
    int32_t x, y, w, h;
  } cases[] = {
      {0, 0, 1.3636, 0, 0, 200, 200},      {0, 0, 1.3636, 37, 611, 256, 131},
      {0, 1, 1.3636, 500, 300, 300, 300},  {1, 0, 3.1373, 1000, 1200, 256, 256},
      {1, 3, 0.5, 100, 17, 200, 250},      {0, 2, 3.1373, 1700, 2300, 220, 185},
  };
  for (const Case& c : cases) {
    Render whole = renderPage(open.doc, c.page, c.turns, c.zoom);
    Render tile = renderTile(open.doc, c.page, c.turns, c.zoom, c.x, c.y, c.w, c.h);
    ASSERT_EQ(tile.status, kPdfOk);
    int worst = 0;
    for (int32_t y = 0; y < c.h; ++y) {
      for (int32_t x = 0; x < c.w; ++x) {
        for (int ch = 0; ch < 4; ++ch) {
          int a = tile.bits[(static_cast<size_t>(y) * static_cast<size_t>(c.w) + static_cast<size_t>(x)) * 4 + static_cast<size_t>(ch)];
          // Pixels of the tile beyond the page stay white.
          int b = (c.x + x < whole.width && c.y + y < whole.height)
                      ? whole.bits[(static_cast<size_t>(c.y + y) * static_cast<size_t>(whole.width) +
                                    static_cast<size_t>(c.x + x)) * 4 + static_cast<size_t>(ch)]
                      : (ch == 3 ? 0 : 255);
          // Keeps the largest difference of a single channel, so one bad pixel cannot be averaged
          // away.
          worst = std::max(worst, std::abs(a - b));
        }
      }
    }
    // A tile need not repeat the whole page's bytes exactly; a channel may be off by up to 16 of
    // 255.
    EXPECT_LE(worst, 16) << "tile " << c.x << "," << c.y << " of page " << c.page + 1 << " turns " << c.turns;
  }
}

TEST_F(PdfEngineRender, BottomUpRowsHoldTheTopDownBytes) {
  OpenDocument open(writeFixture("busy.pdf", busy()));
  for (int32_t page : {0, 1}) {
    Render topDown = renderTile(open.doc, page, 0, 1.0, 50, 60, 300, 400);
    // The filler makes a row that was not written differ from the top-down render.
    std::vector<uint8_t> bottomUp(topDown.bits.size(), 0x5A);
    // A bottom-up DIB: the top row is the last in memory, the stride negative.
    int32_t stride = 300 * 4;
    // The pointer names the picture's top row, which is the last one in memory at 399 * 1200
    // bytes, and the stride of -1200 steps back from there. Picture row y therefore lies at memory
    // row 399 - y.
    ASSERT_EQ(engine().renderTile(open.doc, page, 0, 1.0, 50, 60, 300, 400, bottomUp.data() + 399 * stride, -stride,
                                  nullptr),
              kPdfOk);
    for (int32_t y = 0; y < 400; ++y) {
      ASSERT_EQ(0, std::memcmp(&topDown.bits[static_cast<size_t>(y) * 1200], &bottomUp[static_cast<size_t>(399 - y) * 1200], 1200))
          << "row " << y << " of page " << page + 1;
    }
  }
}

// Rows with a gap between them: every tile pixel is 0x00RRGGBB (white where nothing was
// drawn, all white when the page fails), and the gap keeps its bytes.
TEST_F(PdfEngineRender, TilesFillOnlyTheirRowsWithTopBytesCleared) {
  OpenDocument drawn(writeFixture("busy.pdf", busy()));
  // This document opens without error and fails only when its page is drawn, which gives the
  // failed case below.
  OpenDocument failing(writeFixture("deep.pdf", qBomb()));
  ASSERT_EQ(drawn.status, kPdfOk);
  ASSERT_EQ(failing.status, kPdfOk);
  PdfCancel raised{};
  // Raised before the call, so the cancelled case does not depend on timing.
  raised.raised = 1;
  struct Case {
    const char* what;
    PdfDocument* doc;
    PdfCancel* cancel;
    int32_t status;
    bool allWhite;
    int32_t stride;  // in bytes, negative: bottom-up
  } cases[] = {
      {"drawn, top-down", drawn.doc, nullptr, kPdfOk, false, 131 * 4 + 12},
      {"drawn, bottom-up", drawn.doc, nullptr, kPdfOk, false, -(131 * 4 + 8)},
      {"failed", failing.doc, nullptr, kPdfRenderFailed, true, 131 * 4 + 4},
      {"cancelled", drawn.doc, &raised, kPdfCancelled, true, -(131 * 4 + 4)},
  };
  // A row of 131 pixels takes 524 bytes; what the strides above add to that is the gap of 12, 8 or
  // 4 bytes.
  const int32_t width = 131, height = 97;
  for (const Case& c : cases) {
    const int32_t row = std::abs(c.stride);
    std::vector<uint8_t> bits(static_cast<size_t>(row) * height, 0x5A);
    // For a negative stride the picture's top row is the last row of the buffer.
    uint8_t* top = c.stride > 0 ? bits.data() : bits.data() + static_cast<size_t>(row) * (height - 1);
    ASSERT_EQ(engine().renderTile(c.doc, 0, 0, 1.0, 20, 30, width, height, top, c.stride, c.cancel), c.status)
        << c.what;
    bool sawInk = false;
    for (int32_t y = 0; y < height; ++y) {
      // Walks the rows in memory order, which for bottom-up cases is the picture upside down; the
      // checks here hold for either order.
      const uint8_t* line = bits.data() + static_cast<size_t>(y) * row;
      for (int32_t x = 0; x < width; ++x) {
        uint32_t pixel;
        std::memcpy(&pixel, line + x * 4, 4);
        ASSERT_EQ(pixel >> 24, 0u) << c.what << ": pixel " << x << "," << y;
        if (c.allWhite) ASSERT_EQ(pixel, 0xFFFFFFu) << c.what << ": pixel " << x << "," << y;
        sawInk = sawInk || pixel != 0xFFFFFFu;
      }
      for (int32_t gap = width * 4; gap < row; ++gap) ASSERT_EQ(line[gap], 0x5A) << c.what << ": row " << y;
    }
    // A drawn tile must hold at least one pixel that is not white, or a blank result would pass
    // the checks above.
    EXPECT_EQ(sawInk, !c.allWhite) << c.what;
  }
}

TEST_F(PdfEngineRender, BadArgumentsLeaveTheBitmapAlone) {
  OpenDocument open(writeFixture("plain.pdf", plain({PlainPage{}})));
  std::vector<uint8_t> bits(64 * 64 * 4, 0x5A);
  // The rows of the 64 pixel tiles need 256 bytes, so 252 is one pixel short. The oversized tile
  // has a stride that fits its width, 16384 * 4 = 65536, leaving its size as the reason for
  // refusal; as the buffer holds just 16384 bytes, the refusal has to come before any pixel is
  // written.
  struct Case {
    const char* what;
    int32_t page;
    double zoom;
    int32_t w, h, stride;
  } cases[] = {
      {"page past the end", 1, 1, 64, 64, 256}, {"negative page", -1, 1, 64, 64, 256},
      {"zero zoom", 0, 0, 64, 64, 256},         {"huge zoom", 0, 1e9, 64, 64, 256},
      {"not a number", 0, std::nan(""), 64, 64, 256},
      {"empty tile", 0, 1, 0, 64, 256},         {"stride shorter than a row", 0, 1, 64, 64, 252},
      {"tile beyond the limit", 0, 1, 1 << 14, 1 << 14, 1 << 16},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine().renderTile(open.doc, c.page, 0, c.zoom, 0, 0, c.w, c.h, bits.data(), c.stride, nullptr),
              kPdfBadArgument)
        << c.what;
  }
  // Compared once after the loop, so a write by any of the cases shows up.
  EXPECT_EQ(bits, std::vector<uint8_t>(64 * 64 * 4, 0x5A));
}

TEST_F(PdfEngineRender, RaisedFlagEndsALongRender) {
  OpenDocument open(writeFixture("slow.pdf", operatorBomb(400000)));
  ASSERT_EQ(open.status, kPdfOk);
  PdfCancel cancel{};
  std::atomic<int64_t> raisedAt{0};
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Noted before the flag goes up, so the printed time covers the whole delay after it.
    raisedAt = std::chrono::steady_clock::now().time_since_epoch().count();
    // An atomic store, because the render looks at the flag from another thread. Relaxed order is
    // enough since no other data is handed over through the flag.
    __atomic_store_n(&cancel.raised, 1, __ATOMIC_RELAXED);
  });
  // The whole letter page at zoom 3: 612 * 3 = 1836 by 792 * 3 = 2376 pixels. The drawing must
  // last longer than the 100 ms wait, or it would end as kPdfOk.
  Render render = renderTile(open.doc, 0, 0, 3.0, 0, 0, 1836, 2376, &cancel);
  auto ended = std::chrono::steady_clock::now().time_since_epoch().count();
  // Joined before raisedAt is read and before the scope ends: the thread refers to locals of this
  // test, and destroying a thread that is still joinable ends the program.
  canceller.join();
  EXPECT_EQ(render.status, kPdfCancelled);
  std::printf("cancel took %.1f ms after the flag\n", static_cast<double>(ended - raisedAt.load()) / 1e6);
  // A cancelled tile is white.
  for (size_t i = 0; i < render.bits.size(); i += 4) ASSERT_EQ(render.bits[i], 0xFF);
}

}  // namespace
}  // namespace quillora::pdf::testsupport
