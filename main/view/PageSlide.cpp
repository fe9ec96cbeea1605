/*
 * Computes eased positions for two independent motions from the time left to their end ticks.
 * Starting one stores its end value and a speed; the advance calls evaluate the curve and clear a
 * motion that has reached its end. The end of the slide, not of the glide, releases the leaving
 * picture.
 */
#include "main/view/PageSlide.h"

#include "os/TickCount.h"

namespace main {
namespace view {

namespace {

// end + speed x (t - end tick)^2, truncated.
int32_t quadratic(int32_t end, float speed, int32_t t) {
  // t is negative while a motion runs: 0 to -1075 in 500 ms gives speed 0.0043, and t = -250
  // yields -1075 + 268.75, cut to -806.
  const float d = static_cast<float>(t);
  return static_cast<int32_t>(static_cast<float>(end) + speed * d * d);
}

}  // namespace

void PageSlide::slideTo(uint32_t now, int32_t offset, int32_t ms) {
  bool running = false;
  // Read before the fields change, so a new slide starts where the running one is; one already
  // past its end is finished here, dropping leaving_.
  const int32_t current = advanceSlide(now, &running);
  slideEnd_ = now + static_cast<uint32_t>(ms);
  slideOffset_ = offset;
  slideSpeed_ = static_cast<float>(current - offset) / static_cast<float>(ms) / static_cast<float>(ms);
}

int32_t PageSlide::advanceSlide(uint32_t now, bool* running) {
  *running = false;
  if (slideSpeed_ == 0.0f) return slideOffset_;
  const int32_t t = quillora::os::tickDifference(now, slideEnd_);
  if (t >= 0) {
    leaving_ = nullptr;
    slideOffset_ = 0;
    slideSpeed_ = 0.0f;
    return 0;
  }
  *running = true;
  return quadratic(slideOffset_, slideSpeed_, t);
}

void PageSlide::flyFrom(uint32_t now, const PageBox& start, const PageBox& end, int32_t ms) {
  flyEnd_ = now + static_cast<uint32_t>(ms);
  const int32_t from[4] = {start.left, start.top, start.right, start.bottom};
  const int32_t to[4] = {end.left, end.top, end.right, end.bottom};
  for (int i = 0; i < 4; ++i) {
    fly_[i] = to[i];
    flySpeed_[i] = static_cast<float>(from[i] - to[i]) / static_cast<float>(ms) / static_cast<float>(ms);
  }
  flying_ = true;
}

bool PageSlide::advanceFly(uint32_t now, PageBox* box) {
  // *box is written only while the glide runs, so test the result before using it.
  if (!flying_) return false;
  const int32_t t = quillora::os::tickDifference(now, flyEnd_);
  if (t >= 0) {
    for (float& speed : flySpeed_) speed = 0.0f;
    flying_ = false;
    return false;
  }
  box->left = quadratic(fly_[0], flySpeed_[0], t);
  box->top = quadratic(fly_[1], flySpeed_[1], t);
  box->right = quadratic(fly_[2], flySpeed_[2], t);
  box->bottom = quadratic(fly_[3], flySpeed_[3], t);
  return true;
}

void PageSlide::cancel() {
  // The picture is not handed back; a caller that needs it must take its own reference first.
  leaving_ = nullptr;
  slideSpeed_ = 0.0f;
  slideOffset_ = 0;
  for (float& speed : flySpeed_) speed = 0.0f;
  flying_ = false;
}

}  // namespace view
}  // namespace main
