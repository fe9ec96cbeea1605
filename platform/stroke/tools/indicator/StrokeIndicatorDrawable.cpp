// The indicator's traces and their fading composite: each trace re-rasterised into the
// shared coverage bitmap with a coverage profile per point that falls with the point's
// age, then composited in the trace's colour.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <set>
#include <utility>

#include "os/TickCount.h"
#include "platform/PointF.h"
#include "platform/bitmap/ScanMath.h"
#include "platform/bitmap/wBitmap.h"
#include "platform/stroke/engine/CoverageInkMerger.h"
#include "platform/stroke/engine/DrawableStroke.h"
#include "platform/stroke/tools/indicator/StrokeIndicator.h"

namespace quillora {
namespace stroke {
namespace {

// Age in ms of a point taken at tick, at now; a point stamped after now counts as new.
int32_t ageOf(uint32_t now, uint32_t tick) { return std::max(os::tickDifference(now, tick), 0); }

// Floor comes before the truncation because truncation alone rounds towards zero: -0.5 would
// become 0 instead of -1, and a box edge left of or above the origin would lose a pixel.
int32_t floorToInt(float v) { return bitmap::truncToInt(std::floor(v)); }

}  // namespace

StrokeIndicator::Drawable::Drawable(Ptr<wCalcBitmap8> coverage, const Matrix23& pageToView)
    : mapping_(pageToView),
      coverage_(std::move(coverage)),
      scale_(DrawableStroke::scaleOf(pageToView)),
      edgeWidth_(kEdgeWidth) {}

// The trace starts open, so Draw keeps it while it waits for its first point. The returned pointer
// stays valid as traces_ grows, since the vector holds pointers, but it dangles once Draw has
// erased a trace that is closed and empty.
StrokeIndicator::TimeStroke* StrokeIndicator::Drawable::addTrace(int32_t id, float width, uint32_t colour,
                                                                 int32_t duration) {
  // A duration of 0 would divide by zero in the profile.
  traces_.emplace_back(new TimeStroke{{}, id, width, colour, std::max(duration, 1), true});
  return traces_.back().get();
}

// At age 750 of 1500, entry 1023 is 1023 * 750 / 1500 / 4 = 127, half of the 255 a new point gets.
// The 64-bit arithmetic keeps j * left from overflowing for very long durations.
void StrokeIndicator::Drawable::lifeProfile(std::array<uint8_t, 1024>& profile, int32_t age, int32_t duration) {
  const int64_t span = std::max<int64_t>(duration, 1);
  // Clamped to 0..span, so an expired point gives all zeros and no entry can exceed 255.
  const int64_t left = std::min<int64_t>(std::max<int64_t>(span - age, 0), span);
  for (int64_t j = 0; j < 1024; ++j) profile[static_cast<size_t>(j)] = static_cast<uint8_t>(j * left / span / 4);
}

// Ages are not looked at: points that have expired but are not yet dropped still count, so a
// redraw of this box also clears their last pixels. Width 0.5 at scale 20 gives a margin of 6, so
// a point at (100, 80) yields 94,74,106,86.
IRect StrokeIndicator::Drawable::boundsOf(int32_t id) const {
  IRect box = IRect::empty();
  for (const auto& trace : traces_) {
    if (trace->id != id) continue;
    const float margin = 0.5f * trace->width * scale_ + edgeWidth_;
    for (const TimePoint& p : trace->points) {
      const PointF v = mapping_.map(p.x, p.y);
      box.unite(IRect(floorToInt(v.x - margin), floorToInt(v.y - margin), bitmap::ceilToInt(v.x + margin),
                      bitmap::ceilToInt(v.y + margin)));
    }
  }
  if (box.isEmpty()) return box;
  box.left = std::max(box.left, 0);
  box.top = std::max(box.top, 0);
  if (coverage_) {
    box.right = std::min(box.right, coverage_->width());
    box.bottom = std::min(box.bottom, coverage_->height());
  }
  // A box wholly outside the bitmap comes out of the clipping with its edges crossed, and is
  // returned as empty.
  return box.left < box.right && box.top < box.bottom ? box : IRect::empty();
}

std::vector<int32_t> StrokeIndicator::Drawable::idsWithPoints() const {
  std::set<int32_t> ids;
  for (const auto& trace : traces_) {
    if (!trace->points.empty()) ids.insert(trace->id);
  }
  return std::vector<int32_t>(ids.begin(), ids.end());
}

// Walks from the newest point back, relying on ticks that do not decrease along the trace. Each
// segment takes the age of its older end.
IRect StrokeIndicator::Drawable::renderTrace(TimeStroke& trace, const IRect& area, uint32_t now) {
  IRect box = IRect::empty();
  std::vector<TimePoint>& points = trace.points;
  if (points.empty()) return box;
  wCalcBitmap8* coverage = coverage_.get();
  const float r = scale_ * trace.width * 0.5f;
  const float margin = r + edgeWidth_;
  const float left = static_cast<float>(area.left), right = static_cast<float>(area.right);
  const float top = static_cast<float>(area.top), bottom = static_cast<float>(area.bottom);
  std::array<uint8_t, 1024> profile;

  const TimePoint& newest = points.back();
  const int32_t newestAge = ageOf(now, newest.tick);
  // A point exactly as old as the duration is kept, though its coverage is already 0; one
  // millisecond later it goes. When the newest has expired, so has the whole trace.
  if (newestAge > trace.duration) {
    points.clear();
    return box;
  }
  PointF previous = mapping_.map(newest.x, newest.y);
  // The disc at the newest point is what makes a tap visible, as a tap has no segment of any
  // length.
  if (coverage && previous.x + margin >= left && previous.x - margin < right && previous.y + margin >= top &&
      previous.y - margin < bottom) {
    lifeProfile(profile, newestAge, trace.duration);
    IRect drawn;
    coverage->DrawCircle1(drawn, previous.x, previous.y, r, edgeWidth_, profile.data());
    box.unite(drawn);
  }
  for (size_t k = points.size() - 1; k-- > 0;) {
    const int32_t age = ageOf(now, points[k].tick);
    if (age > trace.duration) {
      // It and every older point have had their time.
      points.erase(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(k + 1));
      break;
    }
    const PointF p = mapping_.map(points[k].x, points[k].y);
    // The expiry test comes first, so repeated points are still dropped in time.
    if (p == previous) continue;
    // Skips a segment only when both ends lie past the same side of area; one that crosses area
    // from outside to outside is still drawn.
    const bool beyond = (p.x + margin < left && previous.x + margin < left) ||
                        (p.x - margin >= right && previous.x - margin >= right) ||
                        (p.y + margin < top && previous.y + margin < top) ||
                        (p.y - margin >= bottom && previous.y - margin >= bottom);
    if (coverage && !beyond) {
      lifeProfile(profile, age, trace.duration);
      IRect drawn;
      coverage->DrawLine(drawn, previous.x, previous.y, r, p.x, p.y, r, edgeWidth_, profile.data());
      box.unite(drawn);
    }
    // Moves on even when the segment was skipped, or the next one would start from the wrong
    // point.
    previous = p;
  }
  return box;
}

void StrokeIndicator::Drawable::Draw(bitmap::wSingleBufferBitmap* target, const IRect& area, int dx, int dy,
                                     uint32_t now) {
  if (!target || target->bitsPerPixel() != 32) return;
  for (size_t i = traces_.size(); i-- > 0;) {
    TimeStroke& trace = *traces_[i];
    if (trace.points.empty()) continue;
    // The bitmap is shared, and coverage left from another trace would be composited in this one's
    // colour.
    if (coverage_) coverage_->Clear();
    // Called even without a coverage bitmap, because this is where expired points are dropped.
    const IRect box = renderTrace(trace, area, now);
    if (trace.points.empty() || !coverage_ || box.isEmpty()) continue;
    const IRect part(std::max(area.left, box.left), std::max(area.top, box.top), std::min(area.right, box.right),
                     std::min(area.bottom, box.bottom));
    if (part.left >= part.right || part.top >= part.bottom) continue;
    CoverageInkMerger merger(static_cast<int32_t>(trace.colour >> 16 & 0xFF),
                             static_cast<int32_t>(trace.colour >> 8 & 0xFF), static_cast<int32_t>(trace.colour & 0xFF));
    // Only the target position is shifted; area, box and the coverage source share the same
    // unshifted pixels.
    bitmap::wBitmap::merge(target, part.left + dx, part.top + dy, part.right - part.left, part.bottom - part.top,
                           coverage_.get(), part.left, part.top, merger);
  }
  // A trace no contact adds to any more and that has faded away entirely goes: kept, it
  // would be walked again by every redraw for as long as the tool stays selected.
  traces_.erase(std::remove_if(traces_.begin(), traces_.end(),
                               [](const std::unique_ptr<TimeStroke>& t) { return t->points.empty() && !t->open; }),
                traces_.end());
}

}  // namespace stroke
}  // namespace quillora
