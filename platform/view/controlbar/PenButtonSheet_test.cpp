// Every pen button idle and active with its panel, from the pictures the build makes
// (pen_buttons.png).
#include <gtest/gtest.h>

#include "platform/document/PictureTestSupport.h"
#include "platform/view/controlbar/PenButtonSheet.h"

namespace quillora {
namespace view {
namespace controlbar {
namespace {

TEST(PenButtonSheetTest, EveryPenIdleAndActiveWithItsPanel) {
  testsupport::ButtonBarRig rig;
  Ptr<bitmap::wBitmap32> sheet = testsupport::drawPenButtonSheet(rig);
  EXPECT_TRUE(document::testsupport::looksLikeReference(*sheet, "pen_buttons.png"));
}

}  // namespace
}  // namespace controlbar
}  // namespace view
}  // namespace quillora
