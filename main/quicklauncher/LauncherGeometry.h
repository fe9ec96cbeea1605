// Where a quick-launcher bar stands and what a press on it hits: the scale of a monitor,
// the pieces' sizes, the buttons present for a set of flags, the vertical stack with its
// correction at the screen top, the slide and the edge zone. Pure arithmetic.
#pragma once

#include <cstdint>
#include <vector>

namespace main {
namespace quicklauncher {

struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }
  bool contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool operator==(const Rect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const Rect& o) const { return !(*this == o); }
};

enum ButtonFlag : int32_t {
  kEscapeKeyButton = 1,
  kPageButtons = 2,
  kNoteWindowButton = 4,
  kSplitNoteButton = 8,
  kRemoteSettingsButton = 16,
};

enum Button : int32_t {
  kNoButton = 0,
  kNoteWindow = 1,
  kMain = 2,
  kPageUp = 3,
  kPageDown = 4,
  kRecorder = 5,
  kCast = 6,
  kRemoteSettings = 7,
  kSplitNote = 8,
  kCrop = 9,
  kAnnotation = 10,
  kEscape = 11,
};

// Sizes of the pictures at scale 1 and the rows of them that a bar uses.
constexpr int32_t kPieceWidth = 56;
constexpr int32_t kTopPieceRows = 50;     // 51 without the last row
constexpr int32_t kMiddlePieceRows = 36;  // 38 without the first and last rows
constexpr int32_t kBottomPieceRows = 50;  // 51 without the first row

// The stored position's default (0.625 x 65536) and the fraction used for any value out
// of range.
constexpr uint32_t kDefaultStoredPosition = 40960;
constexpr float kDefaultPosition = 0.625f;

struct Scaled {
  float s = 1;
  int32_t a = 0, b = 0;        // margins
  int32_t pieceWidth = 0;      // every piece's width
  int32_t top = 0, middle = 0, bottom = 0;  // piece heights
  int32_t slideRange = 0;      // D: how far the buttons slide out
  int32_t iconWidth = 0, iconHeight = 0;    // the box each icon is drawn into
};

// The scale of a monitor (its smaller side below 720 shrinks the bar) and everything sized
// by it; heights are truncated after scaling.
Scaled scaleFor(const Rect& screen, int32_t dpiY);

// The buttons present, from the bottom band up; the last is the top piece's.
std::vector<int32_t> buttonsFor(int32_t buttonFlags, uint32_t recordingState, uint32_t castState);

// A stored position word, read unsigned: above 65536 (a negative int among them) gives
// the default.
float positionFromStored(uint32_t stored);
// A dragged or computed fraction outside 0..1 gives the default.
float clampPosition(float position);

struct Stack {
  int32_t anchor = 0;       // the bottom piece's top edge
  int32_t above = 0;        // height of the pieces above the anchor
  bool corrected = false;   // the stack would have reached above the screen top
  uint32_t storedPosition = 0;  // the corrected fraction x 65536, when corrected
  int32_t top() const { return anchor - above; }
};

Stack stackFor(const Rect& screen, const Scaled& scaled, float position, int32_t buttonCount);
// The stack moved as little as it takes for its top and bottom pieces to lie inside area
// (the monitor's work area: a stored place or another scale may hang the bottom piece
// below the screen or into a task bar); a stack taller than area keeps its top inside.
// What is stored is left as it was: on another monitor or scale the place fits again.
Stack keptInside(Stack stack, const Scaled& scaled, const Rect& area);

// The width of the part of the bar that takes presses, from the screen edge.
int32_t barWidth(const Scaled& scaled, int32_t slide);
// How far the composed stack is pushed back into the screen edge.
int32_t slideShift(const Scaled& scaled, int32_t slide);

// The bar's press rectangle; side 1 sits at the left screen edge, side 0 at the right.
Rect barRect(const Rect& screen, const Scaled& scaled, const Stack& stack, int32_t side, int32_t slide);
// The window's rectangle (the whole stacked image).
Rect windowRect(const Rect& screen, const Scaled& scaled, const Stack& stack, int32_t side);

// Pixels from a left or right screen edge within which a press shows hidden bars.
int32_t edgeZone(const Rect& screen);

// The button under (x, y) on the bar, kNoButton outside it.
int32_t hitTest(const Rect& bar, const Scaled& scaled, const std::vector<int32_t>& buttons, int32_t x, int32_t y);

}  // namespace quicklauncher
}  // namespace main
