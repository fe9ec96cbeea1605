/*
 * Runs the real enumeration into a list and checks the count, the order of the first entries and
 * how their fields are filled.
 */
#include "main/setting/LanguageList.h"

#include <gtest/gtest.h>

#include "platform_windows/text/LanguageText.h"

namespace main::setting {
namespace {

TEST(LanguageList, EnumLanguagesFillsTheList) {
  LanguageList list;
  platform_windows::EnumLanguages(AddLanguageEntry, &list);
  // ASSERT stops the test here on a wrong count, before the fixed indexes below are used.
  ASSERT_EQ(list.GetSize(), 13);  // the Windows language, then the twelve public packs
  EXPECT_TRUE(list[0].code.IsEmpty());
  EXPECT_EQ(list[2].display, CString(L"Deutsch(Deutschland)"));
  EXPECT_EQ(list[2].code, CString(L"DE_DE"));
  EXPECT_EQ(list[2].languageEng, CString(L"German"));
  EXPECT_EQ(list[3].display, CString(L"English(United States)"));
  for (int i = 0; i < list.GetSize(); ++i) EXPECT_NE(list[i].code, CString(L"_KK_KZ"));
}

}  // namespace
}  // namespace main::setting
