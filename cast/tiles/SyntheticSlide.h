// A slide drawn in code, as a board shows one: a white page, a title bar, lines of
// "text" and a framed picture, and an ink stroke that grows with each frame. It stands
// in for the screen where capture is slow or missing (Wine), and is the tests' fixture.
#pragma once

#include <cstdint>
#include <vector>

#include "cast/tiles/PictureSource.h"

namespace quillora::cast::tiles {

class SyntheticSlide : public PictureSource {
 public:
  // strokeStep: pixels the stroke grows by per frame (0: a still slide).
  SyntheticSlide(int32_t width, int32_t height, int32_t strokeStep);

  bool capture(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) override;
  // The slide without its stroke.
  static void drawPage(std::vector<uint32_t>& pixels, int32_t width, int32_t height);

  int32_t framesTaken() const { return frames_; }

 private:
  const int32_t width_;
  const int32_t height_;
  const int32_t strokeStep_;
  int32_t frames_ = 0;
  std::vector<uint32_t> page_;
};

}  // namespace quillora::cast::tiles
