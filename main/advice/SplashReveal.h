// The start splash's reveal: its cover is erased stroke by stroke along a fixed path at
// a speed in percent of the picture per millisecond, whatever the tick rate.
#pragma once

#include <cstdint>
#include <string>

#include "platform/bitmap/wBitmap32.h"

namespace main {

// A pen width in pixels and the points of one stroke: "x,y" pairs apart by blanks, the
// first a place in percent of the picture, every later one a step from the one before.
struct SplashStroke {
  float width;
  const char* points;
};

constexpr int kSplashStrokeCount = 12;
extern const SplashStroke kSplashStrokes[kSplashStrokeCount];

class SplashReveal {
 public:
  // cover: not owned; outlives the reveal. now: the tick of the first step's time.
  SplashReveal(quillora::bitmap::wBitmap32& cover, uint32_t now, const SplashStroke* strokes = kSplashStrokes,
               int count = kSplashStrokeCount);

  // Erases the path the time since the last step pays for; a segment is erased whole
  // and what it overdraws is taken from the next step's time. True when the cover changed.
  bool advance(uint32_t now);
  // Clears the whole cover.
  void clear();
  uint32_t lastStep() const { return lastStep_; }

 private:
  quillora::bitmap::wBitmap32& cover_;
  const SplashStroke* strokes_;
  int count_;
  uint32_t lastStep_;
  int next_ = 0;  // the next stroke, -1 when every one has been started
  float width_ = 4.0f;
  std::string rest_;
  bool hasPrevious_ = false;
  float previousX_ = 0.0f;
  float previousY_ = 0.0f;
};

}  // namespace main
