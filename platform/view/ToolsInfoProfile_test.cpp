#include "platform/view/ToolsInfoProfile.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "classlib/MemoryProfileStore.h"
#include "platform/Log.h"
#include "platform/view/ToolsInfo.h"

namespace quillora {
namespace view {
namespace {

using ByteVector = std::vector<uint8_t>;

ByteVector bytesOf(const Bytes& b) { return ByteVector(b.data(), b.data() + b.size()); }
Bytes blobOf(const ByteVector& v) { return Bytes(v.data(), static_cast<int32_t>(v.size())); }

// The error traces of the test, "category: text".
std::vector<std::string> errors;
void recordErrors(const char*, int, int level, const char* category, const char* format, va_list args) {
  char text[320];
  std::vsnprintf(text, sizeof text, format, args);
  if (level == kTraceError) errors.push_back(std::string(category) + ": " + text);
}

class ToolsInfoProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    errors.clear();
    setTraceSink(&recordErrors);
  }
  void TearDown() override { setTraceSink(nullptr); }

  std::string value(const char* key) {
    return profile.GetProfileString(CString("Quillora"), CString(key), CString("<missing>")).toUtf8();
  }
  void store(const char* key, const char* text) {
    profile.WriteProfileString(CString("Quillora"), CString(key), CString(text));
  }

  MemoryProfileStore memory;
  CProfile profile{&memory};
};

const char kDefaultHeader[] = "07000001000100020002000310070000";

TEST_F(ToolsInfoProfileTest, SavedAsLowerCaseHexAndLoadedJoined) {
  saveProfileToolsInfo(profile, ToolsInfo::defaultBlob());
  EXPECT_EQ(value("ToolsSel"), kDefaultHeader);
  const std::string records = value("ToolsInfo");
  ASSERT_EQ(records.size(), 2u * 205);
  // The chalk's record: length 43, kind 10, its first colour.
  EXPECT_EQ(records.substr(0, 14), "002b0a00a09f9f");
  EXPECT_EQ(records.find_first_of("ABCDEF"), std::string::npos);
  EXPECT_EQ(bytesOf(loadProfileToolsInfo(profile)), bytesOf(ToolsInfo::defaultBlob()));
}

TEST_F(ToolsInfoProfileTest, UpperCaseHexIsRead) {
  store("ToolsSel", "0100000A");
  store("ToolsInfo", "0003010003");
  EXPECT_EQ(bytesOf(loadProfileToolsInfo(profile)), (ByteVector{1, 0, 0, 0x0A, 0, 3, 1, 0, 3}));
}

// Either value empty, missing or not a hex text, or a header of another length than its
// count: the default list is built, stored and returned.
TEST_F(ToolsInfoProfileTest, UnusableValueGivesTheDefaultListAndStoresIt) {
  struct Case {
    const char* what;
    const char* header;  // null: missing
    const char* records;
  };
  const Case cases[] = {
      {"both missing", nullptr, nullptr},
      {"header empty", "", "000301"},
      {"records missing", "01000000", nullptr},
      {"odd length", "01000000", "00030"},
      {"not a hex digit", "0100000g", "000301"},
      // A save would write the records' first byte into the header, and the next load
      // would read it twice.
      {"header shorter than its tool count", "00", "01"},
      {"header longer than its tool count", "0100000a00", "000301"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    memory.deleteSection(CString("Quillora"));
    if (c.header) store("ToolsSel", c.header);
    if (c.records) store("ToolsInfo", c.records);
    EXPECT_EQ(bytesOf(loadProfileToolsInfo(profile)), bytesOf(ToolsInfo::defaultBlob()));
    EXPECT_EQ(value("ToolsSel"), kDefaultHeader);
    EXPECT_EQ(value("ToolsInfo").size(), 2u * 205);
  }
}

TEST_F(ToolsInfoProfileTest, BareHeaderRewritesTheHeaderOnly) {
  saveProfileToolsInfo(profile, ToolsInfo::defaultBlob());
  const std::string records = value("ToolsInfo");
  // The marker pen selected, on its blue slot.
  const ByteVector header = {7, 1, 0, 1, 3, 1, 0, 2, 0, 2, 0, 3, 0x10, 7, 0, 0};
  saveProfileToolsInfo(profile, blobOf(header));
  EXPECT_EQ(value("ToolsSel"), "07010001030100020002000310070000");
  EXPECT_EQ(value("ToolsInfo"), records);
  EXPECT_TRUE(errors.empty());

  const ByteVector loaded = bytesOf(loadProfileToolsInfo(profile));
  EXPECT_EQ(ByteVector(loaded.begin(), loaded.begin() + 16), header);
  EXPECT_EQ(loaded.size(), 221u);
}

// A header of another list would be read with records that are not its own: it is not
// stored, and both values stay.
TEST_F(ToolsInfoProfileTest, BareHeaderOfAnotherToolCountIsRefused) {
  saveProfileToolsInfo(profile, ToolsInfo::defaultBlob());
  const std::string records = value("ToolsInfo");
  saveProfileToolsInfo(profile, blobOf({2, 1, 0, 1, 0, 3}));
  EXPECT_EQ(value("ToolsSel"), kDefaultHeader);
  EXPECT_EQ(value("ToolsInfo"), records);
  EXPECT_EQ(errors, (std::vector<std::string>{"QX: UserInfo_saveToolsInfo - header of 2 tools, 7 stored !!"}));
}

TEST_F(ToolsInfoProfileTest, BlobShorterThanItsHeaderIsNotStored) {
  for (const ByteVector& blob : {ByteVector{}, ByteVector{3}, ByteVector{3, 0, 1, 2, 3, 4, 5}}) {
    errors.clear();
    saveProfileToolsInfo(profile, blobOf(blob));
    EXPECT_EQ(value("ToolsSel"), "<missing>");
    EXPECT_EQ(value("ToolsInfo"), "<missing>");
    EXPECT_EQ(errors, (std::vector<std::string>{"QX: UserInfo_saveToolsInfo - broken toolsInfo !!"}));
  }
}

}  // namespace
}  // namespace view
}  // namespace quillora
