// What both forms of the bar pictures must give for the pictures the build makes: every
// id with its size, and scaled pens that keep their transparent surround and their red
// and green tint areas. Byte values are not compared: the forms scale differently.
// Test code only.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/view/controlbar/BarPictures.h"

namespace quillora {
namespace view {
namespace controlbar {
namespace testsupport {

// The ids of the PNG pictures the build makes.
constexpr int32_t kBarPictureIds[] = {
    1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012, 1013, 1014, 1015, 1016, 1017, 1018, 1019,
    1020, 1021, 1022, 1023, 1024, 1025, 1026, 1027, 1028, 1029, 1031, 1032, 1033, 1037, 1038, 1039, 1040, 1041,
    1047, 1048, 1049, 1055, 1093, 1094, 1097, 1103, 1105, 1106, 1116, 1117, 1118, 1123, 1124, 1125, 1126, 1129,
    1130, 1131, 1132, 1133, 1134, 1135, 1136, 1137, 1138, 1144, 1146, 1148, 1149, 1150, 1157, 1158, 1159};
// The tool pictures, 100 x 200; the pens among them have a red tip area.
constexpr int32_t kToolPictureIds[] = {1005, 1006, 1007, 1008, 1009, 1010, 1012, 1013, 1018, 1019,
                                       1037, 1038, 1048, 1049, 1093, 1094, 1125, 1126, 1129, 1130,
                                       1132, 1133, 1135, 1136, 1137, 1138};
constexpr int32_t kPenPictureIds[] = {1006, 1007, 1012, 1013, 1048, 1049, 1093, 1094, 1125,
                                      1126, 1129, 1130, 1132, 1133, 1135, 1136, 1137, 1138};

inline bool isTool(int32_t id) {
  for (int32_t tool : kToolPictureIds) {
    if (tool == id) return true;
  }
  return false;
}

// Pixels of the bitmap whose red (or green) exceeds blue by more than 64, at alpha above 128.
inline int tinted(const bitmap::wBitmap32& picture, int shift) {
  int n = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const uint32_t p = picture.row(y)[x];
      const int channel = static_cast<int>((p >> shift) & 0xFF);
      if ((p >> 24) > 128 && channel > static_cast<int>(p & 0xFF) + 64) ++n;
    }
  }
  return n;
}

inline void expectBuildPictures(BarPictures& pictures) {
  for (int32_t id : kBarPictureIds) {
    SCOPED_TRACE(id);
    int32_t width = 0, height = 0;
    ASSERT_TRUE(pictures.pictureSize(id, &width, &height));
    if (id == 1105) {
      EXPECT_EQ(width, 50);
      EXPECT_EQ(height, 600);
    } else if (id == 1116) {  // the crop destinations: five icons
      EXPECT_EQ(width, 100);
      EXPECT_EQ(height, 500);
    } else if (id == 1117 || id == 1131 || id == 1134) {  // one icon per bit value
      EXPECT_EQ(width, 100);
      EXPECT_EQ(height, 200);
    } else if (isTool(id)) {
      EXPECT_EQ(width, 100);
      EXPECT_EQ(height, 200);
    } else {
      EXPECT_EQ(width, 100);
      EXPECT_EQ(height, 100);
    }
  }
  int32_t width = 0, height = 0;
  EXPECT_FALSE(pictures.pictureSize(1030, &width, &height));
  EXPECT_EQ(pictures.render(1030, 10, 10), nullptr);
  EXPECT_EQ(pictures.render(1125, 0, 10), nullptr);

  for (int32_t id : kPenPictureIds) {
    SCOPED_TRACE(id);
    Ptr<bitmap::wBitmap32> pen = pictures.render(id, 30, 60);
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(pen->width(), 30);
    EXPECT_EQ(pen->height(), 60);
    EXPECT_EQ(pen->row(0)[0] >> 24, 0u) << "the surround stays transparent";
    EXPECT_EQ(pen->row(59)[29] >> 24, 0u);
    EXPECT_GT(tinted(*pen, 16), 0) << "a red tip area";
  }
  // The outline pen's second colour area, the indicator's ring.
  for (int32_t id : {1132, 1133, 1093}) {
    Ptr<bitmap::wBitmap32> pen = pictures.render(id, 30, 60);
    ASSERT_NE(pen, nullptr);
    EXPECT_GT(tinted(*pen, 8), 0) << id << ": a green area";
  }
  Ptr<bitmap::wBitmap32> strip = pictures.render(1105, 20, 240);
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->height(), 240);
}

}  // namespace testsupport
}  // namespace controlbar
}  // namespace view
}  // namespace quillora
