#include "platform/document/ViewStyleColor.h"

#include <gtest/gtest.h>

#include "classlib/CProfile.h"

namespace quillora {
namespace document {
namespace {

// Writes the process profile's value (the registry under Wine) and removes it again.
TEST(ViewStyleColor, TurnsTheProfilesWindowsColourIntoOpaqueArgb) {
  CProfile& profile = AfxGetProfile();
  profile.WriteProfileString(L"Quillora", L"ViewStyle", nullptr);
  EXPECT_EQ(getViewStyleColor(), 0xFFFFFFFFu) << "white without a value";

  struct Case {
    int stored;  // 0x00BBGGRR
    uint32_t argb;
  };
  const Case kCases[] = {{0x00336699, 0xFF996633u}, {0x000000FF, 0xFFFF0000u}, {0x7F102030, 0xFF302010u}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.stored);
    ASSERT_TRUE(profile.WriteProfileInt(L"Quillora", L"ViewStyle", c.stored));
    EXPECT_EQ(getViewStyleColor(), c.argb);
  }
  profile.WriteProfileString(L"Quillora", L"ViewStyle", nullptr);
}

}  // namespace
}  // namespace document
}  // namespace quillora
