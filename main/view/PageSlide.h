// The page turn's motion: the leaving page's picture sliding sideways and the arriving
// page's rectangle gliding into place, both decelerating (the square of the time left).
// The page view paints from it; a turn is under way while the leaving picture exists,
// and its slide's end drops it. UI thread of the view.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/JObject.h"
#include "platform/bitmap/wBitmap32.h"

namespace main {
namespace view {

struct PageBox {
  int32_t left, top, right, bottom;
  bool operator==(const PageBox& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

class PageSlide {
 public:
  // The leaving page; null when no turn is under way.
  const quillora::Ptr<quillora::bitmap::wBitmap32>& leaving() const { return leaving_; }
  bool turning() const { return leaving_ != nullptr; }
  void setLeaving(quillora::Ptr<quillora::bitmap::wBitmap32> page) { leaving_ = std::move(page); }

  // The page's offset slides from where it is now to offset in ms.
  void slideTo(uint32_t now, int32_t offset, int32_t ms);
  // The offset at now. Past the slide's end the leaving page is dropped and the offset
  // goes back to 0; *running tells whether the slide still runs.
  int32_t advanceSlide(uint32_t now, bool* running);
  // The arriving rectangle glides from start to end in ms.
  void flyFrom(uint32_t now, const PageBox& start, const PageBox& end, int32_t ms);
  // The rectangle at now; false (the glide stopped) once past its end or when none runs.
  bool advanceFly(uint32_t now, PageBox* box);
  // Everything stops, the leaving page is dropped (a turn that could not happen).
  void cancel();

  float slideSpeed() const { return slideSpeed_; }
  int32_t slideOffset() const { return slideOffset_; }

 private:
  quillora::Ptr<quillora::bitmap::wBitmap32> leaving_;
  float slideSpeed_ = 0.0f;
  uint32_t slideEnd_ = 0;
  int32_t slideOffset_ = 0;
  float flySpeed_[4] = {0, 0, 0, 0};
  int32_t fly_[4] = {0, 0, 0, 0};
  uint32_t flyEnd_ = 0;
  bool flying_ = false;  // a glide from a point to its own place still runs
};

}  // namespace view
}  // namespace main
