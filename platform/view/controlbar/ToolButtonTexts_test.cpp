// The eraser's label, the crop tool's option lists and the select tool's row and menu in
// the language pack's texts and reading order; English, left to right, without a pack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/CProfile.h"
#include "platform/view/controlbar/BarButtonTestSupport.h"
#include "platform/view/controlbar/BarTextsTestSupport.h"
#include "platform/view/controlbar/CropToolButton.h"
#include "platform/view/controlbar/EraserToolButton.h"
#include "platform/view/controlbar/SelectToolButton.h"

namespace quillora {
namespace view {
namespace controlbar {
namespace {

using testsupport::ButtonBarRig;
using testsupport::DrawnText;
using testsupport::PackTexts;
using testsupport::RecordingFonts;
using Texts = std::vector<DrawnText>;

struct LanguageParts {
  PackTexts pack;
  RecordingFonts fonts;
};

// The width a list or menu gives a text: measured with "-----" appended.
int32_t paddedWidth(const std::string& utf8) {
  return static_cast<int32_t>(os::utf8ToUtf16(utf8).size() + 5) * RecordingFonts::kAdvance;
}

class ToolButtonTextsTest : public ::testing::Test, public LanguageParts, public ButtonBarRig {
 protected:
  ToolButtonTextsTest() : ButtonBarRig(nullptr, &fonts, &pack) {}

