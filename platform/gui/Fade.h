// The fade of a windowless control: its opacity runs linearly from shown (1) to
// hidden (0) or back in 300 ms, and the size its owner lays out with shrinks
// with it, down to minus the collapse extent, so neighbours close up the gap as
// the control fades out.
#pragma once

#include <cstdint>

namespace quillora::gui {

class Fade {
public:
  static constexpr uint32_t kDurationMs = 300;

  // target > 0 fades in; target <= 0 fades out, collapsing the measured size to
  // -target. A fade starts from the previous end value (0 or 1), not from a
  // value shown part-way. false when nothing changed: a fade out to 0 while no
  // extent is collapsed.
  bool fadeTo(int32_t target, uint32_t now);

  // The opacity shown at now.
  float alphaAt(uint32_t now) const;
  // At the start of a draw: whether a fade runs, counting the one that ends
  // with this draw, which it ends.
  bool beginDraw(uint32_t now);
  // A content size as laid out at the given opacity: (extent + size) * alpha -
  // extent, truncated toward zero.
  int32_t measured(int32_t size, float alpha) const;

  // After a fade in (or at first), false after a fade out.
  bool shown() const { return shown_; }
  int32_t collapsedExtent() const { return collapsedExtent_; }

private:
  float rate_ = 0.0f;  // opacity per ms while a fade runs, else 0
  float alpha_ = 1.0f; // the end value of the fade: 0 or 1
  uint32_t end_ = 0;   // tick at which the running fade ends
  int32_t collapsedExtent_ = 0;
  bool shown_ = true;
};

} // namespace quillora::gui
