// The per-client device's portable rules: instant-mode texts, camera command sets, the
// device bitmap's arithmetic and the monitor choice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devicelib/client/rules/CameraCommands.h"
#include "devicelib/client/rules/ClientInstantModeText.h"
#include "devicelib/client/rules/MonitorChoice.h"
#include "devicelib/client/rules/VkBitmapRules.h"

namespace qm8_hid_library {
namespace {

// The expected masks follow from the letter bits: O is bit 4 and T is bit 5, so "ot" gives 0x10 +
// 0x20 = 0x30. All nine letters give 0x3F7 because bit 3 has no letter. A text without a comma
// expects the defaults 5000 and -1, while a comma with no number behind it expects a time of 0.
TEST(ClientInstantModeText, TextsBecomeRequestsOrStayCommands) {
  struct Case {
    const char* text;
    bool taken;
    int32_t mask, timeMs, extra;
  };
  const Case cases[] = {
      {"instant_mode=MC,1000,0x00000000", true, 0x03, 1000, 0},
      {"instant_mode=C,1000,0x00000001", true, 0x02, 1000, 1},
      {"instant_mode=ot", true, 0x30, 5000, -1},
      {"instant_mode= t g ", true, 0x60, 5000, -1},
      {"instant_mode=mcvotgdsx", true, 0x3F7, 5000, -1},
      {"instant_mode=M1C-", true, 0x03, 5000, -1},  // what is no letter is skipped
      {"instant_mode=", true, 0, 5000, -1},
      {"instant_mode=,", true, 0, 0, -1},
      {"instant_mode=C,abc,zz", true, 0x02, 0, 0},
      {"instant_mode=C,2500", true, 0x02, 2500, -1},
      {"instant_mode=T,1000,ffffffff", true, 0x20, 1000, -1},
      {"instant_mode = C,1000,0x2", true, 0x02, 1000, 2},  // "=" anywhere after the name
      {"instant_mode=?", false, 0, 0, 0},
      {"instant_mode= ?", false, 0, 0, 0},
      {"instant_mode=!", false, 0, 0, 0},
      {"instant_mode=*", false, 0, 0, 0},
      {"instant_mode", false, 0, 0, 0},
      {"touch_enable=1", false, 0, 0, 0},
      {"", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The fields start at 7, a value no row expects, so a field the reader leaves unwritten fails
    // the comparison.
    ClientInstantMode mode{7, 7, 7};
    ASSERT_EQ(ReadClientInstantMode(c.text, mode), c.taken) << c.text;
    // For a refused text only the return value is checked; what the fields then hold is left open.
    if (!c.taken) continue;
    EXPECT_EQ(mode.mask, c.mask) << c.text;
    EXPECT_EQ(mode.timeMs, c.timeMs) << c.text;
    EXPECT_EQ(mode.extra, c.extra) << c.text;
  }
  ClientInstantMode mode{};
  // A null text must be refused like a text that names no mode.
  EXPECT_FALSE(ReadClientInstantMode(nullptr, mode));
}

// The index counts cam1, cam2, cam1/sub, cam2/sub from 0. Index 2 therefore silences the other
// three in that order and switches cam1/sub to side view last. Comparing whole vectors checks the
// order as well as the commands.
TEST(CameraCommands, SideViewSilencesTheOthersFirstAndDetectionCoversAllFour) {
  EXPECT_EQ(SideViewCommands(2), (std::vector<std::string>{"cam1/mode=silence", "cam2/mode=silence",
                                                           "cam2/sub/mode=silence", "cam1/sub/mode=sideview"}));
  EXPECT_EQ(SideViewCommands(0), (std::vector<std::string>{"cam2/mode=silence", "cam1/sub/mode=silence",
                                                           "cam2/sub/mode=silence", "cam1/mode=sideview"}));
  EXPECT_EQ(DetectionCommands(), (std::vector<std::string>{"cam1/mode=detection", "cam2/mode=detection",
                                                           "cam1/sub/mode=detection", "cam2/sub/mode=detection"}));
  // Only 0 to 3 name a camera, so the first index past the end and a negative one both give no
  // commands at all.
  EXPECT_TRUE(SideViewCommands(4).empty());
  EXPECT_TRUE(SideViewCommands(-1).empty());
}

// Rows are padded to a multiple of 4 bytes: 5 pixels of 8 bits take 5 bytes and give 8. A stride
// of 0 stands for a refused size or depth, as with 0x40000000 pixels of 4 bytes, whose 2^32 bytes
// do not fit an int32_t.
TEST(VkBitmapRules, StridesByDepth) {
  struct Case {
    int32_t width, bits, stride;
  };
  const Case cases[] = {{5, 8, 8}, {5, 32, 20}, {5, 16, 0}, {4, 8, 4}, {1, 8, 4}, {0, 8, 0}, {-3, 32, 0},
                        {0x40000000, 32, 0}};
  for (const Case& c : cases) EXPECT_EQ(VkStride(c.width, c.bits), c.stride) << c.width << "x" << c.bits;
}

// A bitmap of ones; rows bottom-up, so row y starts at (height - y - 1) * stride.
struct Pixels {
  // The fill value is not zero, so each byte that gets cleared can be told from one left alone.
  Pixels(int32_t w, int32_t h, int32_t b) : width(w), height(h), bits(b), stride(VkStride(w, b)) {
    data.assign(static_cast<size_t>(stride * h), 0xAB);
  }
  // True only when all bytes of the pixel are 0. With 32 bits, height 3 and stride 20, pixel (1,
  // 0) starts at 2 * 20 + 4 = 44.
  bool Cleared(int32_t x, int32_t y) const {
    const int32_t bytes = bits / 8;
    for (int32_t i = 0; i < bytes; ++i)
      if (data[(height - y - 1) * stride + x * bytes + i] != 0) return false;
    return true;
  }
  int32_t width, height, bits, stride;
  std::vector<uint8_t> data;
};

TEST(VkBitmapRules, ClearRectClearsOnlyTheClippedPixels) {
  for (int32_t bits : {8, 32}) {
    Pixels p(5, 3, bits);
    // The negative corner is clipped to 0, and the right and bottom edges are exclusive, so just
    // pixels (0, 0) and (1, 0) are cleared.
    VkClearRect(p.data.data(), p.width, p.height, bits, p.stride, VkRect{-3, -3, 2, 1});
    for (int32_t y = 0; y < p.height; ++y)
      for (int32_t x = 0; x < p.width; ++x) EXPECT_EQ(p.Cleared(x, y), x < 2 && y < 1) << bits << " " << x << "," << y;
    // The padding behind an 8-bit row is not a pixel.
    if (bits == 8) {
      // The top row is the last in memory: 2 * 8 + 5 = 21 is the first padding byte behind its
      // five pixels.
      EXPECT_EQ(p.data[(p.height - 1) * p.stride + 5], 0xAB);
    }
  }
  Pixels p(5, 3, 32);
  // The far corner is clipped to 5 and 3, which leaves columns 3 and 4 of rows 1 and 2.
  VkClearRect(p.data.data(), p.width, p.height, 32, p.stride, VkRect{3, 1, 100, 100});
  for (int32_t y = 0; y < p.height; ++y)
    for (int32_t x = 0; x < p.width; ++x) EXPECT_EQ(p.Cleared(x, y), x >= 3 && y >= 1) << x << "," << y;
  // Nothing for an empty or outside rectangle, or a depth without a stride.
  Pixels q(5, 3, 8);
  const std::vector<uint8_t> before = q.data;
  // The left edge 6 lies beyond the width of 5, so nothing is left after clipping.
  VkClearRect(q.data.data(), 5, 3, 8, q.stride, VkRect{6, 0, 9, 3});
  VkClearRect(q.data.data(), 5, 3, 8, q.stride, VkRect{2, 2, 2, 3});
  VkClearRect(q.data.data(), 5, 3, 16, 0, VkRect{0, 0, 5, 3});
  VkClearRect(q.data.data(), 5, 3, 32, q.stride, VkRect{0, 0, 5, 3});  // stride too small for 32 bits
  // The whole buffer is compared, padding included, so a stray write anywhere in it shows.
  EXPECT_EQ(q.data, before);
}

// An index past the end and a negative one both fall back to the primary. With an empty list the
// answer is still 0, so the result alone does not tell that a monitor exists.
TEST(MonitorChoice, TargetWithinTheListElseThePrimaryElseTheFirst) {
  EXPECT_EQ(ChooseTarget(1, 2, 0), 1);
  EXPECT_EQ(ChooseTarget(7, 2, 1), 1);
  EXPECT_EQ(ChooseTarget(-1, 2, 1), 1);
  EXPECT_EQ(ChooseTarget(7, 2, -1), 0);
  EXPECT_EQ(ChooseTarget(0, 0, -1), 0);
  EXPECT_EQ(PrimaryOrFirst(-1), 0);
  EXPECT_EQ(PrimaryOrFirst(2), 2);
}

}  // namespace
}  // namespace qm8_hid_library
