// The six width slots of a pen or eraser button and the chosen one, as the width popups
// and the bars see them (IPenWidthes).
#pragma once

#include <cstdint>

namespace quillora {
namespace view {
namespace controlbar {

class WidthSlots {
 public:
  static constexpr int32_t kCount = 6;
  // What a slot outside 0..5 answers.
  static constexpr float kNoWidth = 4.0f;

  // Every slot holds fill; none is chosen.
  explicit WidthSlots(float fill) {
    for (float& width : widths_) width = fill;
  }

  // index clamped to 0..5, chosen and returned.
  int32_t choose(int32_t index);
  // The chosen slot as stored (a stored item's may lie outside 0..5); -1 when none.
  int32_t chosen() const { return chosen_; }
  void setChosen(int32_t slot) { chosen_ = slot; }
  // index 0..5: stores value and returns it; any other: traced, nothing stored, kNoWidth.
  float set(int32_t index, float value);
  // index 0..5: the slot's width; any other: traced, kNoWidth.
  float at(int32_t index) const;
  const float* values() const { return widths_; }
  float* values() { return widths_; }

 private:
  int32_t chosen_ = -1;
  float widths_[kCount];
};

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
