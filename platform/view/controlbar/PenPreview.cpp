/*
 * Draws a pen's sample stroke in three stages: waveFor fits one sine period to the picture, a
 * points function turns it into points with that pen's widths or opacities, and a line function
 * hands the points to the pen's stroke renderer. The line functions return the rendered stroke
 * undrawn, or null when its drawable cannot be created; the draw functions fit the wave to the
 * whole picture and put the stroke on it. The parameter t runs from -pi to pi, so tapers and fades
 * are written as functions of t. No state is kept between calls.
 */
#include "platform/view/controlbar/PenPreview.h"

#include <algorithm>
#include <cmath>

#include "platform/IRect.h"
#include "platform/Matrix23.h"
#include "platform/stroke/pens/airbrush/StrokeDrawAirbrush.h"
#include "platform/stroke/pens/grain/StrokeDrawChalk.h"
#include "platform/stroke/pens/grain/StrokeDrawCrayon.h"
#include "platform/stroke/pens/marker/StrokeDrawMarkerPen.h"
#include "platform/stroke/pens/normal/StrokeDrawNormal.h"
#include "platform/stroke/pens/outline/StrokeDrawOutlinePen.h"
#include "platform/stroke/pens/watercolor/StrokeDrawWatercolorBrush.h"

namespace quillora {
namespace view {
namespace controlbar {
namespace preview {
namespace {

// Calls add(t) for t from -pi on by step(t) until t passes pi; the steps accumulate in
// single precision.
template <class Step, class Add>
void walk(Step step, Add add) {
  // The step must stay positive or the loop does not end. It is asked for again at each t, which
  // lets a pen change its spacing midway. The sums are rounded, so a last point meant for exactly
  // pi is kept or lost by the rounding; another step or float type can change the number of
  // points.
  const float l = pi();
  for (float t = -l; t <= l; t += step(t)) add(t);
}

// Thickens over the first tenth, thins over the last quarter.
float taperedWidth(float t, float w) {
  // Both ends are w / 2 and both tapers meet the middle at w, so the width has no jump. With w = 6
  // it is 3 at -pi, 5.5 at -5pi/6, 6 in the middle, 5 at 2pi/3 and 3 at pi.
  const float l = pi();
  if (t < -0.8f * l) return w * (1 + (t + l) / (0.2f * l)) / 2;
  if (t > l / 2) return w * (1 + (l - t) / (l / 2)) / 2;
  return w;
}

// Left and top are 0, so callers may read right and bottom as the picture's width and height.
IRect whole(const bitmap::wBitmap32* picture) { return IRect{0, 0, picture->width(), picture->height()}; }

}  // namespace

float pi() { return 2 * std::acos(0.0f); }

Wave waveFor(int32_t width, int32_t height, float w) {
  const float l = pi();
  Wave wave;
  // Leaves a quarter of the height free at both ends: 120 x 40 gives the period 100 pixels, from x
  // = 10 to 110, and the amplitude 10 keeps the centre line between y = 10 and 30. The halves and
  // the quarter are integer divisions.
  wave.xScale = static_cast<float>(width - height / 2) / (2 * l);
  wave.xCentre = static_cast<float>(width / 2);
  wave.yCentre = static_cast<float>(height / 2);
  wave.amplitude = static_cast<float>(height / 4);
  const float half = static_cast<float>(height / 2);
  // Heights 0 and 1 make half 0, which must not reach the division. For w = 40 in 120 x 40, k is
  // 2: the period becomes 200 pixels, so both ends lie outside the picture, and the amplitude
  // grows from 10 to about 28.3.
  if (half > 0 && w > half) {
    const float k = w / half;
    wave.xScale *= k;
    wave.amplitude *= std::pow(k, 1.5f);
  }
  return wave;
}

// These points carry no width; plainLine gives it to the drawable instead. Steps of pi/6 make 13
// points, both ends included.
CArray<document::QuilloraPoint> plainPoints(const Wave& wave) {
  CArray<document::QuilloraPoint> points;
  const float step = pi() / 6;
  walk([&](float) { return step; }, [&](float t) {
    points.Add(document::QuilloraPoint{0, t * wave.xScale + wave.xCentre, std::sin(t) * wave.amplitude + wave.yCentre});
  });
  return points;
}

// outlineLine uses these points too, so a change to the taper shows in both pens.
CArray<document::QuilloraWidthPoint> markerPoints(const Wave& wave, float w) {
  CArray<document::QuilloraWidthPoint> points;
  const float step = pi() / 6;
  walk([&](float) { return step; }, [&](float t) {
    points.Add(document::QuilloraWidthPoint{0, t * wave.xScale + wave.xCentre,
                                            std::sin(t) * wave.amplitude + wave.yCentre, taperedWidth(t, w)});
  });
  return points;
}

CArray<document::QuilloraWidthPoint> watercolorPoints(const Wave& wave, float w) {
  CArray<document::QuilloraWidthPoint> points;
  const float l = pi();
  const float step = l / 6;
  walk([&](float) { return step; }, [&](float t) {
    // Rises from w / 3 to w at the middle, then falls to w / 10; both branches give w at t = 0.
    // With w = 6 that is 2 at -pi, 4 at -pi/2, 6 at 0 and 0.6 at pi.
    const float width = t < 0 ? w * (1 + 2 * (t + l) / l) / 3 : w * (1 + 9 * (l - t) / l) / 10;
    points.Add(document::QuilloraWidthPoint{0, t * wave.xScale + wave.xCentre,
                                            std::sin(t) * wave.amplitude + wave.yCentre, width});
  });
  return points;
}

CArray<document::QuilloraWidthOpacityPoint> grainPoints(const Wave& wave, float w) {
  CArray<document::QuilloraWidthOpacityPoint> points;
  const float l = pi();
  const float before = l / 6;
  const float after = l / 20;
  // Six points lie before the middle and twenty from it on, 26 in all. The next sum passes pi by
  // rounding, so the last point is at 19pi/20 and the line ends faint, not at opacity 0.
  walk([&](float t) { return t < 0 ? before : after; }, [&](float t) {
    document::QuilloraWidthOpacityPoint p{};
    p.flag = 0;
    p.x = t * wave.xScale + wave.xCentre;
    p.y = std::sin(t) * wave.amplitude + wave.yCentre;
    p.width = t < 0 ? w * (1 + (t + l) / l) / 2 : w;
    // t does not exceed pi inside walk, so the value lies in 0 to 255 before it is narrowed. The
    // cast truncates: 127 at pi/2 and 12 at 19pi/20.
    p.opacity = t < 0 ? 255 : static_cast<uint8_t>(static_cast<int32_t>(255 * (l - t) / l));
    points.Add(p);
  });
  return points;
}

// Steps of pi/12 make 25 points. The width is again left to the drawable, which airbrushLine
// creates with w.
CArray<document::QuilloraOpacityPoint> airbrushPoints(const Wave& wave, uint8_t opacity) {
  CArray<document::QuilloraOpacityPoint> points;
  const float step = pi() / 12;
  walk([&](float) { return step; }, [&](float t) {
    document::QuilloraOpacityPoint p{};
    p.flag = 0;
    p.x = t * wave.xScale + wave.xCentre;
    p.y = std::sin(t) * wave.amplitude + wave.yCentre;
    p.opacity = opacity;
    points.Add(p);
  });
  return points;
}

uint8_t airbrushOpacity(float width) {
  const float value = 127 / std::sqrt(width);
  // The negated comparison also catches the infinity of width 0 and the NaN of a negative width,
  // which must not reach the integer cast. Width 0.2 gives about 284 and so 255; width 5 gives
  // 56.8 and so 56.
  if (!(value < 255)) return 255;
  return static_cast<uint8_t>(static_cast<int32_t>(value));
}

// The wave comes from the caller and is not derived from width and height here, so a caller can
// place the line anywhere in a larger picture and limit it with clip.
Ptr<stroke::DrawableStroke> plainLine(int32_t width, int32_t height, float w, uint32_t colour, const Wave& wave,
                                      const IRect& clip) {
  Ptr<stroke::StrokeDrawNormal::Drawable> drawable =
      stroke::StrokeDrawNormal::createDrawable(nullptr, w, colour, width, height, Matrix23());
  if (!drawable) return nullptr;
  const CArray<document::QuilloraPoint> points = plainPoints(wave);
  IRect area = clip;
  stroke::StrokeDrawNormal::renderPoints(0, points.GetSize(), drawable.get(), points, area);
  return drawable;
}

// Here w acts through the points only, since this createDrawable takes no width.
Ptr<stroke::DrawableStroke> markerLine(int32_t width, int32_t height, float w, uint32_t colour, const Wave& wave,
                                       const IRect& clip) {
  Ptr<stroke::StrokeDrawMarkerPen::Drawable> drawable =
      stroke::StrokeDrawMarkerPen::createDrawable(nullptr, colour, width, height, Matrix23());
  if (!drawable) return nullptr;
  const CArray<document::QuilloraWidthPoint> points = markerPoints(wave, w);
  IRect area = clip;
  stroke::StrokeDrawMarkerPen::renderPoints(points.GetSize(), 0, drawable.get(), points, area);
  return drawable;
}

Ptr<stroke::DrawableStroke> outlineLine(int32_t width, int32_t height, float w, uint32_t colour,
                                        uint32_t secondColour, const Wave& wave, const IRect& clip) {
  // Besides the tapering points the drawable gets half of w, held at 0.5 or more: w = 10 gives 5,
  // while w = 0.4 gives 0.5 instead of 0.2.
  Ptr<stroke::StrokeDrawOutlinePen::Drawable> drawable = stroke::StrokeDrawOutlinePen::createDrawable(
      nullptr, colour, secondColour, std::max(w / 2, 0.5f), width, height, Matrix23());
  if (!drawable) return nullptr;
  const CArray<document::QuilloraWidthPoint> points = markerPoints(wave, w);
  IRect area = clip;
  drawable->renderPoints(points, 0, points.GetSize(), area);
  return drawable;
}

Ptr<stroke::DrawableStroke> watercolorLine(int32_t width, int32_t height, float w, uint32_t colour, const Wave& wave,
                                           const IRect& clip) {
  Ptr<stroke::StrokeDrawWatercolorBrush::Drawable> drawable =
      stroke::StrokeDrawWatercolorBrush::createDrawable(nullptr, colour, width, height, Matrix23());
  if (!drawable) return nullptr;
  const CArray<document::QuilloraWidthPoint> points = watercolorPoints(wave, w);
  IRect area = clip;
  drawable->renderPoints(points, 0, points.GetSize(), area);
  return drawable;
}

// Pen must have a Drawable type, a static createDrawable that takes no width, and a renderPoints
// on the drawable that accepts points with width and opacity.
template <class Pen>
Ptr<stroke::DrawableStroke> grainLine(int32_t width, int32_t height, float w, uint32_t colour, const Wave& wave,
                                      const IRect& clip) {
  Ptr<typename Pen::Drawable> drawable = Pen::createDrawable(nullptr, colour, width, height, Matrix23());
  if (!drawable) return nullptr;
  const CArray<document::QuilloraWidthOpacityPoint> points = grainPoints(wave, w);
  IRect area = clip;
  drawable->renderPoints(points, 0, points.GetSize(), area);
  return drawable;
}

Ptr<stroke::DrawableStroke> chalkLine(int32_t width, int32_t height, float w, uint32_t colour, const Wave& wave,
                                      const IRect& clip) {
  return grainLine<stroke::StrokeDrawChalk>(width, height, w, colour, wave, clip);
}

Ptr<stroke::DrawableStroke> crayonLine(int32_t width, int32_t height, float w, uint32_t colour, const Wave& wave,
                                       const IRect& clip) {
  return grainLine<stroke::StrokeDrawCrayon>(width, height, w, colour, wave, clip);
}

Ptr<stroke::DrawableStroke> airbrushLine(int32_t width, int32_t height, float w, float penWidth, uint32_t colour,
                                         const Wave& wave, const IRect& clip) {
  Ptr<stroke::StrokeDrawAirbrush::Drawable> drawable =
      stroke::StrokeDrawAirbrush::createDrawable(nullptr, w, colour, width, height, Matrix23());
  if (!drawable) return nullptr;
  // Size and opacity come from different widths: a zoom enlarges w but not penWidth, so the dabs
  // grow without fading. A penWidth of 5 gives opacity 56 whether w is 5 or 20.
  const CArray<document::QuilloraOpacityPoint> points = airbrushPoints(wave, airbrushOpacity(penWidth));
  IRect area = clip;
  drawable->renderPoints(points, 0, points.GetSize(), area);
  return drawable;
}

namespace {

// The line drawn over the whole picture.
void drawWhole(bitmap::wBitmap32* picture, const Ptr<stroke::DrawableStroke>& line) {
  // A null line, from a drawable that could not be created, leaves the picture as it was.
  if (line) line->Draw(picture, whole(picture), 0, 0);
}

}  // namespace

// The clip is the whole picture, which cuts off the ends of a stretched wave. Nothing is cleared
// here, so a caller that reuses a picture has to clear it first.
void drawPlain(bitmap::wBitmap32* picture, float w, uint32_t colour) {
  const IRect box = whole(picture);
  drawWhole(picture, plainLine(box.right, box.bottom, w, colour, waveFor(box.right, box.bottom, w), box));
}

void drawMarker(bitmap::wBitmap32* picture, float w, uint32_t colour) {
  const IRect box = whole(picture);
  drawWhole(picture, markerLine(box.right, box.bottom, w, colour, waveFor(box.right, box.bottom, w), box));
}

void drawOutline(bitmap::wBitmap32* picture, float w, uint32_t colour, uint32_t secondColour) {
  const IRect box = whole(picture);
  drawWhole(picture,
            outlineLine(box.right, box.bottom, w, colour, secondColour, waveFor(box.right, box.bottom, w), box));
}

void drawWatercolor(bitmap::wBitmap32* picture, float w, uint32_t colour) {
  const IRect box = whole(picture);
  drawWhole(picture, watercolorLine(box.right, box.bottom, w, colour, waveFor(box.right, box.bottom, w), box));
}

void drawChalk(bitmap::wBitmap32* picture, float w, uint32_t colour) {
  const IRect box = whole(picture);
  drawWhole(picture, chalkLine(box.right, box.bottom, w, colour, waveFor(box.right, box.bottom, w), box));
}

void drawCrayon(bitmap::wBitmap32* picture, float w, uint32_t colour) {
  const IRect box = whole(picture);
  drawWhole(picture, crayonLine(box.right, box.bottom, w, colour, waveFor(box.right, box.bottom, w), box));
}

// Both widths are floats, so swapping them would still compile: w sets the wave and the size of
// the line, width the opacity alone.
void drawAirbrush(bitmap::wBitmap32* picture, float w, float width, uint32_t colour) {
  const IRect box = whole(picture);
  drawWhole(picture, airbrushLine(box.right, box.bottom, w, width, colour, waveFor(box.right, box.bottom, w), box));
}

}  // namespace preview
}  // namespace controlbar
}  // namespace view
}  // namespace quillora
