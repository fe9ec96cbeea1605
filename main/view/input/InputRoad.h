// The input road shared by the drawing views: what a WM_TOUCH message's contacts, a
// pointer and a mouse message become before they reach the view's bar, its input router
// or its live stroke. Portable: the Win32 side reads the messages and fills these records.
#pragma once

#include <bitset>
#include <cstdint>

namespace main {
namespace view {

// One contact of a WM_TOUCH message as Windows reports it (TOUCHINPUT's fields used here):
// screen position in hundredths of a pixel, contact size in hundredths of a pixel.
struct TouchContact {
  int32_t x;
  int32_t y;
  uint32_t id;
  uint32_t flags;  // kTouchDown, kTouchMove, kTouchUp, possibly several
  uint32_t cx;
  uint32_t cy;
};

// TOUCHEVENTF_* values.
constexpr uint32_t kTouchMove = 0x1;
constexpr uint32_t kTouchDown = 0x2;
constexpr uint32_t kTouchUp = 0x4;
// One WM_TOUCH message is read into a buffer of this many contacts.
constexpr uint32_t kMaxTouchContacts = 256;

// The view's side of the road. Positions: bar calls in screen pixels, the others in client
// pixels. barDown is called for every down (the view hides its cursor there) and answers
// false when the view has no bar.
class InputRoadSink {
 public:
  virtual ~InputRoadSink() = default;
  virtual bool barDown(float x, float y) = 0;
  virtual void barMove(float x, float y) = 0;
  virtual bool barUp(float x, float y) = 0;
  // To the input router (the view makes its live stroke at a down when it has none).
  virtual void touchDown(uint32_t id, float x, float y, float size, uint32_t tick) = 0;
  virtual void touchMove(uint32_t id, float x, float y, float size, uint32_t tick) = 0;
  virtual void touchUp(uint32_t id, float x, float y, float size, uint32_t tick) = 0;
};

class InputRoad {
 public:
  // Contacts of one message, from the last to the first; in one contact its down, move and
  // up in that order. originLeft/originTop: the view's window rectangle. A contact whose
  // down the bar took has its moves and its up sent to the bar, so the bar always sees
  // the end of a press it started and the router never sees a half contact.
  void onTouch(const TouchContact* contacts, uint32_t count, int32_t originLeft, int32_t originTop,
               uint32_t tick, InputRoadSink& sink);

  // (cx + cy) / 200 on the unsigned sum.
  static float touchSize(uint32_t cx, uint32_t cy);
  // A pen's size: pressure / -800 (a pen point is told apart from a contact by its sign).
  static float penSize(uint32_t pressure);
  // A pointer touch contact's size: the mean of its contact rectangle's sides.
  static float pointerTouchSize(int32_t left, int32_t top, int32_t right, int32_t bottom);
  static constexpr float kMouseSize = -1.0f;
  // A mouse message that Windows made from a touch (the touch reached the view already).
  static bool isTouchSynthesised(uintptr_t extraInfo);
  // The router's contact id of a pointer or touch id.
  static uint32_t contactId(uint32_t id) { return id & 0xFF; }

 private:
  std::bitset<256> barContacts_;  // contact ids whose down the bar took
};

}  // namespace view
}  // namespace main
