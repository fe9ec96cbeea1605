// The measurement behind the touch size setting window: a pen stroke, then an eraser
// stroke, dragged down the window; each stroke records the contact size in seven bands
// of the content height. The largest pen band and the smallest eraser band, when the
// eraser's is larger, give the palm size (their mid-point) on a confirming tap. A stroke
// that leaves a band empty measures nothing. Portable, UI thread of the window.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace main {
namespace view {
namespace controlbar {

class PalmSizeMeasure {
 public:
  enum Stage : int32_t { kPen = 0, kEraser = 1, kConfirm = 2 };
  static constexpr int32_t kBands = 7;

  // A contact went down. In the confirm stage: true with the palm size in *palm (the
  // window then stores it and closes); otherwise a new stroke starts, false.
  bool down(int32_t x, int32_t y, float size, float* palm);
  // contentTop/contentBottom: the content rectangle's rows. A content area less than
  // seven rows high has no bands: the move records nothing.
  void move(float size, int32_t x, int32_t y, int32_t contentTop, int32_t contentBottom);
  void up();

  int32_t stage() const { return stage_; }
  float band(int32_t i) const { return bands_[static_cast<size_t>(i)]; }
  int32_t currentBand() const { return currentBand_; }
  float penSize() const { return penSize_; }
  float eraserSize() const { return eraserSize_; }
  float touchSize() const { return touchSize_; }
  int32_t touchX() const { return touchX_; }
  int32_t touchY() const { return touchY_; }
  // The eraser stroke ended with seven equal bands (the hardware reports no sizes).
  bool noSizeWarning() const { return noSize_; }

 private:
  bool anyBandEmpty() const;
  void clearBands();

  int32_t stage_ = kPen;
  std::array<float, kBands> bands_{};
  int32_t currentBand_ = -1;
  float currentMax_ = 0;
  float penSize_ = 0;
  float eraserSize_ = 0;
  int32_t touchX_ = 0, touchY_ = 0;
  float touchSize_ = 0;
  bool noSize_ = false;
};

// The window's rectangle in a monitor's work area: about a third of its shorter side
// wide and nine tenths of its height high, centred.
struct TouchSizeRect {
  int32_t left, top, right, bottom;
};
TouchSizeRect touchSizeWindowRect(const TouchSizeRect& workArea);

// The demonstration picture at t (0..1999 ms of its two-second cycle) in a W x H content
// area: its displayed width, its downward travel, and whether it is drawn at all.
struct TouchSizeDemoFrame {
  bool drawn;
  int32_t width;   // s
  int32_t travel;  // d
};
TouchSizeDemoFrame touchSizeDemoFrame(uint32_t t, int32_t W, int32_t H);

// The record button's flash while recording: the record picture's alpha at t ms into the
// two-second cycle (255 at 1700 falling to 1 at 1999), or -1 before 1700 (not drawn).
int32_t recordFlashAlpha(int32_t t);

}  // namespace controlbar
}  // namespace view
}  // namespace main
