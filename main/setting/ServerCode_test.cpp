// The Remote page's QR code: the modules against python3-qrcodegen's (a fixture the
// script in testdata writes and a native test checks again), and the view's picture
// read back pixel by pixel: the code's cells, and the red cross without a code.
#include "main/setting/ServerCode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main/setting/testdata/server_code_testdata.h"

namespace main::setting {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0xFF0000;

// A 32-bit picture stored top-down or bottom-up, read from the top.
class Picture {
 public:
  Picture(int32_t width, int32_t height, bool bottomUp)
      : width_(width), height_(height), bottomUp_(bottomUp), pixels_(static_cast<size_t>(width) * height, 0xABCDEF) {}
  uint8_t* top() {
    auto* first = reinterpret_cast<uint8_t*>(pixels_.data());
    return bottomUp_ ? first + static_cast<size_t>(height_ - 1) * width_ * 4 : first;
  }
  int32_t stride() const { return bottomUp_ ? -width_ * 4 : width_ * 4; }
  uint32_t at(int32_t x, int32_t y) const {
    const int32_t stored = bottomUp_ ? height_ - 1 - y : y;
    return pixels_[static_cast<size_t>(stored) * width_ + x] & 0xFFFFFF;
  }

 private:
  int32_t width_, height_;
  bool bottomUp_;
  std::vector<uint32_t> pixels_;
};

TEST(ServerCode, TheAddressEncodesModuleForModuleAsPythonQrcodegenDoes) {
  std::vector<uint8_t> modules;
  const int32_t side = encodeServerCode(testdata::kServerCodeText, modules);
  ASSERT_EQ(side, testdata::kServerCodeSide);
  ASSERT_EQ(modules.size(), static_cast<size_t>(side * side));
  for (int32_t r = 0; r < side; ++r) {
    std::string row;
    for (int32_t c = 0; c < side; ++c) row += modules[static_cast<size_t>(r * side + c)] ? '#' : '.';
    EXPECT_EQ(row, testdata::kServerCodeRows[r]) << "row " << r;
  }
}

TEST(ServerCode, TextsBeyondIPv4StillEncodeAndTooLongOnesGiveNoCode) {
  std::vector<uint8_t> modules;
  // An IPv6 text with a zone: a larger code, square.
  const int32_t side = encodeServerCode("fe80::1c2d:3e4f:5a6b:7c8d%12", modules);
  EXPECT_GT(side, 21);
  EXPECT_EQ(modules.size(), static_cast<size_t>(side * side));
  EXPECT_EQ(encodeServerCode("", modules), 21) << "an empty text is still a code";
  // More than a version 40 code holds at level LOW.
  EXPECT_EQ(encodeServerCode(std::string(4096, 'x'), modules), 0);
  EXPECT_TRUE(modules.empty());
}

TEST(ServerCode, A200PixelViewPaintsNinePixelModulesFromFiveFive) {
  std::vector<uint8_t> modules;
  const int32_t side = encodeServerCode(testdata::kServerCodeText, modules);
  ASSERT_EQ(side, 21);
  for (const bool bottomUp : {false, true}) {
    SCOPED_TRACE(bottomUp ? "bottom-up" : "top-down");
    Picture picture(200, 200, bottomUp);
    paintServerCode(picture.top(), picture.stride(), 200, 200, side, modules.data());
    // Each module is the 9 x 9 square at (5 + 9c, 5 + 9r), all of one colour.
    for (int32_t r = 0; r < 21; ++r) {
      for (int32_t c = 0; c < 21; ++c) {
        const uint32_t want = testdata::kServerCodeRows[r][c] == '#' ? kBlack : kWhite;
        for (const int32_t dy : {0, 4, 8}) {
          for (const int32_t dx : {0, 4, 8}) {
            ASSERT_EQ(picture.at(5 + 9 * c + dx, 5 + 9 * r + dy), want) << "module " << r << "," << c;
          }
        }
      }
    }
    // White around: 5 pixels above and left, 6 below and right.
    for (int32_t i = 0; i < 200; ++i) {
      for (const int32_t edge : {0, 4, 194, 199}) {
        EXPECT_EQ(picture.at(i, edge), kWhite) << i << "," << edge;
        EXPECT_EQ(picture.at(edge, i), kWhite) << edge << "," << i;
      }
    }
  }
}

TEST(ServerCode, WithoutACodeARedCrossOnWhiteCutAtTheEdges) {
  struct Probe {
    int32_t x, y;
    uint32_t colour;
  };
  struct Case {
    int32_t width;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      // Cells of 10 from (-5, -5): the corner cells are cut to 5 pixels.
      {200,
       {{0, 0, kRed},
        {4, 4, kRed},
        {5, 5, kRed},
        {95, 95, kRed},
        {104, 104, kRed},
        {100, 50, kWhite},
        {15, 5, kWhite},
        {197, 2, kRed},
        {2, 197, kRed},
        {199, 199, kRed},
        {100, 0, kWhite}}},
      // Cells of 5 from trunc(-2.5) = -2.
      {100, {{0, 0, kRed}, {2, 2, kRed}, {3, 3, kRed}, {50, 50, kRed}, {8, 2, kWhite}, {99, 0, kRed}}},
      // Cells of 0: nothing but white, nothing painted outside.
      {19, {{0, 0, kWhite}, {9, 9, kWhite}, {18, 18, kWhite}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    Picture picture(c.width, c.width, true);
    paintServerCode(picture.top(), picture.stride(), c.width, c.width, 0, nullptr);
    for (const Probe& p : c.probes) EXPECT_EQ(picture.at(p.x, p.y), p.colour) << p.x << "," << p.y;
  }
}

TEST(ServerCode, ALargerCodeOnASmallViewStaysInside) {
  std::vector<uint8_t> modules;
  const int32_t side = encodeServerCode("fe80::1c2d:3e4f:5a6b:7c8d%12", modules);
  ASSERT_GT(side, 21);
  ASSERT_EQ(side, 25) << "version 2";
  // 30 pixels for 25 modules: one pixel each from (2, 2); rows one pixel wider than the
  // view, and that pixel never written.
  std::vector<uint32_t> pixels(31 * 30, 0x123456);
  paintServerCode(reinterpret_cast<uint8_t*>(pixels.data()), 31 * 4, 30, 30, side, modules.data());
  for (int32_t y = 0; y < 30; ++y) EXPECT_EQ(pixels[static_cast<size_t>(y) * 31 + 30], 0x123456u) << y;
  EXPECT_EQ(pixels[1 * 31 + 1] & 0xFFFFFF, kWhite);
  EXPECT_EQ(pixels[2 * 31 + 2] & 0xFFFFFF, kBlack) << "the finder's corner";
  EXPECT_EQ(pixels[2 * 31 + 26] & 0xFFFFFF, kBlack) << "the right finder's corner";
  EXPECT_EQ(pixels[2 * 31 + 27] & 0xFFFFFF, kWhite);
}

}  // namespace
}  // namespace main::setting