  // What one draw of the touchable writes, texts in order with their reading order.
  Texts drawnBy(ControlBar::Touchable& touchable) {
    Ptr<bitmap::wBitmap32> target = bitmap::wBitmap32::create(400, 320);
    target->Clear();
    Canvas canvas(target.get(), &fonts);
    canvas.setOrigin(0, 280);
    fonts.drawn.clear();
    touchable.draw(canvas, now());
    return fonts.drawn;
  }
  // Laid out on a panel of 160 at 60 with size 40, active, the panel faded in.
  void activate(ToolButton& button) {
    button.layout(30, 60, 160, 40);
    button.applyTool(now(), 1);
    advance(ToolButton::kPanelMs);
  }
};

Texts withOrder(const std::vector<std::string>& texts, bool rtl) {
  Texts out;
  for (const std::string& t : texts) out.push_back({t, rtl});
  return out;
}

TEST_F(ToolButtonTextsTest, EraseAllLabelInThePacksTextAndOrder) {
  for (const bool rtl : {true, false}) {
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    pack.rtl = rtl;
    pack.texts = {{"EraserTool/Erase All", rtl ? "امسح الكل" : "Alles löschen"}};
    EraserToolButton button(bar.get(), 0, nullptr);
    activate(button);
    EXPECT_EQ(drawnBy(button), withOrder({rtl ? "امسح الكل" : "Alles löschen"}, rtl));
  }
}

// Each list shows its options in the pack's texts, in the pack's order, and is as wide
// as its widest text.
TEST_F(ToolButtonTextsTest, CropListsInThePacksTextsAndOrder) {
  AfxGetProfile().WriteProfileInt(L"General", L"CropBase64", 0);
  pack.texts = {{"CropTool/CRP_RECT", "اقتصاص مستطيل"},        {"CropTool/CRP_CURPAGE", "الصفحة الحالية"},
                {"CropTool/CRP_NEWPAGE", "صفحة جديدة"},        {"CropTool/CRP_CLIPBRD", "الحافظة"},
                {"CropTool/CRP_SAVFILE", "حفظ في ملف طويل جدا"}, {"CropTool/CRP_NOSNAP", "بلا محاذاة"},
                {"CropTool/CRP_SNP_AT", "محاذاة"},             {"CropTool/CRP_OPAQUE", "الخلفية الأصلية"},
                {"CropTool/CRP_TRNSPR", "خلفية شفافة"}};
  const std::vector<std::string> lists[4] = {
      {"اقتصاص مستطيل"},
      {"الصفحة الحالية", "صفحة جديدة", "الحافظة", "حفظ في ملف طويل جدا"},
      {"بلا محاذاة", "محاذاة"},
      {"الخلفية الأصلية", "خلفية شفافة"},
  };
  for (const bool rtl : {true, false}) {
    pack.rtl = rtl;
    for (int group = 0; group < CropToolButton::kGroups; ++group) {
      SCOPED_TRACE(std::string(rtl ? "rtl" : "ltr") + " group " + std::to_string(group));
      CropToolButton button(bar.get(), 1, nullptr);
      button.layout(30, 60, 140, 40);  // F = 20: the cells from 120
      button.applyTool(now(), 1);
      advance(ToolButton::kPanelMs);
      ASSERT_TRUE(button.down(120 + 20 * group + 5.0f, 10, 0, 0, now()));
      CropToolButton::ExtraButtons* list = button.openList();
      ASSERT_NE(list, nullptr);
      advance(CropToolButton::ExtraButtons::kFadeInMs);
      EXPECT_EQ(drawnBy(*list), withOrder(lists[group], rtl));
      int32_t widest = 0;
      for (const std::string& t : lists[group]) widest = std::max(widest, paddedWidth(t));
      EXPECT_EQ(list->right(), list->left() + list->rowHeight() + widest);
    }
  }
}

// The row's labels and the menu's texts from the "SelectTool" section; the titles by
// their "Title]" keys; a long "Unlock" widens the lock box alone.
TEST_F(ToolButtonTextsTest, SelectRowAndMenuInThePacksTextsAndOrder) {
  pack.rtl = true;
  pack.texts = {{"SelectTool/Select All", "تحديد الكل"},   {"SelectTool/Cut", "قص"},
                {"SelectTool/Copy", "نسخ"},                {"SelectTool/Paste", "لصق"},
                {"SelectTool/Delete", "حذف"},              {"SelectTool/Title]Lock", "قفل"},
                {"SelectTool/Full Lock", "قفل كامل"},      {"SelectTool/Erase Lock", "قفل المسح"},
                {"SelectTool/Unlock", "إلغاء القفل لكل العناصر المحددة"},
                {"SelectTool/Title]Change the Order", "تغيير الترتيب"},
                {"SelectTool/Bring to Front", "إلى الأمام"}, {"SelectTool/Bring to Back", "إلى الخلف"}};
  SelectToolButton button(bar.get(), 1);
  listener.selectionFlags = 0x001;
  activate(button);
  // Deselect All has no translation: the key stands.
  EXPECT_EQ(drawnBy(button), withOrder({"Deselect All", "قص", "نسخ", "لصق"}, true));

  ASSERT_TRUE(button.down(200 + 1, 10, 0, 0, now()));
  SelectToolButton::ExtraButtons* menu = button.openMenu();
  ASSERT_NE(menu, nullptr);
  advance(SelectToolButton::ExtraButtons::kFadeInMs);
  EXPECT_EQ(drawnBy(*menu), withOrder({"حذف", "قفل", "قفل", "قفل كامل", "قفل المسح", "إلغاء القفل لكل العناصر المحددة",
                                       "تغيير الترتيب", "تغيير الترتيب", "إلى الأمام", "إلى الخلف"},
                                      true));
  const int32_t h = menu->rowHeight();
  EXPECT_EQ(menu->left(), menu->deleteRight() - h - paddedWidth("حذف"));
  EXPECT_EQ(menu->lockRight(), menu->left() + h + paddedWidth("إلغاء القفل لكل العناصر المحددة"));
  EXPECT_EQ(menu->orderRight(), menu->left() + h + paddedWidth("تغيير الترتيب"));
}

// Without a language pack: the English texts, left to right.
TEST(ToolButtonTextsWithoutAPack, EnglishLeftToRight) {
  RecordingFonts fonts;
  ButtonBarRig rig(nullptr, &fonts, nullptr);
  SelectToolButton select(rig.bar.get(), 1);
  EXPECT_EQ(os::utf16ToUtf8(select.label(0)), "Select All");
  SelectToolButton::ExtraButtons menu(rig.bar.get(), 200, 0x001, 40, rig.now());
  const char* const english[8] = {"Delete",           "Lock",           "Full Lock",    "Erase Lock", "Unlock",
                                  "Change the Order", "Bring to Front", "Bring to Back"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(os::utf16ToUtf8(menu.text(i)), english[i]);
  EraserToolButton eraser(rig.bar.get(), 0, nullptr);
  EXPECT_EQ(os::utf16ToUtf8(eraser.label()), "Erase All");
  rig.advance(SelectToolButton::ExtraButtons::kFadeInMs);
  Ptr<bitmap::wBitmap32> target = bitmap::wBitmap32::create(400, 320);
  Canvas canvas(target.get(), &fonts);
  canvas.setOrigin(0, 280);
  menu.draw(canvas, rig.now());
  ASSERT_FALSE(fonts.drawn.empty());
  for (const DrawnText& t : fonts.drawn) EXPECT_FALSE(t.rtl) << t.text;
}

}  // namespace
}  // namespace controlbar
}  // namespace view
}  // namespace quillora
