// The stroke workers' coverage bitmap: a coverage mask that remembers the box of what its
// drawing and erasing operations touched, so that clearing it between strokes costs what
// the last stroke drew, not the size of the screen.
#pragma once

#include "platform/IRect.h"
#include "platform/bitmap/wBitmap8.h"

namespace quillora {
namespace stroke {

class wCalcBitmap8 : public bitmap::wBitmap8 {
 public:
  // As wBitmap8::create. The fresh buffer is undefined, so the first Clear wipes all of it.
  static Ptr<wCalcBitmap8> create(int width, int height);

  // Zeroes what was touched since the last Clear (everything, the first time).
  void Clear() override;

  // wBitmap8's operations; each also unites the box it returns into the touched box.
  // FillRect, FillCircle, copyTile64 and the gradational primitives are not recorded: a
  // caller that draws through them clears what it drew itself.
  IRect EraseCircle(float cx, float cy, float radius, float width) override;
  IRect EraseLineTo(float x0, float y0, float r0, float x1, float y1, float r1, float width) override;
  IRect& DrawCircle1(IRect& dirty, float cx, float cy, float r, float w, const uint8_t* profile) override;
  IRect& DrawLine(IRect& dirty, float x0, float y0, float r0, float x1, float y1, float r1, float w,
                  const uint8_t* profile) override;
  IRect& AddCircle(IRect& dirty, float cx, float cy, float r, uint8_t amount, const uint8_t* depositTable) override;

  // The union of the recorded boxes since the last Clear.
  const IRect& touchedBox() const { return touchedBox_; }

 private:
  wCalcBitmap8();

  IRect touchedBox_;
};

}  // namespace stroke
}  // namespace quillora
