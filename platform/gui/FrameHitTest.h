// Where a point lies on the drawn frame of an own window: the hit-test codes of the
// custom caption (button strip, icon, caption, the sizing edges and corners) and the
// caption-button areas that presses and highlights use. All rectangles and points are
// in screen coordinates; right and bottom are exclusive.
#pragma once

#include <cstdint>

#include "platform/IRect.h"

namespace quillora::gui {

// The WM_NCHITTEST codes the frame answers with.
enum FrameHit : int32_t {
  kHitBorder = 18,
  kHitClient = 1,
  kHitCaption = 2,
  kHitSysMenu = 3,
  kHitLeft = 10,
  kHitRight = 11,
  kHitTop = 12,
  kHitTopLeft = 13,
  kHitTopRight = 14,
  kHitBottom = 15,
  kHitBottomLeft = 16,
  kHitBottomRight = 17,
  // The caption-button strip (HTOBJECT): presses there are the frame's own.
  kHitCaptionButtons = 19,
};

struct FrameHitInput {
  IRect window;             // the window rectangle
  IRect content;            // the content rectangle below the caption
  int32_t caption = 0;      // the caption height c of the window's DPI
  bool thickFrame = false;  // WS_THICKFRAME: the edges size the window
  bool minMaxBox = false;   // WS_MINIMIZEBOX or WS_MAXIMIZEBOX: three buttons, else close only
  bool icon = false;        // an icon at the leading end of the caption
  bool rtl = false;         // caption laid out right to left
};

// The hit-test code of (x, y). With a thick frame the sizing edges come first, so the
// corners size the window even where the button strip or the icon reaches them.
int32_t hitTestFrame(const FrameHitInput& frame, int32_t x, int32_t y);

// The caption buttons, numbered as the frame keeps its pressed button.
enum CaptionButton : int32_t { kNoButton = 0, kCloseButton = 1, kMinimizeButton = 2, kMaximizeButton = 3 };

// The button area (present or not) under (x, y): client is the client rectangle and
// contentTop the content rectangle's top; the caption row is client.top <= y <
// contentTop. Each area is 2c wide from the trailing client edge: close, maximize,
// minimize. Left to right an area is [from, to); right to left (from, to].
CaptionButton captionButtonAt(const IRect& client, int32_t contentTop, int32_t caption, bool rtl, int32_t x, int32_t y);

// Whether (x, y) lies in the caption row within (contentTop - client.top) * 3 / 2 of the
// trailing client edge, where the button areas keep the highlights up to date.
bool nearCaptionButtons(const IRect& client, int32_t contentTop, bool rtl, int32_t x, int32_t y);

}  // namespace quillora::gui
