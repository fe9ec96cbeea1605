// The pen panel's popups drawn with the resources' pictures and GDI's fonts, each over a
// band with its pen: the colour picker (colour_picker.png); the width list of four pens
// and the eraser (width_list.png); the width adjuster at rest, mid-drag and the eraser's
// (width_adjuster.png); the tool selector editable, not editable, and in Arabic, right
// to left (tool_selector.png).
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/canvas/Canvas.h"
#include "platform/document/PictureTestSupport.h"
#include "platform/view/controlbar/BarButtonTestSupport.h"
#include "platform/view/controlbar/ColorPicker1.h"
#include "platform/view/controlbar/EraserToolButton.h"
#include "platform/view/controlbar/ToolSelector.h"
#include "platform/view/controlbar/WidthSetting1.h"
#include "platform_windows/gdi/GdiCanvasFonts.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/layered/GdiplusBarPictures.h"
#include "platform_windows/layered/LanguagePackBarTexts.h"
#include "platform_windows/text/LanguageText.h"

namespace platform_windows {
namespace {

namespace controlbar = quillora::view::controlbar;
using controlbar::testsupport::ButtonBarRig;
using quillora::Canvas;
using quillora::Ptr;
using quillora::bitmap::wBitmap32;
using quillora::view::ToolsInfo;

constexpr int kSize = 40;
constexpr float kPanelWidth = 7 * 24;  // cells 24 wide

class PenPopupSheetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session.ok());
    ASSERT_TRUE(LoadLanguage(L"EN_US"));
  }
  void TearDown() override { LoadLanguage(L"EN_US"); }

  // A sheet of width x height in the bars' grey.
  static Ptr<wBitmap32> sheet(int width, int height) {
    Ptr<wBitmap32> picture = wBitmap32::create(width, height);
    Canvas canvas(picture.get());
    canvas.fillGradatedRect(0, 0, width, height, 0xFF30343A, 0xFF30343A);
    return picture;
  }
  // The band at the canvas's origin, width wide.
  static void band(Canvas& canvas, int width) {
    canvas.fillGradatedRect(0, 0, width, kSize, 0xDD111111, 0xFF000000);
    canvas.drawRect(0, 0, static_cast<float>(width), 1, 0xFFAAAAAA);
  }
  // The pen of kind, laid out at centreX with its panel right of it, active, settled.
  static std::unique_ptr<controlbar::PenButton> activePen(ButtonBarRig& rig, uint8_t kind, float centreX,
                                                          std::unique_ptr<ToolsInfo::ToolItem>& item) {
    item = ToolsInfo::createDefaultItem(kind);
    std::unique_ptr<controlbar::PenButton> pen = controlbar::testsupport::makePenButton(rig.bar.get(), kind, 0, item.get());
    pen->layout(centreX, centreX + kSize / 2 + 4, kPanelWidth, kSize);
    pen->applyTool(rig.now(), 1);
    rig.advance(1000);
    return pen;
  }
  // x of the middle of the pen's width box.
  static float widthBoxX(const controlbar::PenToolButton& pen) { return (pen.widthBox().left + pen.widthBox().right) / 2; }

  GdiplusSession session;
  GdiplusBarPictures pictures{GetModuleHandleW(nullptr)};
  GdiCanvasFonts fonts;
  LanguagePackBarTexts texts;
};

