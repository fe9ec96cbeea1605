/*
 * Runs CProfile against a memory store, so no real user settings are touched. Each test gets a new
 * fixture and therefore an empty store. The tests cover defaults, deletion, the hex form of byte
 * blocks and the rejection of malformed hex.
 */
#include "classlib/CProfile.h"

#include <gtest/gtest.h>

#include "classlib/MemoryProfileStore.h"

namespace {

class CProfileTest : public ::testing::Test {
 protected:
  MemoryProfileStore store_;
  // Declared after store_ because it holds its address and must not outlive it.
  CProfile profile_{&store_};
};

TEST_F(CProfileTest, IntegersAndTextsWithDefaults) {
  EXPECT_EQ(profile_.GetProfileInt(L"Quillora", L"TouchMode", 17), 17u);
  EXPECT_TRUE(profile_.WriteProfileInt(L"Quillora", L"TouchMode", -2));
  // Section and key are found although their case differs from the write, and the cast turns the
  // unsigned result back into -2.
  EXPECT_EQ(static_cast<int>(profile_.GetProfileInt(L"quillora", L"touchmode", 17)), -2);
  // A text is not an integer: the default answers.
  EXPECT_TRUE(profile_.WriteProfileString(L"Quillora", L"Name", CString(L"board")));
  EXPECT_EQ(profile_.GetProfileInt(L"Quillora", L"Name", 3), 3u);
  EXPECT_EQ(profile_.GetProfileString(L"Quillora", L"Name"), L"board");
  EXPECT_EQ(profile_.GetProfileString(L"Quillora", L"Missing", CString(L"dflt")), L"dflt");
  EXPECT_TRUE(profile_.WriteProfileString(L"Quillora", L"Name", nullptr));
  EXPECT_EQ(profile_.GetProfileString(L"Quillora", L"Name"), L"");
  EXPECT_TRUE(profile_.WriteProfileString(L"Quillora", nullptr, nullptr));
  // Deleting the section took the earlier -2 with it, so the default answers again.
  EXPECT_EQ(profile_.GetProfileInt(L"Quillora", L"TouchMode", 17), 17u);
}

TEST_F(CProfileTest, ByteBlocksRoundTripAsUpperCaseHex) {
  const BYTE bytes[] = {0x00, 0x7F, 0xA5, 0xFF};
  EXPECT_TRUE(profile_.WriteProfileBinary(L"Quillora", L"ToolsSel", bytes, sizeof bytes));
  EXPECT_EQ(profile_.GetProfileString(L"Quillora", L"ToolsSel"), L"007FA5FF");
  CByteArray read;
  EXPECT_TRUE(profile_.GetProfileBinary(L"Quillora", L"ToolsSel", read));
  ASSERT_EQ(read.GetSize(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(read[i], bytes[i]);
  EXPECT_TRUE(profile_.WriteProfileBinary(L"Quillora", L"Empty", nullptr, 0));
  // An empty block is a stored value and reads back as TRUE with no bytes, unlike a missing key,
  // which gives FALSE.
  EXPECT_TRUE(profile_.GetProfileBinary(L"Quillora", L"Empty", read));
  EXPECT_TRUE(read.IsEmpty());
}

TEST_F(CProfileTest, MalformedHexReadsAsEmpty) {
  struct Case {
    const char* what;
    const char* text;
    bool ok;
    int size;
  };
  // The rows reach different checks. ABC fails on its odd length before any digit is read, whereas
  // the row with a blank has an even length and fails on the digit itself. In the last row two
  // good bytes are decoded before ZZ fails, and they must not show up in the result.
  const Case cases[] = {
      {"lower-case digits are read", "0aff", true, 2},
      {"odd length", "ABC", false, 0},
      {"not a hex digit", "0G", false, 0},
      {"blank inside", "0A 1", false, 0},
      {"trailing garbage after good bytes", "0A1BZZ", false, 0},
  };
  for (const Case& c : cases) {
    profile_.WriteProfileString(L"S", L"K", CString(c.text));
    CByteArray read;
    // Starts with a byte in the array to prove that a failed read empties it.
    read.Add(0x55);
    EXPECT_EQ(profile_.GetProfileBinary(L"S", L"K", read), c.ok ? TRUE : FALSE) << c.what;
    EXPECT_EQ(read.GetSize(), c.size) << c.what;
  }
  CByteArray read;
  EXPECT_FALSE(profile_.GetProfileBinary(L"S", L"Missing", read));
  EXPECT_TRUE(read.IsEmpty());
}

}  // namespace
