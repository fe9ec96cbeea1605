// The drawing surface of the system's own controls, bars and overlays: anti-aliased
// rectangles and frames, discs, trapezoids, gradients, bitmaps, tinted pen-tool icons and
// text drawn onto one colour layer at an origin. Everything it touches is united into a
// dirty box that its owner reads to repaint. Built on the stack by its user; UI thread of
// the target's owner only.
//
// Coordinates given to the canvas are moved by the origin into target coordinates.
// Colours are straight ARGB; a coverage c in 0..1 composites the colour by source over
// with the alpha floor(c * A). Geometry is single precision, as in the raster bitmaps.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/canvas/CanvasFont.h"
#include "platform/IRect.h"
#include "platform/RectF.h"
#include "platform/bitmap/wBitmap32.h"
#include "os/Types.h"
#include "os/Utf16.h"

namespace quillora {

class Canvas {
 public:
  // target (not owned) may be null: such a canvas draws nothing and serves to measure
  // texts. fonts (not owned, may be null) makes the fonts of setFont and setRotatedFont;
  // without it no text is measured or drawn. The dirty box starts empty, the origin at 0.
  explicit Canvas(bitmap::wBitmap32* target, CanvasFontFactory* fonts = nullptr);
  ~Canvas();  // destroys the font
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  bitmap::wBitmap32* target() const { return target_; }
  int32_t originX() const { return originX_; }
  int32_t originY() const { return originY_; }
  void setOrigin(int32_t x, int32_t y) {
    originX_ = x;
    originY_ = y;
  }
  // Union of the target areas that drawing touched, in target coordinates; not cut to
  // the target (owners clip it). Every operation unites the area it rendered, also when
  // no pixel in it changed.
  const IRect& dirty() const { return dirty_; }
  void clearDirty() { dirty_ = IRect::empty(); }

  // Anti-aliased filled rectangle.
  void drawRect(float left, float top, float right, float bottom, DWORD colour);
  // Anti-aliased rectangular frame whose band is width wide; a negative width fills the
  // whole rectangle. clip, when given, is a box in canvas coordinates outside which
  // nothing is drawn. The corners are square: radius is accepted for the callers' sake.
  void drawRoundRect(float left, float top, float right, float bottom, float radius, DWORD colour, float width,
                     const IRect* clip);
  // Stores colour unchanged into the rows top <= y < bottom, each from the edge that runs
  // from leftTop (at top) to leftBottom (at bottom) up to right, exclusive.
  void fillTrapezoid(int leftTop, int leftBottom, int right, int top, int bottom, DWORD colour);
  // Stores a vertical gradient unchanged: each channel runs in integer steps from
  // topColour in the first row to bottomColour in the last.
  void fillGradatedRect(int x, int y, int width, int height, DWORD topColour, DWORD bottomColour);

  // The part of bitmap from (x, y) on, composited into dest (not scaled: dest's size only
  // limits it), each pixel's alpha weighted by alpha (0..255, clamped).
  void drawBitmap(const bitmap::wBitmap32* bitmap, int x, int y, const RectF& dest, int alpha);
  // The whole bitmap at (x, y) in its own size.
  void drawBitmapAt(const bitmap::wBitmap32* bitmap, int x, int y, int alpha);
  // As drawBitmap, every pixel in its grey (the mean of its channels).
  void drawBitmapGray(const bitmap::wBitmap32* bitmap, int x, int y, const RectF& dest, int alpha);
  // A pen-tool icon tinted with colour: grey pixels stay grey, pixels whose red or green
  // exceeds blue take the colour in proportion.
  void drawPenTool(const bitmap::wBitmap32* icon, int x, int y, const RectF& dest, int alpha, DWORD colour);
  // Two colours: red parts of the icon take colour1, green parts colour2. Equal colours
  // give the one-colour form.
  void drawPenTool(const bitmap::wBitmap32* icon, int x, int y, const RectF& dest, int alpha, DWORD colour1,
                   DWORD colour2);

  // A disc (not anti-aliased) composited in colour; centre and radius are truncated.
  void drawCircle(float cx, float cy, float radius, DWORD colour);
  // The same disc with an integer centre and radius, drawn only inside area. value is
  // reserved and has no effect.
  void drawCircle(int cx, int cy, int radius, const RectF& area, float value, DWORD colour);

  // A font of height pixels (truncated) and weight, not rotated.
  void setFont(float height, int weight);
  // A medium-weight font whose text turns counter-clockwise by escapement tenths of a
  // degree (drawn with drawText2).
  void setRotatedFont(float height, int escapement);
  int32_t fontHeight() const { return fontHeight_; }
  float sinAngle() const { return sinAngle_; }
  float cosAngle() const { return cosAngle_; }

  // The extent of text in the current font. False, with 0 x 0, when there is no font or
  // text, or it cannot be measured.
  bool getTextExtent(const os::Utf16Char* text, TextExtent* size);
  // One line of text; (x, y) is the lower left corner of its cell, whose top is
  // y - fontHeight. rtl selects right-to-left reading order.
  void drawText(const os::Utf16Char* text, float x, float y, DWORD colour, BOOL rtl);
  // The same, turned by the angle of setRotatedFont about the cell's top-left corner;
  // with rtl the text ends at that corner instead of starting there.
  void drawText2(const os::Utf16Char* text, float x, float y, DWORD colour, BOOL rtl);

 private:
  void touch(int64_t left, int64_t top, int64_t right, int64_t bottom);
  // Hands the rows of the box [left, right) x [top, bottom) (target coordinates), cut to
  // the target, to functor, and unites the whole box into the dirty box.
  void paint(int64_t left, int64_t top, int64_t right, int64_t bottom, bitmap::wBitmap::Render& functor);
  void replaceFont(float height, int weight, int escapement, float sinAngle, float cosAngle);

  bitmap::wBitmap32* target_;  // not owned; null for a measuring canvas
  CanvasFontFactory* fonts_;   // not owned
  int32_t originX_;
  int32_t originY_;
  IRect dirty_;
  int32_t fontHeight_;
  float sinAngle_;
  float cosAngle_;
  std::unique_ptr<CanvasFont> font_;  // owned; null until a font is set
};

}  // namespace quillora
