#include "main/view/DisplayOfView.h"

#include <gtest/gtest.h>

namespace main {
namespace view {
namespace {

// Wine's displays have no EDID: a view counts as on a 90 cm display.
TEST(DisplayOfViewTest, ADisplayWithoutEdidCountsAs90Centimetres) {
  HWND view = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 10, 10, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(view, nullptr);
  const DisplayOfView display = readDisplayOfView(view);
  DestroyWindow(view);
  EXPECT_FLOAT_EQ(display.palmSize, 300.0f / 46);
  if (display.found) EXPECT_EQ(display.key.find(L'#'), std::wstring::npos) << display.key.c_str();
}

}  // namespace
}  // namespace view
}  // namespace main
