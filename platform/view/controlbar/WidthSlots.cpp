/*
 * Guards access to the width slots by index: choosing pulls a bad index to the nearest end, while
 * reading or writing through one is logged and answers a fixed width.
 */
#include "platform/view/controlbar/WidthSlots.h"

#include "platform/Log.h"

namespace quillora {
namespace view {
namespace controlbar {

int32_t WidthSlots::choose(int32_t index) {
  chosen_ = index < 0 ? 0 : index > kCount - 1 ? kCount - 1 : index;
  return chosen_;
}

float WidthSlots::set(int32_t index, float value) {
  if (index < 0 || index >= kCount) {
    logError(QX_HERE, "QX", "IPenWidthes_width set out of range of idx !!");
    // set(6, 2.5) returns 4.0, not the value passed in.
    return kNoWidth;
  }
  widths_[index] = value;
  return value;
}

float WidthSlots::at(int32_t index) const {
  if (index < 0 || index >= kCount) {
    logError(QX_HERE, "QX", "IPenWidthes_width out of range of idx !!");
    return kNoWidth;
  }
  return widths_[index];
}

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
