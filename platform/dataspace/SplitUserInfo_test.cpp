/*
 * Checks the starting tool list byte by byte, how its colour slot moves on from list to list, and
 * that the setters change nothing a getter returns.
 */
#include "platform/dataspace/SplitUserInfo.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/dataspace/DataspaceTestSupport.h"

namespace quillora {
namespace dataspace {
namespace {

using testsupport::ByteVector;
using testsupport::bytesOf;

TEST(SplitUserInfoTest, StartingToolListIsAMarkerPenAndAnEraser) {
  SplitUserInfo split;
  const ByteVector blob = bytesOf(split.UserInfo_loadToolsInfo());
  // 76 bytes in all: 6 of header, 43 of pen record and 27 of eraser record. The lengths 0x002B and
  // 0x001B count their whole records, and numbers are big-endian.
  const ByteVector expected = {
      2, 0, 0, 2, 0, 3,                                                    // two tools, pen selected; slots
      0x00, 0x2B, 11,                                                      // marker pen record
      0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00,                      // black, red
      0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF,                      // green, blue
      0x3D, 0xCC, 0xCC, 0xCD, 0x3E, 0x4C, 0xCC, 0xCD, 0x3F, 0x00, 0x00, 0x00,  // 0.1 0.2 0.5
      0x3F, 0x33, 0x33, 0x33, 0x3F, 0x99, 0x99, 0x9A, 0x40, 0x40, 0x00, 0x00,  // 0.7 1.2 3.0
      0x00, 0x1B, 0,                                                       // eraser record
      0x40, 0x00, 0x00, 0x00, 0x40, 0x80, 0x00, 0x00, 0x40, 0xC0, 0x00, 0x00,  // 2 4 6
      0x41, 0x40, 0x00, 0x00, 0x41, 0x90, 0x00, 0x00, 0x41, 0xC0, 0x00, 0x00,  // 12 18 24
  };
  EXPECT_EQ(blob, expected);
  EXPECT_EQ(split.toolListCount(), 1);
}

TEST(SplitUserInfoTest, EachListTakesTheNextColourUntilReset) {
  SplitUserInfo split;
  std::vector<int> slots;
  // Byte 2 of the blob is the pen's colour slot; the fifth list wraps round, since 4 mod 4 is 0.
  for (int i = 0; i < 5; ++i) slots.push_back(split.UserInfo_loadToolsInfo().data()[2]);
  EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 3, 0}));
  split.resetToolListCount();
  // Five lists were handed out before, so without the reset this one would have slot 1.
  EXPECT_EQ(split.UserInfo_loadToolsInfo().data()[2], 0);
}

TEST(SplitUserInfoTest, NothingReachesTheProfile) {
  SplitUserInfo split;
  split.UserInfo_setTouchMode(5);
  split.UserInfo_setPalmSize(L"pen", 3.0f);
  split.UserInfo_saveToolsInfo(Bytes(4));
  EXPECT_EQ(split.UserInfo_getTouchMode(), 0);
  EXPECT_EQ(split.UserInfo_getPalmSize(L"pen"), 0.0f);
  // Saving a list does not count as handing one out.
  EXPECT_EQ(split.toolListCount(), 0);
}

}  // namespace
}  // namespace dataspace
}  // namespace quillora
