// The widths of a pen or eraser button as its width popups and the bars see them: six
// width slots, the chosen one, and the colours of the popups' samples.
#pragma once

#include <cstdint>

#include "os/Types.h"

namespace quillora {
namespace view {
namespace controlbar {

class IPenWidthes {
 public:
  // The two colours of the popups' background gradient.
  virtual DWORD backgroundColor(BOOL light) = 0;
  virtual void redraw() = 0;
  virtual DWORD color(int32_t which) = 0;
  // index clamped to 0..5, stored as the chosen slot and returned.
  virtual int32_t setSelectedWidthIndex(int32_t index) = 0;
  // The chosen slot, -1 when none.
  virtual int32_t selectedWidthIndex() = 0;
  // index 0..5: stores value and returns it; any other: traced, nothing stored, 4.0.
  virtual float setWidth(int32_t index, float value) = 0;
  // index 0..5: the slot's width; any other: traced, 4.0.
  virtual float width(int32_t index) = 0;
  // A redraw; then with apply the tool applied (quiet or not), else the sample redrawn.
  virtual void widthChanged(BOOL apply, BOOL quiet, DWORD now) = 0;

 protected:
  ~IPenWidthes() = default;
};

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
