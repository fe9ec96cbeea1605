/*
 * Checks ProfileUserInfo against a real profile store: the registry on Windows, memory elsewhere.
 * The fixture stacks store, profile and the object under test. Tests write through the UserInfo
 * calls and look at the raw profile values, or put raw text in the profile and read it back
 * through those calls. Between them they fix the stored format, the defaults and the handling of
 * broken input.
 */
#include "main/userinfo/ProfileUserInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/TraceTestSupport.h"
#include "platform/view/ToolsInfo.h"
#ifdef _WIN32
#include "classlib/RegistryProfileStore.h"
#else
#include "classlib/MemoryProfileStore.h"
#endif

namespace main {
namespace {

using ByteVector = std::vector<uint8_t>;
ByteVector bytesOf(const quillora::Bytes& b) { return ByteVector(b.data(), b.data() + b.size()); }

// On Windows the values go to the real HKCU, below a root of this process that each
// test starts and leaves empty.
class ProfileUserInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    root_.Format(L"Software\\Varnoke\\Quillora3Test\\UserInfo%lu", GetCurrentProcessId());
    // Process ids are reused, so a tree left by a run that died could otherwise be found here and
    // break the tests that expect values never written.
    RegDeleteTreeW(HKEY_CURRENT_USER, root_.GetString());
    store_ = std::make_unique<RegistryProfileStore>(root_);
#else
    store_ = std::make_unique<MemoryProfileStore>();
#endif
    profile_ = std::make_unique<CProfile>(store_.get());
    info_ = std::make_unique<ProfileUserInfo>(*profile_);
  }
  void TearDown() override {
#ifdef _WIN32
    RegDeleteTreeW(HKEY_CURRENT_USER, root_.GetString());
#endif
  }

  // Gives "<missing>" for a value that was never written, which an empty string could not tell
  // from one stored empty.
  std::string text(const char* section, const char* key) {
    return profile_->GetProfileString(CString(section), CString(key), CString("<missing>")).toUtf8();
  }
  void store(const char* key, const char* value) {
    profile_->WriteProfileString(CString("Quillora"), CString(key), CString(value));
  }
  // The cast brings negative stored values back with their sign, such as -150 for a palm size of
  // -1.5. A result of -1 stands for a missing value, so no test should store -1 and read it this
  // way.
  int32_t number(const char* section, const char* key) {
    return static_cast<int32_t>(profile_->GetProfileInt(CString(section), CString(key), -1));
  }

  quillora::testsupport::TraceLines trace;
  CString root_;
  // The order matters: members are destroyed in reverse, so info_ goes before the profile it
  // refers to, and the profile before the store it was built on.
  std::unique_ptr<ProfileStore> store_;
  std::unique_ptr<CProfile> profile_;
  std::unique_ptr<ProfileUserInfo> info_;
};

TEST_F(ProfileUserInfoTest, TouchModeDefaultsTo17AndKeepsTheLowByte) {
  EXPECT_EQ(info_->UserInfo_getTouchMode(), 17);
  info_->UserInfo_setTouchMode(0x1234);
  EXPECT_EQ(number("Quillora", "TouchMode"), 0x34);
  EXPECT_EQ(info_->UserInfo_getTouchMode(), 0x34);
  // All bits of -1 are set, so its low byte is 0xFF and reads back as 255, not as a negative mode.
  info_->UserInfo_setTouchMode(-1);
  EXPECT_EQ(info_->UserInfo_getTouchMode(), 255);
}

TEST_F(ProfileUserInfoTest, PalmSizeNeverWrittenIsTheFloatOf104857504Over100) {
  const float size = info_->UserInfo_getPalmSize(L"MON0001");
  // Floats just below 2^20 are 1/16 apart, so 1048575.04 lies between 1048575.0 and 1048575.0625
  // and rounds to the nearer, upper one.
  EXPECT_EQ(size, 1048575.0625f);
  EXPECT_EQ(number("PalmSize", "MON0001"), -1) << "reading writes nothing";
}

