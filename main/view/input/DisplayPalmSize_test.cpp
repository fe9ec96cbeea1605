/*
 * Checks the display key, the EDID size and the assumed palm size against worked values, including
 * missing and too short input.
 */
#include "main/view/input/DisplayPalmSize.h"

#include <gtest/gtest.h>

#include <vector>

namespace main {
namespace view {
namespace {

// The cut at the last '#' does not look at what follows it: without a class part, Default_Monitor
// loses its instance instead.
TEST(DisplayPalmSizeTest, DisplayKeyFromDeviceId) {
  const struct {
    const wchar_t* deviceId;
    const wchar_t* key;
  } cases[] = {
      {L"\\\\?\\DISPLAY#GSM5B7F#5&2f2e8c4b&0&UID4352#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}",
       L"GSM5B7F\\5&2f2e8c4b&0&UID4352"},
      {L"\\\\?\\DISPLAY#Default_Monitor#1&8713bca&0&UID0", L"Default_Monitor"},
      {L"MONITOR#A#B", L"MONITOR\\A"},  // no prefix to remove
      {L"NoHash", L"NoHash"},
      {L"", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(displayKeyFromDeviceId(c.deviceId), c.key) << c.deviceId;
}

TEST(DisplayPalmSizeTest, SizeFromEdidBytes) {
  std::vector<uint8_t> edid(128, 0);
  edid[21] = 143;
  edid[22] = 80;
  // 143 + 80 is 223, halved in integers to 111.
  EXPECT_EQ(displaySizeCm(edid.data(), edid.size()), 111);
  EXPECT_EQ(displaySizeCm(edid.data(), 23), 111);
  // Too short to hold byte 22: no EDID, whatever byte 21 says.
  EXPECT_EQ(displaySizeCm(edid.data(), 22), 0);
  EXPECT_EQ(displaySizeCm(nullptr, 0), 0);
}

// At 48 the divisor is 4, giving 75, and at 49 it is 5, giving 60; 40 and 1 are raised to 48.
TEST(DisplayPalmSizeTest, PalmSizeFromDisplaySize) {
  const struct {
    int32_t cm;
    float palm;
  } cases[] = {
      {111, 300.0f / 67}, {130, 300.0f / 86}, {90, 300.0f / 46},
      {0, 300.0f / 46},  {-3, 300.0f / 46},  // no EDID
      {40, 75.0f},       {1, 75.0f},          {48, 75.0f}, {49, 60.0f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(palmSizeForDisplay(c.cm), c.palm) << c.cm;
}

}  // namespace
}  // namespace view
}  // namespace main
