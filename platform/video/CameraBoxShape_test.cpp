/*
 * Pins the box size and edge mask to exact integer results, including rounding, clamping and sizes
 * too small to show. Changing the order of a multiplication and division in the code can break
 * these values.
 */
#include "platform/video/CameraBoxShape.h"

#include <gtest/gtest.h>

namespace quillora::video {
namespace {

// Odd orientations swap the sides and even ones do not. 480 x 640 expects 426 because 426.67 is
// cut, and 100000 x 1 expects an empty box because 320 / 100000 is 0.
TEST(CameraBoxShape, BoxFollowsTheFrameAndItsTurn) {
  struct Case {
    int32_t frameW, frameH, orientation, width, height;
  } cases[] = {
      {640, 480, 0, 320, 240}, {640, 480, 1, 240, 320}, {640, 480, 6, 320, 240},
      {640, 480, 7, 240, 320}, {480, 640, 0, 320, 426}, {1280, 720, 2, 320, 180},
      {640, 480, 9, 320, 240},  // stored value out of range: upright
      {1, 100000, 0, 320, kCameraBoxMaxSide},
      {100000, 1, 0, 0, 0},  // thinner than a pixel
      {0, 480, 0, 0, 0},      {640, -480, 1, 0, 0},
  };
  for (const Case& c : cases) {
    const BoxSize size = cameraBoxSize(c.frameW, c.frameH, c.orientation);
    EXPECT_EQ(size.width, c.width) << c.frameW << "x" << c.frameH << " o" << c.orientation;
    EXPECT_EQ(size.height, c.height) << c.frameW << "x" << c.frameH << " o" << c.orientation;
  }
}

TEST(CameraBoxShape, EdgeMaskRisesFromTheBorder) {
  const std::vector<uint8_t> mask = cameraBoxEdgeMask(320, 240);  // S = 119 x 30 / 100 = 35
  ASSERT_EQ(mask.size(), 320u * 240u);
  auto at = [&](int32_t x, int32_t y) { return int(mask[size_t(y) * 320 + x]); };
  EXPECT_EQ(at(0, 0), 0);
  EXPECT_EQ(at(319, 239), 0);
  EXPECT_EQ(at(0, 120), 0);
  EXPECT_EQ(at(160, 120), 255);
  EXPECT_EQ(at(35, 35), 255);
  EXPECT_EQ(at(17, 120), 17 * 255 / 35);
  EXPECT_EQ(at(302, 120), 17 * 255 / 35);  // symmetric: 17 from the right edge
  // Each ramp is cut to 123 before multiplying, so the expected value is 123 * 123 / 255 = 59.
  EXPECT_EQ(at(17, 17), (17 * 255 / 35) * (17 * 255 / 35) / 255);
}

TEST(CameraBoxShape, BoxesTooSmallForARampAreOpaque) {
  // Short side 8: S would be 0, a division by zero.
  for (auto [w, h] : {std::pair{8, 100}, std::pair{100, 1}, std::pair{1, 1}}) {
    const std::vector<uint8_t> mask = cameraBoxEdgeMask(w, h);
    ASSERT_EQ(mask.size(), size_t(w) * h);
    for (uint8_t m : mask) ASSERT_EQ(m, 255) << w << "x" << h;
  }
  // Short side 9: S = 1, a one-pixel ramp.
  const std::vector<uint8_t> nine = cameraBoxEdgeMask(9, 9);
  EXPECT_EQ(nine[0], 0);
  // The border is 0 and the next pixel already 255: (9 - 1) / 2 * 30 / 100 = 1.
  EXPECT_EQ(nine[1 * 9 + 1], 255);
  EXPECT_TRUE(cameraBoxEdgeMask(0, 10).empty());
}

}  // namespace
}  // namespace quillora::video