TEST_F(ProfileUserInfoTest, PalmSizeIsStoredTimes100TruncatedTowardZero) {
  struct Case {
    float value;
    int32_t stored;
  };
  // 0.29f is slightly below 0.29: its product with 100 rounds to 29 in single precision, but in
  // double it would stay at 28.9999992 and truncate to 28. The 1e30 cases are clamped to the
  // int32_t limits, and NaN is stored as 0.
  const Case cases[] = {
      {-1.5f, -150},  {12.345f, 1234}, {0.29f, 29}, {-0.009f, 0}, {20000000.0f, 2000000000},
      {1e30f, std::numeric_limits<int32_t>::max()},   {-1e30f, std::numeric_limits<int32_t>::min()},
      {std::nanf(""), 0},
  };
  for (const Case& c : cases) {
    info_->UserInfo_setPalmSize(L"\\\\.\\DISPLAY1", c.value);
    EXPECT_EQ(number("PalmSize", "\\\\.\\DISPLAY1"), c.stored) << c.value;
  }
  info_->UserInfo_setPalmSize(L"MON0002", -1.5f);
  EXPECT_EQ(info_->UserInfo_getPalmSize(L"MON0002"), -1.5f);
}

TEST_F(ProfileUserInfoTest, ToolsAreSplitAfterTheHeaderInLowerCaseHexAndReadBack) {
  const quillora::Bytes blob = quillora::view::ToolsInfo::defaultBlob();
  // The first byte is the tool count N and the header takes 2N + 2 bytes. Here N is 7, so 16 bytes
  // go to ToolsSel as 32 hex digits and the rest goes to ToolsInfo.
  const int header = 2 * blob.data()[0] + 2;
  info_->UserInfo_saveToolsInfo(blob);
  const std::string sel = text("Quillora", "ToolsSel");
  const std::string records = text("Quillora", "ToolsInfo");
  EXPECT_EQ(sel, "07000001000100020002000310070000");
  ASSERT_EQ(records.size(), 2u * (blob.size() - header));
  EXPECT_EQ(records.substr(0, 6), "002b0a");
  EXPECT_EQ(records.find_first_of("ABCDEF"), std::string::npos);
  EXPECT_EQ(bytesOf(info_->UserInfo_loadToolsInfo()), bytesOf(blob));
  EXPECT_TRUE(trace.errors().empty());
}

TEST_F(ProfileUserInfoTest, ABlobShorterThanItsHeaderWritesNothing) {
  // A count of 3 calls for a header of 2 * 3 + 2 = 8 bytes, but only 4 are given.
  info_->UserInfo_saveToolsInfo(quillora::Bytes(ByteVector{3, 0, 1, 1}.data(), 4));
  EXPECT_EQ(text("Quillora", "ToolsSel"), "<missing>");
  EXPECT_EQ(text("Quillora", "ToolsInfo"), "<missing>");
  EXPECT_EQ(trace.errors(), std::vector<std::string>{"QX: UserInfo_saveToolsInfo - broken toolsInfo !!"});
}

TEST_F(ProfileUserInfoTest, EmptyOrUnreadableTextGivesTheDefaultList) {
  struct Case {
    const char* sel;
    const char* info;
  };
  // Either half being empty, an odd number of digits or a character that is no hex digit, a blank
  // included, spoils the whole list: the good half is not used alone.
  const Case cases[] = {
      {"", ""},           {"0100000000", ""},       {"", "0003010000"},
      {"010", "000301"},  {"0100000000", "00030"},  {"01000000zz", "000301"},
      {"0100000000", "00 301"},
  };
  const ByteVector defaults = bytesOf(quillora::view::ToolsInfo::defaultBlob());
  for (const Case& c : cases) {
    store("ToolsSel", c.sel);
    store("ToolsInfo", c.info);
    EXPECT_EQ(bytesOf(info_->UserInfo_loadToolsInfo()), defaults) << c.sel << " / " << c.info;
  }
}

TEST_F(ProfileUserInfoTest, UpperCaseHexIsRead) {
  // A header of one tool (2N + 2 bytes), then its record.
  store("ToolsSel", "0100000A");
  store("ToolsInfo", "0003FF");
  EXPECT_EQ(bytesOf(info_->UserInfo_loadToolsInfo()), (ByteVector{1, 0, 0, 0x0a, 0, 3, 0xff}));
}

}  // namespace
}  // namespace main
