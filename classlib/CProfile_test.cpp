#include "classlib/CProfile.h"

#include <gtest/gtest.h>

#include "classlib/MemoryProfileStore.h"

namespace {

class CProfileTest : public ::testing::Test {
 protected:
  MemoryProfileStore store_;
  CProfile profile_{&store_};
};

TEST_F(CProfileTest, IntegersAndTextsWithDefaults) {
  EXPECT_EQ(profile_.GetProfileInt("Quillora", "TouchMode", 17), 17u);
  EXPECT_TRUE(profile_.WriteProfileInt("Quillora", "TouchMode", -2));
  EXPECT_EQ(static_cast<int>(profile_.GetProfileInt("quillora", "touchmode", 17)), -2);
  // A text is not an integer: the default answers.
  EXPECT_TRUE(profile_.WriteProfileString("Quillora", "Name", CString("board")));
  EXPECT_EQ(profile_.GetProfileInt("Quillora", "Name", 3), 3u);
  EXPECT_EQ(profile_.GetProfileString("Quillora", "Name"), "board");
  EXPECT_EQ(profile_.GetProfileString("Quillora", "Missing", CString("dflt")), "dflt");
  EXPECT_TRUE(profile_.WriteProfileString("Quillora", "Name", nullptr));
  EXPECT_EQ(profile_.GetProfileString("Quillora", "Name"), "");
  EXPECT_TRUE(profile_.WriteProfileString("Quillora", nullptr, nullptr));
  EXPECT_EQ(profile_.GetProfileInt("Quillora", "TouchMode", 17), 17u);
}

TEST_F(CProfileTest, ByteBlocksRoundTripAsUpperCaseHex) {
  const BYTE bytes[] = {0x00, 0x7F, 0xA5, 0xFF};
  EXPECT_TRUE(profile_.WriteProfileBinary("Quillora", "ToolsSel", bytes, sizeof bytes));
  EXPECT_EQ(profile_.GetProfileString("Quillora", "ToolsSel"), "007FA5FF");
  CByteArray read;
  EXPECT_TRUE(profile_.GetProfileBinary("Quillora", "ToolsSel", read));
  ASSERT_EQ(read.GetSize(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(read[i], bytes[i]);
  EXPECT_TRUE(profile_.WriteProfileBinary("Quillora", "Empty", nullptr, 0));
  EXPECT_TRUE(profile_.GetProfileBinary("Quillora", "Empty", read));
  EXPECT_TRUE(read.IsEmpty());
}

TEST_F(CProfileTest, MalformedHexReadsAsEmpty) {
  struct Case {
    const char* what;
    const char* text;
    bool ok;
    int size;
  };
  const Case cases[] = {
      {"lower-case digits are read", "0aff", true, 2},
      {"odd length", "ABC", false, 0},
      {"not a hex digit", "0G", false, 0},
      {"blank inside", "0A 1", false, 0},
      {"trailing garbage after good bytes", "0A1BZZ", false, 0},
  };
  for (const Case& c : cases) {
    profile_.WriteProfileString("S", "K", CString(c.text));
    CByteArray read;
    read.Add(0x55);
    EXPECT_EQ(profile_.GetProfileBinary("S", "K", read), c.ok ? TRUE : FALSE) << c.what;
    EXPECT_EQ(read.GetSize(), c.size) << c.what;
  }
  CByteArray read;
  EXPECT_FALSE(profile_.GetProfileBinary("S", "Missing", read));
  EXPECT_TRUE(read.IsEmpty());
}

}  // namespace