// The picker on the marker pen's black swatch, then on a chalk whose swatch was picked
// light green, the fan turned.
TEST_F(PenPopupSheetsTest, ColourPicker) {
  constexpr int kColumn = 520, kHeight = 300;
  Ptr<wBitmap32> picture = sheet(2 * kColumn, kHeight);
  Canvas canvas(picture.get(), &fonts);
  const uint8_t kinds[2] = {ToolsInfo::kMarkerPen, ToolsInfo::kChalk};
  for (int column = 0; column < 2; ++column) {
    ButtonBarRig rig(&pictures, &fonts, &texts);
    std::unique_ptr<ToolsInfo::ToolItem> item;
    auto pen = activePen(rig, kinds[column], 170, item);
    const float swatch = pen->swatchLeft(0) + 2;
    ASSERT_TRUE(pen->down(swatch, 20, 0, 0, rig.now()));
    auto* picker = dynamic_cast<controlbar::ColorPicker1*>(pen->popup());
    ASSERT_NE(picker, nullptr);
    rig.advance(1000);
    if (column == 1) {
      const controlbar::ColorPicker1::Shape petal = picker->petal(static_cast<float>(picker->hue() + 3), static_cast<float>(picker->hue()), false);
      ASSERT_TRUE(pen->down(petal.x, petal.y, 0, 0, rig.now()));
      const controlbar::ColorPicker1::Shape cell = picker->cell(3, 1);
      ASSERT_TRUE(pen->down(cell.x, cell.y, 0, 0, rig.now()));
      rig.advance(1000);
    }
    canvas.setOrigin(column * kColumn, kHeight - kSize - 10);
    band(canvas, kColumn);
    pen->draw(canvas, rig.now());
  }
  EXPECT_TRUE(quillora::document::testsupport::looksLikeReference(*picture, "colour_picker.png"));
}

// Four pens and the eraser, each with its width list open at zoom 1.5, the chosen row
// outlined.
TEST_F(PenPopupSheetsTest, WidthList) {
  constexpr int kColumn = 240, kHeight = 330;
  const uint8_t kinds[4] = {ToolsInfo::kChalk, ToolsInfo::kMarkerPen, ToolsInfo::kAirbrush, ToolsInfo::kOutlinePen};
  Ptr<wBitmap32> picture = sheet(5 * kColumn, kHeight);
  Canvas canvas(picture.get(), &fonts);
  for (int column = 0; column < 5; ++column) {
    ButtonBarRig rig(&pictures, &fonts, &texts);
    rig.listener.zoomPermille = 1500;
    canvas.setOrigin(column * kColumn - 20, kHeight - kSize - 10);
    band(canvas, kColumn + 20);
    if (column < 4) {
      std::unique_ptr<ToolsInfo::ToolItem> item;
      auto pen = activePen(rig, kinds[column], 45, item);
      ASSERT_TRUE(pen->down(widthBoxX(*pen), 20, 0, 0, rig.now()));
      rig.advance(1000);
      pen->draw(canvas, rig.now());
    } else {
      std::unique_ptr<ToolsInfo::ToolItem> item = ToolsInfo::createDefaultItem(ToolsInfo::kEraser);
      auto eraser = std::make_unique<controlbar::EraserToolButton>(rig.bar.get(), 0,
                                                                   static_cast<ToolsInfo::EraserItem*>(item.get()));
      eraser->layout(45, 45 + kSize / 2 + 4, kPanelWidth, kSize);
      eraser->applyTool(rig.now(), 1);
      rig.advance(1000);
      ASSERT_TRUE(eraser->down(eraser->card().left + 10, 20, 0, 0, rig.now()));
      rig.advance(1000);
      eraser->draw(canvas, rig.now());
    }
  }
  EXPECT_TRUE(quillora::document::testsupport::looksLikeReference(*picture, "width_list.png"));
}

