/*
 * Sorts a point on a window frame into a hit code or a caption button by comparing it with the
 * window, content and client rectangles. hitTestFrame asks for a sizing edge first when the frame
 * is thick, then tries the caption row's button strip and icon, and last the content. The button
 * functions work from the client rectangle instead, and no state is kept between calls.
 */
#include "platform/gui/FrameHitTest.h"

namespace quillora::gui {

namespace {

// The sizing edges of a thick frame at (x, y), or 0 where none is.
int32_t hitSizingEdge(const FrameHitInput& f, int32_t x, int32_t y) {
  const IRect& w = f.window;
  const IRect& r = f.content;
  // Half the band's height is how far a corner reaches along an edge: a band of 30 gives 15
  // pixels.
  const int32_t half = (r.top - w.top) / 2;
  if (y < r.top) {
    // The top edge zone is as thick as the bottom border.
    if (y < w.top + (w.bottom - r.bottom)) {
      if (x < w.left + half) return kHitTopLeft;
      if (x >= w.right - half) return kHitTopRight;
      return kHitTop;
    }
    if (x < r.left) return y < w.top + half ? kHitTopLeft : kHitLeft;
    if (x >= r.right) return y < w.top + half ? kHitTopRight : kHitRight;
    // Inside the band and below the top edge zone there is no edge, so the caption tests decide.
    return 0;
  }
  if (y >= r.bottom) {
    if (x < w.left + half) return kHitBottomLeft;
    if (x >= w.right - half) return kHitBottomRight;
    return kHitBottom;
  }
  if (x < r.left) return y < w.bottom - half ? kHitLeft : kHitBottomLeft;
  if (x >= r.right) return y < w.bottom - half ? kHitRight : kHitBottomRight;
  return 0;
}

}  // namespace

int32_t hitTestFrame(const FrameHitInput& f, int32_t x, int32_t y) {
  const IRect& w = f.window;
  const IRect& r = f.content;
  if (f.thickFrame) {
    // None of the hit codes is 0, so 0 can stand for no edge.
    if (const int32_t edge = hitSizingEdge(f, x, y)) return edge;
  }
  if (y < r.top) {
    const int32_t band = r.top - w.top;
    const int32_t strip = (f.minMaxBox ? 6 : 2) * f.caption;
    // The strip is tested before the icon and so wins where the two overlap in a narrow window.
    if (f.rtl ? x <= w.left + strip : x >= w.right - strip) return kHitCaptionButtons;
    if (f.icon && (f.rtl ? x >= w.right - band : x <= w.left + band)) return kHitSysMenu;
    return kHitCaption;
  }
  // Points above r.top have already returned, so only the other three sides are compared.
  if (x >= r.left && x < r.right && y < r.bottom) return kHitClient;
  return kHitBorder;
}

CaptionButton captionButtonAt(const IRect& client, int32_t contentTop, int32_t caption, bool rtl, int32_t x,
                              int32_t y) {
  if (y < client.top || y >= contentTop) return kNoButton;
  // Ordered outward from the trailing edge, which differs from the enum's numbering, so the index
  // is not the button's value.
  const CaptionButton order[] = {kCloseButton, kMaximizeButton, kMinimizeButton};
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t near = 2 * caption * i;
    const int32_t far = 2 * caption * (i + 1);
    if (rtl ? (x > client.left + near && x <= client.left + far)
            : (x >= client.right - far && x < client.right - near)) {
      return order[i];
    }
  }
  return kNoButton;
}

bool nearCaptionButtons(const IRect& client, int32_t contentTop, bool rtl, int32_t x, int32_t y) {
  if (y < client.top || y >= contentTop) return false;
  // Multiplying before halving keeps odd bands exact to the pixel: 31 gives 46, where 31 / 2 * 3
  // would give 45.
  const int32_t reach = (contentTop - client.top) * 3 / 2;
  return rtl ? (x > client.left && x < client.left + reach) : (x > client.right - reach && x < client.right);
}

}  // namespace quillora::gui
