// The sample strokes of the pen buttons: one period of a sine wave across a picture,
// drawn by the stroke engine's own renderer of the pen. The points of each pen (its step
// along the wave and its width or opacity per point) are built here, so the width box
// and the width list draw alike. UI thread of the bar.
#pragma once

#include <cstdint>

#include "classlib/CArray.h"
#include "platform/bitmap/wBitmap32.h"
#include "platform/IRect.h"
#include "platform/document/QuilloraPoint.h"
#include "platform/stroke/engine/DrawableStroke.h"

namespace quillora {
namespace view {
namespace controlbar {
namespace preview {

// pi as 2 acos 0 in single precision.
float pi();

// Where the wave lies: x = t * xScale + xCentre, y = sin(t) * amplitude + yCentre.
struct Wave {
  float xScale;
  float xCentre;
  float yCentre;
  float amplitude;
};

// The wave across a width x height picture for a line of width w (view pixels): when w
// exceeds half the height, k = w / (height / 2) stretches it by k in x and k^1.5 in y.
Wave waveFor(int32_t width, int32_t height, float w);

// The points of each pen at width w along wave.
CArray<document::QuilloraPoint> plainPoints(const Wave& wave);
CArray<document::QuilloraWidthPoint> markerPoints(const Wave& wave, float w);
CArray<document::QuilloraWidthPoint> watercolorPoints(const Wave& wave, float w);
CArray<document::QuilloraWidthOpacityPoint> grainPoints(const Wave& wave, float w);
// opacity: one value for every dab.
CArray<document::QuilloraOpacityPoint> airbrushPoints(const Wave& wave, uint8_t opacity);
// The airbrush dabs' opacity for a width in the list's unit: trunc(127 / sqrt(width)),
// at most 255.
uint8_t airbrushOpacity(float width);

// The sample of each pen along wave at width w (view pixels), rendered within clip into
// the coverage of a width x height picture and returned undrawn (null when it cannot be
// made): the width list draws each row's onto its picture.
Ptr<stroke::DrawableStroke> plainLine(int32_t width, int32_t height, float w, uint32_t colour, const Wave& wave,
                                      const IRect& clip);
Ptr<stroke::DrawableStroke> markerLine(int32_t width, int32_t height, float w, uint32_t colour, const Wave& wave,
                                       const IRect& clip);
Ptr<stroke::DrawableStroke> outlineLine(int32_t width, int32_t height, float w, uint32_t colour,
                                        uint32_t secondColour, const Wave& wave, const IRect& clip);
Ptr<stroke::DrawableStroke> watercolorLine(int32_t width, int32_t height, float w, uint32_t colour, const Wave& wave,
                                           const IRect& clip);
Ptr<stroke::DrawableStroke> chalkLine(int32_t width, int32_t height, float w, uint32_t colour, const Wave& wave,
                                      const IRect& clip);
Ptr<stroke::DrawableStroke> crayonLine(int32_t width, int32_t height, float w, uint32_t colour, const Wave& wave,
                                       const IRect& clip);
// penWidth: the pen's width without the zoom, for the dabs' opacity.
Ptr<stroke::DrawableStroke> airbrushLine(int32_t width, int32_t height, float w, float penWidth, uint32_t colour,
                                         const Wave& wave, const IRect& clip);

// The sample of each pen drawn onto picture (its whole size), colour ARGB, w in view
// pixels.
void drawPlain(bitmap::wBitmap32* picture, float w, uint32_t colour);
void drawMarker(bitmap::wBitmap32* picture, float w, uint32_t colour);
void drawOutline(bitmap::wBitmap32* picture, float w, uint32_t colour, uint32_t secondColour);
void drawWatercolor(bitmap::wBitmap32* picture, float w, uint32_t colour);
void drawChalk(bitmap::wBitmap32* picture, float w, uint32_t colour);
void drawCrayon(bitmap::wBitmap32* picture, float w, uint32_t colour);
// width: the pen's width without the zoom, for the dabs' opacity.
void drawAirbrush(bitmap::wBitmap32* picture, float w, float width, uint32_t colour);

}  // namespace preview
}  // namespace controlbar
}  // namespace view
}  // namespace quillora
