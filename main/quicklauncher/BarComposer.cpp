/*
 * Turns a bar's layout and state words into one finished image. lookOf copies the states out of
 * the bar, iconFor and underlayFor map them to picture numbers, and composeBar stacks pieces and
 * icons in a scratch bitmap, then copies that, shifted sideways, into the bitmap it returns.
 * Nothing is kept between calls, so the same layout, look and pictures give the same image.
 */
#include "main/quicklauncher/BarComposer.h"

#include <algorithm>

#include "platform/canvas/Canvas.h"

namespace main {
namespace quicklauncher {

using quillora::bitmap::wBitmap32;

BarLook lookOf(const LauncherBar& bar, uint32_t remoteState) {
  BarLook look;
  look.recordingState = bar.recordingState();
  look.castState = bar.castState();
  look.remoteState = remoteState;
  look.recordingBlink = bar.recordingBlink();
  look.castBlink = bar.castBlink();
  look.recordingHere = bar.recordingHere();
  look.castHere = bar.castHere();
  return look;
}

int32_t iconFor(int32_t button, const BarLook& look) {
  switch (button) {
    case kMain: return 1112;
    case kNoteWindow: return 1155;
    case kSplitNote: return 1156;
    case kRemoteSettings: {
      // Only the top two bits count: 01 gives 1152 and 10 gives 1153, while 00 and 11 both give
      // 1154.
      const uint32_t bits = look.remoteState & 0xC0000000u;
      return bits == 0x40000000u ? 1152 : bits == 0x80000000u ? 1153 : 1154;
    }
    case kPageDown: return 1114;
    case kPageUp: return 1115;
    // The top bit beats the blink: 0xC0000000 with the blink on gives 1052, 0x40000000 with it on
    // gives 1051.
    case kRecorder: return (look.recordingState & 0x80000000u) ? 1052 : look.recordingBlink ? 1051 : 1050;
    case kCast: return look.castBlink ? 1141 : 1140;
    case kCrop: return 1110;
    case kAnnotation: return 1111;
    case kEscape: return 1113;
    default: return 0;
  }
}

int32_t underlayFor(int32_t button, const BarLook& look) {
  if (button == kRecorder && !look.recordingHere) return 1053;
  if (button == kCast && !look.castHere) return 1053;
  return 0;
}

namespace {

// A piece's rows into the stack at (0, y), mirrored left to right for the right-hand bar.
void putPiece(wBitmap32& stack, const wBitmap32* piece, int32_t y, bool mirror) {
  if (!piece) return;
  // A piece wider than the stack loses its far columns. Mirrored in a stack 56 wide, column 0
  // lands in column 55.
  const int32_t width = std::min(piece->width(), stack.width());
  for (int32_t row = 0; row < piece->height(); ++row) {
    if (y + row < 0 || y + row >= stack.height()) continue;
    const uint32_t* from = piece->row(row);
    uint32_t* to = stack.row(y + row);
    // Pixels are copied with their alpha, not blended, so a later piece replaces whatever it
    // overlaps.
    for (int32_t x = 0; x < width; ++x) to[mirror ? stack.width() - 1 - x : x] = from[x];
  }
}

}  // namespace

quillora::Ptr<wBitmap32> composeBar(const LauncherBar::Layout& layout, int32_t side, const BarLook& look,
                          const PictureSource& pictures) {
  const Scaled& s = layout.scaled;
  const int32_t width = s.pieceWidth;
  // The bottom piece starts at row "above"; the other pieces share the rows over it.
  const int32_t height = layout.stack.above + s.bottom;
  quillora::Ptr<wBitmap32> stack = wBitmap32::create(width, height);
  quillora::Ptr<wBitmap32> out = wBitmap32::create(width, height);
  if (!stack || !out) return nullptr;
  stack->Clear();
  out->Clear();
  const bool mirror = side == 0;
  // Icons are drawn into the stack, so they slide with the pieces, but at the same x on both
  // sides: they are not mirrored.
  quillora::Canvas canvas(stack.get());
  const auto icon = [&](int32_t button, int32_t y) {
    if (const int32_t under = underlayFor(button, look)) canvas.drawBitmapAt(pictures(under), s.b, y, 255);
    canvas.drawBitmapAt(pictures(iconFor(button, look)), s.b, y, 255);
  };
  const std::vector<int32_t>& buttons = layout.buttons;
  // Bottom piece, its icon at its top.
  putPiece(*stack, pictures(1107), layout.stack.above, mirror);
  // Needs at least one button in the layout.
  icon(buttons.front(), layout.stack.above);
  // Middle pieces, upward.
  int32_t y = layout.stack.above;
  // Leaves out the first and last buttons: five buttons give three middle pieces, one or two give
  // none.
  for (size_t i = 1; i + 1 < buttons.size(); ++i) {
    y -= s.middle;
    putPiece(*stack, pictures(1108), y, mirror);
    icon(buttons[i], y);
  }
  // Top piece, its icon next to the middles.
  putPiece(*stack, pictures(1109), 0, mirror);
  // A lone button is both front and back and already has its icon on the bottom piece.
  if (buttons.size() > 1) icon(buttons.back(), s.top - s.iconHeight);
  // Slide: the right-hand bar moves right, the left-hand one left; what leaves is cut.
  const int32_t shift = mirror ? layout.shift : -layout.shift;
  for (int32_t row = 0; row < height; ++row) {
    const uint32_t* from = stack->row(row);
    uint32_t* to = out->row(row);
    for (int32_t x = 0; x < width; ++x) {
      // With layout.shift 10, the right-hand bar's column 10 takes stack column 0 and its columns
      // 0 to 9 stay cleared; the left-hand bar's column 0 takes stack column 10.
      const int32_t source = x - shift;
      if (source >= 0 && source < width) to[x] = from[source];
    }
  }
  return out;
}

}  // namespace quicklauncher
}  // namespace main