// The chalk's adjuster at rest, the marker's while its handle of slot 2 is dragged up
// past slot 3, and the eraser's (up to 25).
TEST_F(PenPopupSheetsTest, WidthAdjuster) {
  constexpr int kColumn = 260, kHeight = 560;
  Ptr<wBitmap32> picture = sheet(3 * kColumn, kHeight);
  Canvas canvas(picture.get(), &fonts);
  const uint8_t kinds[2] = {ToolsInfo::kChalk, ToolsInfo::kMarkerPen};
  for (int column = 0; column < 3; ++column) {
    ButtonBarRig rig(&pictures, &fonts, &texts);
    canvas.setOrigin(column * kColumn - 20, kHeight - kSize - 10);
    band(canvas, kColumn + 20);
    if (column < 2) {
      std::unique_ptr<ToolsInfo::ToolItem> item;
      auto pen = activePen(rig, kinds[column], 45, item);
      pen->down(widthBoxX(*pen), 20, 0, 0, rig.now());
      pen->down(widthBoxX(*pen), 20, 0, 0, rig.now());
      rig.advance(1000);
      Ptr<wBitmap32> scratch = wBitmap32::create(kColumn, kHeight);
      Canvas placing(scratch.get(), &fonts);
      placing.setOrigin(-20, kHeight - kSize - 10);
      pen->draw(placing, rig.now());  // places the handles
      auto* adjuster = dynamic_cast<controlbar::WidthSetting1*>(pen->popup());
      ASSERT_NE(adjuster, nullptr);
      if (column == 1) {
        const float x = pen->widthBox().left + 4;
        ASSERT_TRUE(pen->down(x, adjuster->handleY(2), 0, 0, rig.now()));
        pen->move(x, adjuster->handleY(3) - 25, rig.now());
      }
      pen->draw(canvas, rig.now());
    } else {
      std::unique_ptr<ToolsInfo::ToolItem> item = ToolsInfo::createDefaultItem(ToolsInfo::kEraser);
      controlbar::EraserToolButton eraser(rig.bar.get(), 0, static_cast<ToolsInfo::EraserItem*>(item.get()));
      eraser.layout(45, 45 + kSize / 2 + 4, kPanelWidth, kSize);
      eraser.applyTool(rig.now(), 1);
      rig.advance(1000);
      eraser.down(eraser.card().left + 10, 20, 0, 0, rig.now());
      eraser.down(eraser.card().left + 10, 20, 0, 0, rig.now());
      rig.advance(1000);
      eraser.draw(canvas, rig.now());
    }
  }
  EXPECT_TRUE(quillora::document::testsupport::looksLikeReference(*picture, "width_adjuster.png"));
}

struct NoParent : controlbar::ToolSelector::Parent {
  void invalidate() override {}
  void toolsChanged() override {}
};

// Rows: editable on a list of three pens (the add button left of the first, remove above
// the marker pen); not editable (the place above the pen empty); editable in Arabic, the
// labels slanting the other way.
TEST_F(PenPopupSheetsTest, ToolSelector) {
  constexpr int kWidth = 560, kRow = 230;
  Ptr<wBitmap32> picture = sheet(kWidth, 3 * kRow);
  Canvas canvas(picture.get(), &fonts);
  for (int row = 0; row < 3; ++row) {
    ASSERT_TRUE(LoadLanguage(row == 2 ? L"AR_AE" : L"EN_US"));
    ButtonBarRig rig(&pictures, &fonts, &texts);
    ToolsInfo list = ToolsInfo::createDefault();
    list.removeItem(2);  // the highlighter: three pens left
    std::unique_ptr<ToolsInfo::ToolItem> item;
    const float centreX = 140;
    auto pen = activePen(rig, ToolsInfo::kMarkerPen, centreX, item);
    std::unique_ptr<controlbar::PenButton> chalk =
        controlbar::testsupport::makePenButton(rig.bar.get(), ToolsInfo::kChalk, 0, list.getItem(0));
    chalk->layout(centreX - kSize, centreX + 400, 0, kSize);
    NoParent parent;
    controlbar::ToolSelector selector(rig.bar.get(), centreX, 1, &list, kSize, &parent, rig.now(), row == 1 ? 0 : 1);
    rig.advance(1000);
    canvas.setOrigin(0, row * kRow + kRow - kSize - 10);
    band(canvas, kWidth);
    chalk->draw(canvas, rig.now());
    pen->draw(canvas, rig.now());
    selector.draw(canvas, rig.now());
  }
  EXPECT_TRUE(quillora::document::testsupport::looksLikeReference(*picture, "tool_selector.png"));
}

}  // namespace
}  // namespace platform_windows
