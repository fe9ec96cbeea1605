// The sheet of the pen buttons, drawn by native and Windows picture tests alike: one row
// per pen of the default items (and "No action"), the pen idle on the left and, beside
// it, active and raised with its panel of swatches and its width box. Test code only.
#pragma once

#include <memory>

#include "platform/canvas/Canvas.h"
#include "platform/view/controlbar/BarButtonTestSupport.h"
#include "platform/view/controlbar/NullToolButton.h"

namespace quillora {
namespace view {
namespace controlbar {
namespace testsupport {

constexpr int kSheetSize = 60;       // the buttons' size
constexpr int kSheetRow = 170;       // a row: the raised pen above the band, the idle one below
constexpr int kSheetBandTop = 40;    // the band's top in its row
constexpr int kSheetWidth = 360;

// The sheet, drawn at rig's clock once every animation has ended.
inline Ptr<bitmap::wBitmap32> drawPenButtonSheet(ButtonBarRig& rig) {
  const int rows = static_cast<int>(sizeof kPenKinds) + 1;
  Ptr<bitmap::wBitmap32> sheet = bitmap::wBitmap32::create(kSheetWidth, rows * kSheetRow);
  Canvas canvas(sheet.get());
  canvas.fillGradatedRect(0, 0, kSheetWidth, rows * kSheetRow, 0xFF30343A, 0xFF30343A);
  rig.listener.zoomPermille = 1000;
  for (int row = 0; row < rows; ++row) {
    std::unique_ptr<ToolsInfo::ToolItem> item;
    std::unique_ptr<PenToolButton> idle, active;
    if (row < rows - 1) {
      item = ToolsInfo::createDefaultItem(kPenKinds[row]);
      idle = makePenButton(rig.bar.get(), kPenKinds[row], 0, item.get());
      active = makePenButton(rig.bar.get(), kPenKinds[row], 0, item.get());
    } else {
      idle = std::make_unique<NullToolButton>(rig.bar.get(), 0);
      active = std::make_unique<NullToolButton>(rig.bar.get(), 0);
    }
    idle->layout(40, 80, 0, kSheetSize);
    active->layout(120, 156, 196, kSheetSize);
    active->applyTool(rig.now(), 1);
    rig.advance(1000);
    canvas.setOrigin(0, row * kSheetRow + kSheetBandTop);
    canvas.fillGradatedRect(0, 0, kSheetWidth, kSheetSize, 0xDD111111, 0xFF000000);
    canvas.drawRect(0, 0, kSheetWidth, 1, 0xFFAAAAAA);
    idle->draw(canvas, rig.now());
    active->draw(canvas, rig.now());
  }
  return sheet;
}

}  // namespace testsupport
}  // namespace controlbar
}  // namespace view
}  // namespace quillora
