// The live stroke of the grainy pens (chalk, crayon). Each touch of a contact passes
// three phases: the ramp (its first 100 ms: the width rises from half to full), the
// steady phase (each new point is born faint and darkens as it ages, until it is 50 ms
// old), and the lift (its last point: a tail of points is inserted that fades from the
// last fully inked point down to the faint end). The pens differ in how the input size
// sets width and strength, in the ramp's opacity and in how a point ages; those rules
// are the hooks below.
//
// Ticks are the low 16 bits of the input's milliseconds; every difference between two of
// them is taken modulo 2^16, so a touch that crosses the wrap of the 16-bit clock ramps
// and ages like any other.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "classlib/CArray.h"
#include "platform/IRect.h"
#include "platform/InputPt.h"
#include "platform/document/QuilloraPoint.h"
#include "platform/stroke/pens/grain/GrainPenDrawable.h"
#include "platform/stroke/engine/PenStroke.h"

namespace quillora {
namespace stroke {

class GrainPenStroke : public PenStroke<document::QuilloraWidthOpacityPoint> {
 public:
  using Point = document::QuilloraWidthOpacityPoint;

  // The ramp lasts this long; a point ages until it is this old.
  static constexpr uint16_t kRampMs = 100;
  static constexpr uint16_t kAgeMs = 50;

  // The frame's cancel, and the touch's ticks go with its points. UI thread.
  void cancel(uint32_t id, uint32_t tick) override;

  // The line style's width, page units.
  float lineWidth() const { return lineWidth_; }
  uint32_t colour() const { return colour_; }

 protected:
  // What an input's size gives a point: its width is the line width times widthFactor,
  // and strength scales the opacities the pen's rules give.
  struct SizeRule {
    float widthFactor;
    float strength;
  };

  // Reads the line style's width and colour (0 without them). The pen's constructor then
  // builds its renderer (a GrainPenDrawable) with setDrawable.
  GrainPenStroke(StrokeWorker* worker, int32_t width, int32_t height, int16_t releaseDelay, Ptr<LineInfo> lineInfo,
                 const char* category);

  // ---- The pen's rules; worker thread. ----
  virtual SizeRule sizeRule(float size) const = 0;
  // The opacity of a point laid during the ramp.
  virtual uint8_t rampOpacity(float strength) const = 0;
  // Ages p, found age ms old (at most kAgeMs) when a later point of its touch arrives.
  // False stops the walk back over the touch at p (p left as it is).
  virtual bool agePoint(Point& p, uint32_t age, float strength) const = 0;

  IRect addInput(ContactPoints& contact, const InputPt& input, float x, float y) override REQUIRES(renderMutex());
  void renderPoints(const CArray<Point>& points, int first, int count, IRect& clip) override REQUIRES(renderMutex());
  // The widest point the stroke ever laid, so that the ink of cancelled points is wiped
  // even when no other contact is left to measure.
  float cancelMargin() override REQUIRES(renderMutex());

  GrainPenDrawable* grainDrawable() const { return static_cast<GrainPenDrawable*>(drawable()); }

 private:
  // The phase state of one contact, beside its points.
  struct Touch {
    bool down = false;        // a touch is under way (its last point has not come)
    uint16_t startTick = 0;   // the tick of the touch's first point
    bool ramping = false;     // no point yet came kRampMs or more after startTick
    int rampEnd = 0;          // once ramping ended: the index of the point that ended it
    int settled = 0;          // the points before it have had their last aging
    std::vector<uint16_t> ticks;  // one per point of the contact
  };

  // The lift: inserts the fading tail before the touch's last point (the last of
  // points); the index to render from.
  int fadeOut(CArray<Point>& points, std::vector<uint16_t>& ticks, uint16_t tick);

  float lineWidth_;
  uint32_t colour_;
  std::map<uint8_t, Touch> touches_ GUARDED_BY(renderMutex());
  float widest_ GUARDED_BY(renderMutex()) = 0.0f;  // page units
};

}  // namespace stroke
}  // namespace quillora
