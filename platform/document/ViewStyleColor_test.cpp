#include "platform/document/ViewStyleColor.h"

#include <gtest/gtest.h>

#include "classlib/CProfile.h"
#ifdef _WIN32
#include "classlib/RegistryProfileStore.h"
#else
#include "classlib/MemoryProfileStore.h"
#endif

namespace quillora {
namespace document {
namespace {

// Reads a profile of the test's own, never the user's page colour: in memory natively;
// on Windows a registry key of this test beside the application's, which TearDown
// removes even when the test fails.
class ViewStyleColorTest : public ::testing::Test {
 protected:
#ifdef _WIN32
  ViewStyleColorTest() : store_(CString(L"Software\\Varnoke\\") + keyName()) {}
  void SetUp() override { ASSERT_TRUE(parent_.deleteSection(keyName())); }
  void TearDown() override { EXPECT_TRUE(parent_.deleteSection(keyName())) << "the test's key was left behind"; }

  static CString keyName() {
    return CString(L"Quillora3Test.") + CString(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  RegistryProfileStore parent_{CString(L"Software\\Varnoke")};
  RegistryProfileStore store_;
#else
  MemoryProfileStore store_;
#endif
  CProfile profile_{&store_};
};

TEST_F(ViewStyleColorTest, TurnsTheProfilesWindowsColourIntoOpaqueArgb) {
  EXPECT_EQ(getViewStyleColor(profile_), 0xFFFFFFFFu) << "white without a value";

  struct Case {
    int stored;  // 0x00BBGGRR
    uint32_t argb;
  };
  const Case kCases[] = {{0x00336699, 0xFF996633u}, {0x000000FF, 0xFFFF0000u}, {0x7F102030, 0xFF302010u}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.stored);
    ASSERT_TRUE(profile_.WriteProfileInt(L"Quillora", L"ViewStyle", c.stored));
    EXPECT_EQ(getViewStyleColor(profile_), c.argb);
  }

  ASSERT_TRUE(profile_.WriteProfileString(L"Quillora", L"ViewStyle", CString(L"336699")));
  EXPECT_EQ(getViewStyleColor(profile_), 0xFFFFFFFFu) << "white for a text in place of the colour";
}

}  // namespace
}  // namespace document
}  // namespace quillora
