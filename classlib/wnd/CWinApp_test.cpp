// The application object under Wine: the one per process, its module, and its profile
// functions with the section key that callers delete values through.
#include "classlib/wnd/CWinApp.h"

#include <gtest/gtest.h>

#include "classlib/wnd/WndTestSupport.h"

namespace {

// The one profile section both clean-ups in the profile test delete, so values stored under other
// sections stay untouched.
constexpr wchar_t kSection[] = L"WindowLayerTest";

TEST(CWinApp, OneApplicationPerProcess) {
  EXPECT_EQ(AfxGetApp(), nullptr);
  EXPECT_EQ(AfxGetInstanceHandle(), GetModuleHandleW(nullptr));
  {
    CWinApp app(L"First");
    EXPECT_EQ(AfxGetApp(), &app);
    testsupport::TraceRecorder traces;
    {
      // Made while the first lives, so it only leaves a trace. Its destruction must not clear the
      // first one's registration, which the check after the block proves.
      CWinApp second(L"Second");
      EXPECT_EQ(AfxGetApp(), &app);
      EXPECT_FALSE(traces.all().empty());
    }
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(AfxGetResourceHandle(), app.m_hInstance);
  }
  EXPECT_EQ(AfxGetApp(), nullptr);
}

TEST(CWinApp, ProfileValuesAndTheSectionKey) {
  CWinApp app(L"Profile");
  // A null entry removes the whole section, so values left by an earlier run cannot upset the
  // check for the default 7.
  app.WriteProfileString(kSection, nullptr, nullptr);
  EXPECT_EQ(app.GetProfileInt(kSection, L"Use", 7), 7u);
  // Zero counts as a stored value: the next read gives 0, and 7 comes back only when the value is
  // missing.
  EXPECT_TRUE(app.WriteProfileInt(kSection, L"Use", 0));
  EXPECT_EQ(app.GetProfileInt(kSection, L"Use", 7), 0u);
  EXPECT_TRUE(app.WriteProfileString(kSection, L"ClntUserSvr1", L"192.168.0.10"));
  EXPECT_EQ(app.GetProfileString(kSection, L"ClntUserSvr1"), CString(L"192.168.0.10"));

  const ScopedRegKey key = app.GetSectionKey(kSection);
  ASSERT_TRUE(key);
  EXPECT_EQ(RegDeleteValueW(key.get(), L"ClntUserSvr1"), ERROR_SUCCESS);
  EXPECT_EQ(app.GetProfileString(kSection, L"ClntUserSvr1", L"none"), CString(L"none"));

  EXPECT_TRUE(app.WriteProfileString(kSection, L"Use", nullptr));
  EXPECT_EQ(app.GetProfileInt(kSection, L"Use", 7), 7u);
  app.WriteProfileString(kSection, nullptr, nullptr);
}

}  // namespace
