/*
 * Sends each contact of a touch message to the bar or to the router, and works out contact sizes.
 * barContacts_ carries the choice made at a down over to later calls of onTouch, so one InputRoad
 * must live across messages.
 */
#include "main/view/input/InputRoad.h"

namespace main {
namespace view {

void InputRoad::onTouch(const TouchContact* contacts, uint32_t count, int32_t originLeft, int32_t originTop,
                        uint32_t tick, InputRoadSink& sink) {
  if (count > kMaxTouchContacts) count = kMaxTouchContacts;
  // Testing before the decrement lets the unsigned index end at 0 and makes a count of 0 do
  // nothing.
  for (uint32_t i = count; i-- > 0;) {
    const TouchContact& c = contacts[i];
    const float x = static_cast<float>(c.x / 100.0 - originLeft);
    const float y = static_cast<float>(c.y / 100.0 - originTop);
    const float size = touchSize(c.cx, c.cy);
    const uint32_t id = contactId(c.id);
    const float screenX = x + static_cast<float>(originLeft);
    const float screenY = y + static_cast<float>(originTop);
    if (c.flags & kTouchDown) {
      // The casts cut toward zero, so -12.5 becomes -12; moves and ups keep their fractions.
      if (sink.barDown(static_cast<float>(static_cast<int32_t>(screenX)),
                       static_cast<float>(static_cast<int32_t>(screenY)))) {
        barContacts_.set(id);
      } else {
        // Clears a mark left by an earlier press whose up never came.
        barContacts_.reset(id);
        sink.touchDown(id, x, y, size, tick);
      }
    }
    if (c.flags & kTouchMove) {
      if (barContacts_.test(id)) {
        sink.barMove(screenX, screenY);
      } else {
        sink.touchMove(id, x, y, size, tick);
      }
    }
    if (c.flags & kTouchUp) {
      if (barContacts_.test(id)) {
        barContacts_.reset(id);
        sink.barUp(screenX, screenY);
      } else {
        sink.touchUp(id, x, y, size, tick);
      }
    }
  }
}

float InputRoad::touchSize(uint32_t cx, uint32_t cy) { return static_cast<float>((cx + cy) / 200.0); }

float InputRoad::penSize(uint32_t pressure) { return static_cast<float>(pressure) / -800.0f; }

float InputRoad::pointerTouchSize(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return static_cast<float>(((right - left) + (bottom - top)) * 0.5);
}

bool InputRoad::isTouchSynthesised(uintptr_t extraInfo) {
  // Bit 7 must be set and the low 7 bits are free: 0xFF5157FF matches, 0xFF515700 does not.
  return (static_cast<uint32_t>(extraInfo) & 0xFFFFFF80u) == 0xFF515780u;
}

}  // namespace view
}  // namespace main
