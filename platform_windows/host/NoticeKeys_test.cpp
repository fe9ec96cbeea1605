#include "platform_windows/host/NoticeKeys.h"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

// The ids cross processes and builds in the advice record: they are these numbers
// everywhere, and each names its text in the language section "Advices".
TEST(NoticeKeys, FixedIdsAndTheirNames) {
  const struct {
    uint32_t key;
    const wchar_t* name;
  } cases[] = {{1, L"NEWPATCH"}, {2, L"UPGRADE"}, {3, L"DEPRECATED"}, {0, nullptr}, {4, nullptr}, {0x00401000, nullptr}};
  for (const auto& c : cases) {
    const wchar_t* name = noticeKeyName(c.key);
    if (c.name) {
      ASSERT_NE(name, nullptr) << c.key;
      EXPECT_EQ(std::wstring(name), c.name) << c.key;
    } else {
      EXPECT_EQ(name, nullptr) << c.key;
    }
  }
}

}  // namespace
}  // namespace host
