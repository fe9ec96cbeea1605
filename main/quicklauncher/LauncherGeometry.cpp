/*
 * Turns a monitor's rectangle and dpi, a fraction of its height and a list of buttons into the
 * pixel rectangles of a bar at a screen edge. scaleFor comes first, because the stack, the
 * rectangles and the hit test use its truncated sizes. The length of buttonsFor's list goes to
 * stackFor, whose Stack can pass through keptInside before barRect and windowRect use it. hitTest
 * walks the same list and heights again, so its arguments must come from one layout.
 */
#include "main/quicklauncher/LauncherGeometry.h"

#include <algorithm>

namespace main {
namespace quicklauncher {

Scaled scaleFor(const Rect& screen, int32_t dpiY) {
  Scaled out;
  const int32_t m = std::min(screen.width(), screen.height());
  out.s = (m < 720 ? static_cast<float>(m) / 720.0f : 1.0f) * static_cast<float>(dpiY) / 96.0f;
  out.a = static_cast<int32_t>(5 * out.s);
  out.b = static_cast<int32_t>(8 * out.s);
  out.pieceWidth = static_cast<int32_t>(kPieceWidth * out.s);
  out.top = static_cast<int32_t>(kTopPieceRows * out.s);
  out.middle = static_cast<int32_t>(kMiddlePieceRows * out.s);
  out.bottom = static_cast<int32_t>(kBottomPieceRows * out.s);
  out.iconWidth = out.pieceWidth - 2 * out.b;
  out.iconHeight = out.middle;
  // Built from sizes already truncated, so the parts add up in whole pixels: 56 - 2 * 8 - 2 * 5 =
  // 30 at scale 1.
  out.slideRange = out.iconWidth - 2 * out.a;
  return out;
}

std::vector<int32_t> buttonsFor(int32_t flags, uint32_t recordingState, uint32_t castState) {
  constexpr uint32_t kActive = 0xC0000000u;
  std::vector<int32_t> out = {kMain};
  if (flags & kNoteWindowButton) out.push_back(kNoteWindow);
  if (flags & kSplitNoteButton) out.push_back(kSplitNote);
  if (flags & kRemoteSettingsButton) out.push_back(kRemoteSettings);
  if (flags & kPageButtons) {
    out.push_back(kPageDown);
    out.push_back(kPageUp);
  }
  if (recordingState & kActive) out.push_back(kRecorder);
  if (castState & kActive) out.push_back(kCast);
  // Added for every flag set, so with kMain and kAnnotation the list has at least three entries.
  out.push_back(kCrop);
  if (flags & kEscapeKeyButton) {
    out.push_back(kAnnotation);
    out.push_back(kEscape);
  } else {
    out.push_back(kAnnotation);
  }
  return out;
}

float positionFromStored(uint32_t stored) {
  return stored > 65536u ? kDefaultPosition : static_cast<float>(stored) / 65536.0f;
}

float clampPosition(float position) { return position < 0.0f || position > 1.0f ? kDefaultPosition : position; }

Stack stackFor(const Rect& screen, const Scaled& scaled, float position, int32_t buttonCount) {
  Stack out;
  // The first and last buttons are the bottom and top pieces'.
  out.above = scaled.top + std::max(0, buttonCount - 2) * scaled.middle;
  out.anchor = screen.top + static_cast<int32_t>(static_cast<float>(screen.height()) * position);
  // With 1080 rows and position 0.05 the anchor is 54, but three buttons put 86 pixels above it:
  // it moves to 86, and 86 / 1080 is stored as 5218.
  if (out.anchor - out.above < screen.top) {
    out.anchor = screen.top + out.above;
    out.corrected = true;
    out.storedPosition = screen.height() > 0
                             ? static_cast<uint32_t>(static_cast<float>(out.above) / static_cast<float>(screen.height()) *
                                                     65536.0f)
                             : kDefaultStoredPosition;
  }
  return out;
}

Stack keptInside(Stack stack, const Scaled& scaled, const Rect& area) {
  // The top limit is applied last so that it wins when the stack is taller than area.
  stack.anchor = std::min(stack.anchor, area.bottom - scaled.bottom);
  stack.anchor = std::max(stack.anchor, area.top + stack.above);
  return stack;
}

int32_t barWidth(const Scaled& scaled, int32_t slide) {
  // slide counts in 256ths: at scale 1, 40 gives 30 * 40 >> 8 = 4, plus the margins 5 and 8, so
  // 17.
  return ((scaled.slideRange * slide) >> 8) + scaled.a + scaled.b;
}

int32_t slideShift(const Scaled& scaled, int32_t slide) {
  // Subtracts the same truncated term that barWidth adds, so width and shift sum to slideRange + a
  // + b.
  return scaled.slideRange - ((scaled.slideRange * slide) >> 8);
}

Rect barRect(const Rect& screen, const Scaled& scaled, const Stack& stack, int32_t side, int32_t slide) {
  const int32_t width = barWidth(scaled, slide);
  Rect out;
  out.top = stack.top();
  out.bottom = stack.anchor + scaled.bottom;
  out.left = side == 1 ? screen.left : screen.right - width;
  out.right = out.left + width;
  return out;
}

Rect windowRect(const Rect& screen, const Scaled& scaled, const Stack& stack, int32_t side) {
  Rect out;
  out.top = stack.top();
  out.bottom = stack.anchor + scaled.bottom;
  out.left = side == 1 ? screen.left : screen.right - scaled.pieceWidth;
  out.right = out.left + scaled.pieceWidth;
  return out;
}

int32_t edgeZone(const Rect& screen) { return std::min(screen.width(), screen.height()) * 5 / 100; }

int32_t hitTest(const Rect& bar, const Scaled& scaled, const std::vector<int32_t>& buttons, int32_t x, int32_t y) {
  if (!bar.contains(x, y) || buttons.empty()) return kNoButton;
  const int32_t up = bar.bottom - 1 - y;  // counted upward from the bar's bottom row
  int32_t edge = scaled.bottom;
  if (up < edge) return buttons.front();
  // Walks the middle bands only; what lies above them falls to the last button. At scale 1 with
  // three buttons, rows 0 to 49 are the first's and 50 to 85 the second's.
  for (size_t i = 1; i + 1 < buttons.size(); ++i) {
    edge += scaled.middle;
    if (up < edge) return buttons[i];
  }
  return buttons.back();
}

}  // namespace quicklauncher
}  // namespace main
