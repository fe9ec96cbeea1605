// The bar pictures under Wine: the "PNG" resources of bar_pictures.rc, linked into the
// test program, decoded and scaled by GDI+; the pen buttons drawn from them
// (pen_buttons.png, GDI+'s scaling: a reference of its own).
#include "platform_windows/layered/GdiplusBarPictures.h"

#include <gtest/gtest.h>

#include "platform/document/PictureTestSupport.h"
#include "platform/view/controlbar/BarPicturesTestSupport.h"
#include "platform/view/controlbar/PenButtonSheet.h"
#include "platform_windows/gdi/GdiplusSession.h"

namespace platform_windows {
namespace {

TEST(GdiplusBarPicturesTest, ReadsEveryPictureOfTheResources) {
  GdiplusSession session;
  ASSERT_TRUE(session.ok());
  GdiplusBarPictures pictures(GetModuleHandleW(nullptr));
  quillora::view::controlbar::testsupport::expectBuildPictures(pictures);
}

// The cursor and the icon are resources of the same module.
TEST(GdiplusBarPicturesTest, TheCursorAndTheIconLoad) {
  HCURSOR cursor = LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1054));
  EXPECT_NE(cursor, nullptr);
  HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1001));
  EXPECT_NE(icon, nullptr);
}

TEST(GdiplusBarPicturesTest, PenButtonsIdleAndActiveWithTheirPanels) {
  GdiplusSession session;
  ASSERT_TRUE(session.ok());
  GdiplusBarPictures pictures(GetModuleHandleW(nullptr));
  quillora::view::controlbar::testsupport::ButtonBarRig rig(&pictures);
  quillora::Ptr<quillora::bitmap::wBitmap32> sheet = quillora::view::controlbar::testsupport::drawPenButtonSheet(rig);
  EXPECT_TRUE(quillora::document::testsupport::looksLikeReference(*sheet, "pen_buttons.png"));
}

}  // namespace
}  // namespace platform_windows
