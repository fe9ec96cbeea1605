// The bars' texts from the language packs linked into the test program: the Arabic pack's
// texts and its right-to-left order, the English pack and the key behind it; and the
// select menu and a crop list drawn with GDI's fonts in Arabic and in English
// (bar_texts.png).
#include "platform_windows/layered/LanguagePackBarTexts.h"

#include <gtest/gtest.h>

#include "classlib/CProfile.h"
#include "platform/canvas/Canvas.h"
#include "platform/document/PictureTestSupport.h"
#include "platform/view/controlbar/BarButtonTestSupport.h"
#include "platform/view/controlbar/CropToolButton.h"
#include "platform/view/controlbar/SelectToolButton.h"
#include "platform_windows/gdi/GdiCanvasFonts.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/layered/GdiplusBarPictures.h"
#include "platform_windows/text/LanguageText.h"

namespace platform_windows {
namespace {

using quillora::os::utf16ToUtf8;
namespace controlbar = quillora::view::controlbar;

TEST(LanguagePackBarTextsTest, TextsAndOrderOfTheLoadedPack) {
  LanguagePackBarTexts texts;
  ASSERT_TRUE(LoadLanguage(L"AR_AE"));
  EXPECT_TRUE(texts.rightToLeft());
  EXPECT_EQ(utf16ToUtf8(texts.text("SelectTool", "Delete")), "حذف");
  EXPECT_EQ(utf16ToUtf8(texts.text("CropTool", "CRP_RECT")), "Crop to Rectangle");  // not yet translated
  EXPECT_EQ(utf16ToUtf8(texts.text("SelectTool", "Title]Lock")), "Lock");
  ASSERT_TRUE(LoadLanguage(L"EN_US"));
  EXPECT_FALSE(texts.rightToLeft());
  EXPECT_EQ(utf16ToUtf8(texts.text("SelectTool", "Delete")), "Delete");
}

// Each pack in a column: the select menu of a selection, and the crop tool's destination
// list.
TEST(LanguagePackBarTextsTest, MenuAndListInArabicAndEnglish) {
  GdiplusSession session;
  ASSERT_TRUE(session.ok());
  GdiplusBarPictures pictures(GetModuleHandleW(nullptr));
  GdiCanvasFonts fonts;
  LanguagePackBarTexts texts;
  constexpr int kColumn = 300;
  constexpr int kSize = 40;
  constexpr int kHeight = 450;
  quillora::Ptr<quillora::bitmap::wBitmap32> sheet = quillora::bitmap::wBitmap32::create(2 * kColumn, kHeight);
  quillora::Canvas canvas(sheet.get(), &fonts);
  canvas.fillGradatedRect(0, 0, 2 * kColumn, kHeight, 0xFF30343A, 0xFF30343A);
  const wchar_t* const packs[2] = {L"AR_AE", L"EN_US"};
  for (int column = 0; column < 2; ++column) {
    ASSERT_TRUE(LoadLanguage(packs[column]));
    controlbar::testsupport::ButtonBarRig rig(&pictures, &fonts, &texts);
    rig.listener.selectionFlags = 0x001;
    controlbar::SelectToolButton select(rig.bar.get(), 0);
    select.layout(30, 60, 192, kSize);
    select.applyTool(rig.now(), 1);
    rig.advance(1000);
    select.down(60 + 14 * 12 + 1, 10, 0, 0, rig.now());
    rig.advance(1000);
    canvas.setOrigin(column * kColumn - 40, 250);
    canvas.fillGradatedRect(0, 0, kColumn, kSize, 0xDD111111, 0xFF000000);
    select.draw(canvas, rig.now());

    controlbar::CropToolButton crop(rig.bar.get(), 1, nullptr);
    crop.layout(30, 60, 168, kSize);
    crop.applyTool(rig.now(), 1);
    rig.advance(1000);
    crop.down(60 + 4 * 24 + 1, 10, 0, 0, rig.now());
    rig.advance(1000);
    canvas.setOrigin(column * kColumn - 120, 400);
    canvas.fillGradatedRect(0, 0, kColumn + 120, kSize, 0xDD111111, 0xFF000000);
    crop.draw(canvas, rig.now());
  }
  LoadLanguage(L"EN_US");
  EXPECT_TRUE(quillora::document::testsupport::looksLikeReference(*sheet, "bar_texts.png"));
}

}  // namespace
}  // namespace platform_windows
