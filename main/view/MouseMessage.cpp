/*
 * Turns left-button mouse messages into calls on a sink: the bar is offered presses and releases
 * first, in screen pixels, and what it leaves may draw in client pixels. The capture taken on a
 * press marks the stroke as running, so moves and releases draw only while the view holds it.
 */
#include "main/view/MouseMessage.h"

#include "main/view/input/InputRoad.h"

namespace main {
namespace view {

void MouseMessage::onMouse(HWND view, UINT message, LPARAM lParam, uintptr_t extraInfo, uint32_t tick,
                           MouseSink& sink) {
  if (InputRoad::isTouchSynthesised(extraInfo)) return;
  // The signed casts matter during a captured drag: left of the view LOWORD gives 65531, which has
  // to become -5.
  POINT client = {static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
  POINT screen = client;
  ClientToScreen(view, &screen);
  const float x = static_cast<float>(client.x);
  const float y = static_cast<float>(client.y);
  const float size = InputRoad::kMouseSize;
  switch (message) {
    case WM_LBUTTONDOWN:
      if (sink.barDown(static_cast<float>(screen.x), static_cast<float>(screen.y))) return;
      sink.prepareLiveStroke();
      if (sink.hasLiveStroke()) {
        sink.strokeDown(0, x, y, size, tick);
        SetCapture(view);
      }
      sink.hideCursor();
      return;
    case WM_MOUSEMOVE:
      if (sink.hasLiveStroke() && GetCapture() == view) {
        sink.strokeMove(0, x, y, size, tick);
      } else {
        sink.showCursor();
      }
      return;
    case WM_LBUTTONUP:
      if (sink.barUp(static_cast<float>(screen.x), static_cast<float>(screen.y))) return;
      if (sink.hasLiveStroke() && GetCapture() == view) {
        sink.strokeUp(0, x, y, size, tick);
        ReleaseCapture();
      }
      return;
    default:
      return;
  }
}

}  // namespace view
}  // namespace main
