#include "platform/stroke/pens/grain/GrainPenStroke.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quillora {
namespace stroke {

GrainPenStroke::GrainPenStroke(StrokeWorker* worker, int32_t width, int32_t height, int16_t releaseDelay,
                               Ptr<LineInfo> lineInfo, const char* category)
    : PenStroke(worker, width, height, releaseDelay, std::move(lineInfo), category) {
  const SolidLineInfo* style = LineInfo::withColour(this->lineInfo(), category);
  lineWidth_ = style ? style->width() : 0.0f;
  colour_ = style ? style->colour() : 0;
}

void GrainPenStroke::cancel(uint32_t id, uint32_t tick) {
  // Held across the frame's cancel: the worker never sees points without their ticks.
  os::MutexLock lock(renderMutex());
  PenStroke::cancel(id, tick);
  const uint8_t key = static_cast<uint8_t>(id);
  const auto touch = touches_.find(key);
  if (touch == touches_.end()) return;
  const auto contact = contacts().find(key);
  if (contact == contacts().end()) {
    touches_.erase(touch);
    return;
  }
  touch->second.ticks.resize(static_cast<size_t>(contact->second.points.GetSize()));
  touch->second.settled = std::min(touch->second.settled, contact->second.points.GetSize());
  if (contact->second.active == 0) touch->second.down = false;
}

IRect GrainPenStroke::addInput(ContactPoints& contact, const InputPt& input, float x, float y) {
  Touch& touch = touches_[input.id];
  CArray<Point>& points = contact.points;
  const int count = points.GetSize();
  touch.ticks.resize(static_cast<size_t>(count));
  const uint16_t tick = input.tick;
  if (!touch.down) {
    touch.startTick = tick;
    touch.ramping = true;
    touch.rampEnd = 0;
    touch.settled = 0;
  }

  const SizeRule rule = sizeRule(input.size);
  float width = lineWidth_ * rule.widthFactor;
  uint8_t opacity = 1;
  if (touch.ramping) {
    const uint16_t since = static_cast<uint16_t>(tick - touch.startTick);
    if (since >= kRampMs) {
      touch.ramping = false;
      touch.rampEnd = count;
    } else {
      width *= static_cast<float>(since) / 200.0f + 0.5f;
      opacity = rampOpacity(rule.strength);
    }
  }

  // Ink laid in the last kAgeMs darkens; the walk goes back until the pen's rule stops it,
  // or to the points that have had their last aging. A point older than kAgeMs when the
  // next one comes (moves far apart: a slow mouse, a loaded machine) is aged as at kAgeMs,
  // as a point of fast moves ends up.
  const auto ageOf = [&](int i) { return static_cast<uint16_t>(tick - touch.ticks[static_cast<size_t>(i)]); };
  int start = count - 1;
  if (!touch.ramping) {
    for (int i = count - 1; i >= 0; --i) {
      Point& p = points[i];
      if (p.flag != 0) {
        start = i + 1;
        break;
      }
      if (i < touch.rampEnd || i < touch.settled) {
        start = i;
        break;
      }
      if (!agePoint(p, std::min<uint32_t>(ageOf(i), kAgeMs), rule.strength)) {
        start = i;
        break;
      }
      start = i - 1;
    }
    while (touch.settled < count && ageOf(touch.settled) >= kAgeMs) ++touch.settled;
  }

  const Point next{input.isLast() ? 1 : 0, x, y, width, opacity};
  if (count > 0) {
    const Point& last = points[count - 1];
    // A repeat adds nothing; opacities the walk raised are drawn with a later point.
    if (last.flag == next.flag && last.x == next.x && last.y == next.y && last.width == next.width &&
        last.opacity == next.opacity) {
      return IRect::empty();
    }
  }
  points.Add(next);
  touch.ticks.push_back(tick);
  touch.down = !input.isLast();
  if (width > widest_) widest_ = width;
  if (input.isLast()) start = fadeOut(points, touch.ticks, tick);

  IRect box = IRect::unbounded();
  grainDrawable()->renderPoints(points, std::max(start, 0), -1, box);
  return box;
}

int GrainPenStroke::fadeOut(CArray<Point>& points, std::vector<uint16_t>& ticks, uint16_t tick) {
  const Point& end = points[points.GetUpperBound()];
  int faint = end.opacity;
  float fromX = end.x;
  float fromY = end.y;
  int i = points.GetSize() - 2;
  for (; i >= 0 && faint != 255; --i) {
    const Point n = points[i];
    if (n.flag != 0) return i + 1;
    // Steps of at least 4 in opacity, at most 4 points per line width of distance; a
    // point without width takes none.
    int steps = (n.opacity - faint) / 4;
    const float dx = n.x - fromX;
    const float dy = n.y - fromY;
    const float dist = std::sqrt(dx * dx + dy * dy);
    const float byDistance = n.width > 0.0f ? dist / n.width * 4.0f : 0.0f;
    if (!(byDistance >= static_cast<float>(steps))) steps = byDistance >= 1.0f ? static_cast<int>(byDistance) : 0;
    // Each insertion goes in front of the one before: from the later point towards n.
    for (int j = 1; j < steps; ++j) {
      const int m = steps - j;
      const Point inserted{0,
                           (static_cast<float>(m) * fromX + static_cast<float>(j) * n.x) / static_cast<float>(steps),
                           (static_cast<float>(m) * fromY + static_cast<float>(j) * n.y) / static_cast<float>(steps),
                           n.width, static_cast<uint8_t>((j * n.opacity + m * faint) / steps)};
      points.InsertAt(i + 1, inserted);
      ticks.insert(ticks.begin() + (i + 1), tick);
    }
    fromX = n.x;
    fromY = n.y;
    faint = n.opacity;
  }
  return i;
}

void GrainPenStroke::renderPoints(const CArray<Point>& points, int first, int count, IRect& clip) {
  grainDrawable()->renderPoints(points, first, count, clip);
}

float GrainPenStroke::cancelMargin() {
  return grainDrawable()->scale() * widest_ * 0.5f + grainDrawable()->edgeWidth();
}

}  // namespace stroke
}  // namespace quillora
