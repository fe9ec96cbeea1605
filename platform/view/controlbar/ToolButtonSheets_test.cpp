// The eraser, crop and select buttons drawn from the pictures the build makes, compared
// with reference pictures: each idle and active with its panel (tool_buttons.png), the
// crop tool with each of its four lists open (crop_lists.png) and the select tool's menu
// at four selection states (select_menu.png). The memory services have no fonts, so
// the texts are left out.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "classlib/CProfile.h"
#include "platform/canvas/Canvas.h"
#include "platform/document/PictureTestSupport.h"
#include "platform/view/controlbar/BarButtonTestSupport.h"
#include "platform/view/controlbar/CropToolButton.h"
#include "platform/view/controlbar/EraserToolButton.h"
#include "platform/view/controlbar/SelectToolButton.h"

namespace quillora {
namespace view {
namespace controlbar {
namespace {

using testsupport::ButtonBarRig;

constexpr int kSize = 40;
constexpr int kWidth = 320;

class ToolButtonSheetsTest : public ::testing::Test, public ButtonBarRig {
 protected:
  ~ToolButtonSheetsTest() override { AfxGetProfile().WriteProfileInt(L"General", L"CropBase64", 0); }

  // rows of rowHeight, the band bandTop down each row; drawRow draws row i's buttons
  // after it has set them up, at the rig's clock.
  Ptr<bitmap::wBitmap32> sheet(int rows, int rowHeight, int bandTop,
                               const std::function<void(int, Canvas&)>& drawRow) {
    Ptr<bitmap::wBitmap32> picture = bitmap::wBitmap32::create(kWidth, rows * rowHeight);
    Canvas canvas(picture.get());
    canvas.fillGradatedRect(0, 0, kWidth, rows * rowHeight, 0xFF30343A, 0xFF30343A);
    for (int row = 0; row < rows; ++row) {
      canvas.setOrigin(0, row * rowHeight + bandTop);
      canvas.fillGradatedRect(0, 0, kWidth, kSize, 0xDD111111, 0xFF000000);
      canvas.drawRect(0, 0, kWidth, 1, 0xFFAAAAAA);
      drawRow(row, canvas);
    }
    return picture;
  }
};

TEST_F(ToolButtonSheetsTest, IdleAndActiveWithTheirPanels) {
  ToolsInfo::EraserItem eraserItem;
  ToolsInfo::CropItem cropItem(0x19, 7);
  listener.selectionFlags = 0x101;
  Ptr<bitmap::wBitmap32> picture = sheet(3, 110, 50, [&](int row, Canvas& canvas) {
    std::unique_ptr<ToolButton> idle, active;
    switch (row) {
      case 0:
        idle = std::make_unique<EraserToolButton>(bar.get(), 0, &eraserItem);
        active = std::make_unique<EraserToolButton>(bar.get(), 0, &eraserItem);
        break;
      case 1:
        idle = std::make_unique<CropToolButton>(bar.get(), 0, &cropItem);
        active = std::make_unique<CropToolButton>(bar.get(), 0, &cropItem);
        break;
      default:
        idle = std::make_unique<SelectToolButton>(bar.get(), 0);
        active = std::make_unique<SelectToolButton>(bar.get(), 0);
        break;
    }
    idle->layout(30, 60, 0, kSize);
    active->layout(90, 120, row == 2 ? 192 : 168, kSize);
    active->applyTool(now(), 1);
    advance(1000);
    idle->draw(canvas, now());
    active->draw(canvas, now());
  });
  EXPECT_TRUE(document::testsupport::looksLikeReference(*picture, "tool_buttons.png"));
}

TEST_F(ToolButtonSheetsTest, CropWithEachListOpen) {
  AfxGetProfile().WriteProfileInt(L"General", L"CropBase64", 1);
  ToolsInfo::CropItem item(0x19, 7);
  Ptr<bitmap::wBitmap32> picture = sheet(4, 180, 130, [&](int row, Canvas& canvas) {
    CropToolButton button(bar.get(), 0, &item);
    button.layout(30, 60, 168, kSize);
    button.applyTool(now(), 1);
    advance(1000);
    const float unit = 168.0f / 7;
    button.down(60 + (3 + row) * unit + 1, 10, 0, 0, now());
    advance(1000);
    button.draw(canvas, now());
  });
  EXPECT_TRUE(document::testsupport::looksLikeReference(*picture, "crop_lists.png"));
}

TEST_F(ToolButtonSheetsTest, SelectMenuByFlags) {
  const int32_t flags[4] = {0x000, 0x001, 0x003, 0x105};
  Ptr<bitmap::wBitmap32> picture = sheet(4, 280, 230, [&](int row, Canvas& canvas) {
    listener.selectionFlags = flags[row];
    SelectToolButton button(bar.get(), 0);
    button.layout(30, 60, 192, kSize);
    button.applyTool(now(), 1);
    advance(1000);
    button.down(60 + 14 * 12 + 1, 10, 0, 0, now());
    advance(1000);
    button.draw(canvas, now());
  });
  EXPECT_TRUE(document::testsupport::looksLikeReference(*picture, "select_menu.png"));
}

}  // namespace
}  // namespace controlbar
}  // namespace view
}  // namespace quillora
