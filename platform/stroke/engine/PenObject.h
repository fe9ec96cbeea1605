// The stored form of a pen stroke on a note page, shared by every pen's MyObject: its
// points in page coordinates, one Region per run, the selection of whole objects or of
// single runs, drawing through the pen's renderers, transformation, the key point and the
// erase operation that cuts the points along an eraser path.
//
// How a pen's MyObject plugs in (Point is the pen's point record):
// - Derive from PenObject<Point>; hold the pen's style (colour, width) and implement its
//   record (toBin, a fromBytes that reads the points into points_ and makes their Regions
//   with regionsOfReadPoints) and clone (the
//   copy constructor of this class copies points, Regions and their owners).
// - Implement the hooks below: the half width a point adds to its Region's box, the
//   renderers Draw uses and how a run is rendered, the radii erase tests and paints with,
//   how a transformation scales the widths, and the empty object a split starts from.
// - Override any slot whose behaviour differs for the pen (a pen whose runs are hit with
//   another reach overrides runHalfWidth; the unrecognised stroke its own lasso).
//
// Selection owner model: 0 not selected; n > 0 selected whole by owner n (the Regions'
// owners then 0); -1 selected run by run, each Region's owner telling by whom. UI thread.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

#include "classlib/CArray.h"
#include "platform/HitTest.h"
#include "platform/IRect.h"
#include "platform/Matrix23.h"
#include "platform/RectF.h"
#include "platform/bitmap/BitmapCache.h"
#include "platform/bitmap/EraserFootprint.h"
#include "platform/bitmap/ScanMath.h"
#include "platform/bitmap/wBitmap8.h"
#include "platform/bitmap/wSingleBufferBitmap.h"
#include "platform/BytesReader.h"
#include "platform/document/FlagGroups.h"
#include "platform/document/PointCodec.h"
#include "platform/document/QuilloraObject.h"
#include "platform/document/QuilloraPoint.h"
#include "platform/document/QuilloraResource.h"
#include "platform/stroke/engine/DrawableStroke.h"
#include "platform/stroke/engine/PenErase.h"
#include "platform/stroke/engine/PenRegion.h"

namespace quillora {
namespace stroke {

template <class Point>
class PenObject : public document::QuilloraObject {
 public:
  using Region = PenRegion;

  const CArray<Point>& points() const { return points_; }
  const CArray<Region>& regions() const { return regions_; }

  // Appends p. The first point, and each point after one whose flag is set, opens a new
  // Region; the last Region counts p and grows its box by p plus and minus halfWidthOf(p).
  // Then pointAdded(p).
  void addPoint(const Point& p);

  // ---- QuilloraObject, shared by the pens. ----
  // Cuts the points along path (page coordinates, each point with the eraser's width)
  // as seen in the view of pageToView, with work (a coverage bitmap of that view's size)
  // as scratch. This object when the path reaches none of its Regions or removes none of
  // its ink; null when nothing is left; otherwise a copy holding the cut and those points
  // of the path that erase some of what remains. Without work the copy keeps every point
  // of the path that reaches a Region, uncut.
  Ptr<document::QuilloraObject> erase(const CArray<document::QuilloraWidthPoint>& path, const Matrix23& pageToView,
                                      bitmap::wBitmap8* work) override;
  // Pen objects hold no resources.
  void setResource(Ptr<document::QuilloraResource>) override {}
  Ptr<document::QuilloraResource> getResource(int64_t, int) override { return nullptr; }
  // mode < 0: every run in colour; 0: the runs no one selected, in colour; n > 0: the runs
  // owner n selected, in grey onto a 16-bit target. Through a renderer on the coverage
  // bitmap of cache (of the target's size), made only when a run meets area. Always 1.
  int Draw(bitmap::wSingleBufferBitmap* target, int mode, const Matrix23& pageToView, IRect& area,
           bitmap::BitmapCache* cache) override;
  void getBounds(int owner, RectF& bounds) override;
  int selectAt(float x, float y, float radius, int owner) override;
  int selectInPolygon(const float* xs, const float* ys, int n, int owner) override;
  int deselect(int owner) override;
  int deselectAt(float x, float y, float radius, int owner) override;
  int isSelectedAt(float x, float y, float radius, int owner) override;
  int isSelectedBy(int owner) override;
  // Whole object: changed in place (m null changes nothing), null. Run by run: the runs
  // owner selected move into a new object (selected whole by owner) that is returned; null
  // when owner selected no run.
  Ptr<document::QuilloraObject> transform(int owner, const Matrix23* m) override;
  // The key point is the top-left corner of the first Region's box; a key matches within
  // 0.0001 in both coordinates.
  document::QuilloraPoint* checkKeyPoint(const document::QuilloraPoint* key, const Matrix23* m,
                                         document::QuilloraPoint& out) override;

 protected:
  PenObject(uint8_t flags, int32_t owner) : QuilloraObject(flags, owner) {}
  // The base copy (id 0, owner, flags, erase path), then points, Regions and openRegion.
  PenObject(const PenObject& other)
      : QuilloraObject(other), points_(other.points_), regions_(other.regions_), openRegion_(other.openRegion_) {}

  // ---- What each pen supplies. ----
  // Half the line width at p, page units: what p adds to its Region's box on each side.
  virtual float halfWidthOf(const Point& p) const = 0;
  // Half the line width a hit test of run r reaches with (page units); the width at the
  // run's first point.
  virtual float runHalfWidth(const Region& r) const { return halfWidthOf(points_[r.first]); }
  // The renderer of Draw, in colour or grey, on the coverage bitmap of cache for a target
  // of width x height (making it clears that bitmap). Null when it cannot be made.
  virtual Ptr<DrawableStroke> createRenderer(bitmap::BitmapCache* cache, bool grey, int width, int height,
                                             const Matrix23& pageToView) const = 0;
  // Renders points [first, first + count) into renderer (one of createRenderer's); clip
  // comes in as the clip and goes out as the box drawn.
  virtual void renderRun(DrawableStroke* renderer, int first, int count, IRect& clip) const = 0;
  // The radius (view pixels, scale view pixels per page unit) with which erase tests p
  // against the eraser's footprint, and with which it paints p to test the eraser's
  // points against the stroke. Both the line's radius plus one pixel.
  virtual float cutRadius(const Point& p, float scale) const { return paintRadius(p, scale); }
  virtual float paintRadius(const Point& p, float scale) const = 0;
  // What erase adds to each eraser point's half width (page units) when it asks whether
  // the point reaches a Region's box.
  virtual float erasePathReach() const { return 0.0f; }
  // addPoint has appended p (for a pen that keeps a figure over its points).
  virtual void pointAdded(const Point&) {}
  // transform: scales the object's own widths, and the width a point carries (if any).
  virtual void scaleWidths(float scale) = 0;
  virtual void scalePoint(Point&, float) const {}
  // A new object of this pen without points, with this object's flags and style and
  // owner as its owner: the part a run-by-run transform moves out.
  virtual Ptr<PenObject> newPart(int32_t owner) const = 0;
  // True for an object whose points an eraser never cuts (the unrecognised stroke, whose
  // points are written back as read): erase then only adds the eraser points that erase
  // some of its ink.
  virtual bool keepsPoints() const { return false; }

  // Regions again from the point flags, none selected.
  void rebuildRegions();
  // The Regions of the points in points_ (those read from a record straight into it; any
  // old Regions are replaced): the Regions, boxes and openRegion that addPoint of each
  // point gives, made in one pass, each array sized once. halfWidth(p) is the pen's
  // halfWidthOf(p) and added(p) its pointAdded(p), passed so that they are called
  // directly.
  template <class HalfWidth, class Added>
  void regionsOfReadPoints(HalfWidth halfWidth, Added added);
  template <class HalfWidth>
  void regionsOfReadPoints(HalfWidth halfWidth) {
    regionsOfReadPoints(halfWidth, [](const Point&) {});
  }
  // The same Regions for a pen whose half width is half at every point: each run's box is
  // that of its points widened once, which is the box point by point (x - half rounds
  // in the order of x), without an add per point.
  void regionsOfReadPointsSameHalf(float half);
  // Reads a record's count points (flag groups, as readFlagGroups) into points_ and makes
  // their Regions as regionsOfReadPointsSameHalf(half) does, in one pass over the bytes.
  // A list that is not whole reads and fails the reader as readFlagGroups does.
  void readPointsSameHalf(BytesReader& reader, int32_t count, float half);

  CArray<Point> points_;    // all runs, page coordinates; flag 1 on each run's last point
  CArray<Region> regions_;  // one per run, in point order
  int32_t openRegion_ = 1;  // the next added point opens a Region

 private:
  // The first Region that pick accepts and that a tap at (x, y) with radius r hits: its
  // box meets the square of half-side r, and (x, y) lies within the run's half width plus
  // r of its first point or of one of its segments. -1 for none.
  template <class Pick>
  int hitRegion(float x, float y, float r, Pick pick) const;
  void setRegionOwners(int32_t owner) {
    for (Region& g : regions_) g.owner = owner;
  }
  // Maps the points of g in place with m and scales their widths; rebuilds g's box.
  void moveRun(Region& g, const Matrix23& m, float scale);
  // The view pixels erase looks at: every point's and eraser point's disc as tested, and
  // a margin for the pixel rules.
  IRect scratchBox(const Matrix23& pageToView, float scale) const;
  bool meetsAnyRegion(float left, float top, float right, float bottom) const {
    for (const Region& g : regions_) {
      if (g.meets(left, top, right, bottom)) return true;
    }
    return false;
  }
  // Whether the band of half width h from a to b meets a Region's box.
  bool meetsAnyRegionAlong(const document::QuilloraWidthPoint& a, const document::QuilloraWidthPoint& b,
                           float h) const {
    for (const Region& g : regions_) {
      if (isSegmentNearBox(a.x, a.y, b.x, b.y, h, g.minX, g.minY, g.maxX, g.maxY)) return true;
    }
    return false;
  }
};

template <class Point>
void PenObject<Point>::addPoint(const Point& p) {
  const int index = points_.Add(p);
  if (openRegion_) {
    regions_.Add(Region::open(index));
    openRegion_ = 0;
  }
  Region& last = regions_[regions_.GetUpperBound()];
  last.count += 1;
  last.grow(p.x, p.y, halfWidthOf(p));
  if (p.flag != 0) openRegion_ = 1;
  pointAdded(p);
}

template <class Point>
void PenObject<Point>::rebuildRegions() {
  regionsOfReadPoints([this](const Point& p) { return halfWidthOf(p); });
}

template <class Point>
template <class HalfWidth, class Added>
void PenObject<Point>::regionsOfReadPoints(HalfWidth halfWidth, Added added) {
  const Point* points = points_.GetData();
  const int count = points_.GetSize();
  int runs = 0;
  for (int i = 0; i + 1 < count; ++i) runs += points[i].flag != 0 ? 1 : 0;
  regions_.SetSize(count > 0 ? runs + 1 : 0);
  Region* region = regions_.GetData();
  int first = 0;
  for (int r = 0; first < count; ++r) {
    Region g = Region::open(first);
    int i = first;
    for (; i < count; ++i) {
      const Point& p = points[i];
      g.grow(p.x, p.y, halfWidth(p));
      added(p);
      if (p.flag != 0) {
        ++i;
        break;
      }
    }
    g.count = i - first;
    region[r] = g;
    first = i;
  }
  openRegion_ = count == 0 || points[count - 1].flag != 0 ? 1 : 0;
}

namespace penobject {

// The box of a run's points before the half width widens it. The comparisons are those of
// PenRegion::grow: a coordinate that is not a number leaves the box as it was.
struct RunBox {
  static constexpr float kFar = std::numeric_limits<float>::infinity();
  float lowX = kFar, highX = -kFar, lowY = kFar, highY = -kFar;
  void take(float x, float y) {
    lowX = x < lowX ? x : lowX;
    highX = x > highX ? x : highX;
    lowY = y < lowY ? y : lowY;
    highY = y > highY ? y : highY;
  }
  // Grows g by this box widened by half on each side.
  void widen(PenRegion& g, float half) const {
    if (lowX - half < g.minX) g.minX = lowX - half;
    if (highX + half > g.maxX) g.maxX = highX + half;
    if (lowY - half < g.minY) g.minY = lowY - half;
    if (highY + half > g.maxY) g.maxY = highY + half;
  }
};

// Set bits in the flag bytes of count points in groups of 1 + 8 * pointBytes bytes from
// at: the runs the list closes.
inline int32_t closedRuns(const uint8_t* at, int32_t count, int32_t pointBytes) {
  int32_t runs = 0;
  for (int32_t first = 0; first < count; first += 8, at += 1 + 8 * pointBytes) {
    uint32_t bits = *at;
    if (count - first < 8) bits &= 0xFF00u >> (count - first) & 0xFFu;
    bits = bits - (bits >> 1 & 0x55u);
    bits = (bits & 0x33u) + (bits >> 2 & 0x33u);
    runs += static_cast<int32_t>((bits + (bits >> 4)) & 0x0Fu);
  }
  return runs;
}

#if defined(__SSE2__)
// The normal pen's points through SSE2: a group of eight without a flag set, decoded two
// at a time with their boxes in the lanes of four registers.
constexpr bool kPointsInLanes = true;
static_assert(offsetof(document::QuilloraPoint, y) == offsetof(document::QuilloraPoint, x) + 4,
              "x and y stored as one 8-byte pair");

struct LaneBox {
  // Lanes x, y of one point and x, y of the next; two of each so that each comparison
  // waits for every other one only.
  __m128 low0, low1, high0, high1;
  LaneBox() { reset(); }
  void reset() {
    low0 = low1 = _mm_set1_ps(RunBox::kFar);
    high0 = high1 = _mm_set1_ps(-RunBox::kFar);
  }
  // Two points of 8 bytes (x, y big-endian) from at into p, flags 0; their coordinates
  // into low and high. minps and maxps keep the box as it was for a coordinate that is
  // not a number, as RunBox does.
  static void takeTwo(const uint8_t* at, document::QuilloraPoint* p, __m128& low, __m128& high) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
    v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xB1), 0xB1);
    const __m128 xy = _mm_castsi128_ps(v);
    low = _mm_min_ps(xy, low);
    high = _mm_max_ps(xy, high);
    _mm_storel_pi(reinterpret_cast<__m64*>(&p[0].x), xy);
    _mm_storeh_pi(reinterpret_cast<__m64*>(&p[1].x), xy);
    p[0].flag = 0;
    p[1].flag = 0;
  }
  // Eight points from at into p.
  void takeEight(const uint8_t* at, document::QuilloraPoint* p) {
    __m128 lo0 = low0, lo1 = low1, hi0 = high0, hi1 = high1;
    takeTwo(at, p, lo0, hi0);
    takeTwo(at + 16, p + 2, lo1, hi1);
    takeTwo(at + 32, p + 4, lo0, hi0);
    takeTwo(at + 48, p + 6, lo1, hi1);
    low0 = lo0;
    low1 = lo1;
    high0 = hi0;
    high1 = hi1;
  }
  // The box of every point taken.
  RunBox box() const {
    __m128 lo = _mm_min_ps(low0, low1);
    __m128 hi = _mm_max_ps(high0, high1);
    lo = _mm_min_ps(lo, _mm_movehl_ps(lo, lo));
    hi = _mm_max_ps(hi, _mm_movehl_ps(hi, hi));
    RunBox b;
    b.lowX = _mm_cvtss_f32(lo);
    b.lowY = _mm_cvtss_f32(_mm_shuffle_ps(lo, lo, 1));
    b.highX = _mm_cvtss_f32(hi);
    b.highY = _mm_cvtss_f32(_mm_shuffle_ps(hi, hi, 1));
    return b;
  }
};
#else
constexpr bool kPointsInLanes = false;
struct LaneBox {
  void reset() {}
  void takeEight(const uint8_t*, document::QuilloraPoint*) {}
  RunBox box() const { return RunBox(); }
};
#endif

}  // namespace penobject

template <class Point>
void PenObject<Point>::regionsOfReadPointsSameHalf(float half) {
  const Point* points = points_.GetData();
  const int count = points_.GetSize();
  regions_.RemoveAll();
  int first = 0;
  while (first < count) {
    int end = first;
    while (end < count && points[end].flag == 0) ++end;
    end = end < count ? end + 1 : count;
    // Odd and even points in boxes of their own, so that each comparison waits for
    // every other one only.
    penobject::RunBox even, odd;
    int i = first;
    for (; i + 1 < end; i += 2) {
      even.take(points[i].x, points[i].y);
      odd.take(points[i + 1].x, points[i + 1].y);
    }
    if (i < end) even.take(points[i].x, points[i].y);
    Region g = Region::open(first);
    g.count = end - first;
    even.widen(g, half);
    odd.widen(g, half);
    regions_.Add(g);
    first = end;
  }
  openRegion_ = count == 0 || points[count - 1].flag != 0 ? 1 : 0;
}

template <class Point>
void PenObject<Point>::readPointsSameHalf(BytesReader& reader, int32_t count, float half) {
  using Codec = document::PointCodec<Point>;
  constexpr int32_t kBytes = Codec::kBytes;
  const auto decode = [](const uint8_t* at, Point& p) { Codec::decode(at, p); };
  points_.RemoveAll();
  if (!document::holdsFlagGroups(reader, count, kBytes)) {
    document::readFlagGroups(reader, count, kBytes, points_, decode);
    regionsOfReadPointsSameHalf(half);
    return;
  }
  const uint8_t* at = reader.readSpan(static_cast<int32_t>(document::flagGroupsSize(count, kBytes)));
  const int32_t closed = count > 0 ? penobject::closedRuns(at, count, kBytes) : 0;
  // The last run is open when the last point's flag bit is clear.
  const bool lastClosed = count > 0 && (at[(count - 1) / 8 * (1 + 8 * kBytes)] >> (7 - (count - 1) % 8) & 1) != 0;
  points_.SetSize(count);
  regions_.SetSize(closed + (count > 0 && !lastClosed ? 1 : 0));
  Point* out = points_.GetData();
  Region* region = regions_.GetData();
  // Even and odd points in boxes of their own, so that each comparison waits for every
  // other one only.
  penobject::RunBox even, odd;
  // The normal pen's usual groups go through the lanes.
  constexpr bool kLanes = penobject::kPointsInLanes && std::is_same<Point, document::QuilloraPoint>::value;
  penobject::LaneBox lanes;
  int32_t first = 0;
  const auto close = [&](int32_t end) {
    Region g = Region::open(first);
    g.count = end - first;
    even.widen(g, half);
    odd.widen(g, half);
    if (kLanes) {
      lanes.box().widen(g, half);
      lanes.reset();
    }
    *region++ = g;
    even = penobject::RunBox();
    odd = penobject::RunBox();
    first = end;
  };
  for (int32_t group = 0; group < count; group += 8) {
    const int32_t inGroup = count - group < 8 ? count - group : 8;
    const uint32_t flags = *at++;
    Point* p = out + group;
    if constexpr (kLanes) {
      if (flags == 0 && inGroup == 8) {
        lanes.takeEight(at, p);
        at += 8 * kBytes;
        continue;
      }
    }
    if (flags == 0 && inGroup == 8) {
      // No run ends here: the usual group, without a test per point.
      for (int32_t i = 0; i < 8; i += 2) {
        decode(at, p[i]);
        decode(at + kBytes, p[i + 1]);
        p[i].flag = 0;
        p[i + 1].flag = 0;
        even.take(p[i].x, p[i].y);
        odd.take(p[i + 1].x, p[i + 1].y);
        at += 2 * kBytes;
      }
      continue;
    }
    for (int32_t i = 0; i < inGroup; ++i) {
      decode(at, p[i]);
      at += kBytes;
      p[i].flag = static_cast<int32_t>(flags >> (7 - i) & 1);
      (i % 2 == 0 ? even : odd).take(p[i].x, p[i].y);
      if (p[i].flag != 0) close(group + i + 1);
    }
  }
  if (first < count) close(count);
  openRegion_ = count == 0 || lastClosed ? 1 : 0;
}

template <class Point>
template <class Pick>
int PenObject<Point>::hitRegion(float x, float y, float r, Pick pick) const {
  for (int i = 0; i < regions_.GetSize(); ++i) {
    const Region& g = regions_[i];
    if (!pick(g)) continue;
    if (!(g.minX < x + r && g.maxX >= x - r && g.minY < y + r && g.maxY >= y - r)) continue;
    const float reach = runHalfWidth(g) + r;
    const Point& start = points_[g.first];
    if (isPointInCircle(x, y, start.x, start.y, reach)) return i;
    for (int k = g.first + 1; k < g.first + g.count; ++k) {
      const Point& a = points_[k - 1];
      const Point& b = points_[k];
      if (isPointNearSegment(x, y, a.x, a.y, b.x, b.y, reach)) return i;
    }
  }
  return -1;
}

template <class Point>
int PenObject<Point>::Draw(bitmap::wSingleBufferBitmap* target, int mode, const Matrix23& pageToView, IRect& area,
                           bitmap::BitmapCache* cache) {
  const IRect requested = area;
  area = IRect::empty();
  if (!target || requested.isEmpty()) return 1;
  const IRect clip(requested.left - 1, requested.top - 1, requested.right + 1, requested.bottom + 1);
  const bool grey = mode >= 1;
  const auto chosen = [&](const Region& g) {
    if (owner_ >= 0) return mode == owner_ || mode < 0;
    if (mode >= 1) return g.owner == mode;
    return mode < 0 || g.owner == 0;
  };
  Ptr<DrawableStroke> renderer;
  IRect drawn;
  for (const Region& g : regions_) {
    if (!chosen(g)) continue;
    Region mapped;
    mapped.transform(pageToView, g);
    if (!(mapped.maxX >= static_cast<float>(clip.left) && mapped.minX < static_cast<float>(clip.right) &&
          mapped.maxY >= static_cast<float>(clip.top) && mapped.minY < static_cast<float>(clip.bottom))) {
      continue;
    }
    if (!renderer) {
      renderer = createRenderer(cache, grey, target->width(), target->height(), pageToView);
      if (!renderer) return 1;
    }
    IRect box = clip;
    renderRun(renderer.get(), g.first, g.count, box);
    drawn.unite(box);
  }
  if (!renderer) return 1;
  const IRect visible(std::max(drawn.left, requested.left), std::max(drawn.top, requested.top),
                      std::min(drawn.right, requested.right), std::min(drawn.bottom, requested.bottom));
  if (visible.left >= visible.right || visible.top >= visible.bottom) return 1;
  renderer->eraseFootprint(erasePath_, visible);
  renderer->Draw(target, visible, 0, 0);
  area = visible;
  return 1;
}

template <class Point>
void PenObject<Point>::getBounds(int owner, RectF& bounds) {
  const bool runs = owner >= 0 && owner != owner_;
  if (runs && owner_ >= 0) return;
  for (const Region& g : regions_) {
    if (!runs || g.owner == owner) bounds.unite(g.minX, g.minY, g.maxX, g.maxY);
  }
}

template <class Point>
int PenObject<Point>::selectAt(float x, float y, float radius, int owner) {
  if (owner_ >= 1) return 0;
  int hit;
  if (owner_ == 0) {
    setRegionOwners(0);
    hit = hitRegion(x, y, radius, [](const Region&) { return true; });
  } else {
    hit = hitRegion(x, y, radius, [](const Region& g) { return g.owner == 0; });
  }
  if (hit < 0 || isErasedAt(x, y)) return 0;
  if (owner_ < 0) {
    for (Region& g : regions_) {
      if (g.owner == 0) g.owner = owner;
    }
  } else {
    owner_ = owner;
  }
  return 1;
}

template <class Point>
int PenObject<Point>::deselectAt(float x, float y, float radius, int owner) {
  if (owner_ == 0 || (owner_ >= 1 && owner != owner_)) return 0;
  int hit;
  if (owner_ >= 1) {
    setRegionOwners(0);
    hit = hitRegion(x, y, radius, [](const Region&) { return true; });
  } else {
    hit = hitRegion(x, y, radius, [owner](const Region& g) { return g.owner == owner; });
  }
  if (hit < 0 || isErasedAt(x, y)) return 0;
  if (owner_ < 0) {
    bool anyOwned = false;
    for (Region& g : regions_) {
      if (g.owner == owner) g.owner = 0;
      anyOwned = anyOwned || g.owner > 0;
    }
    if (!anyOwned) owner_ = 0;
  } else {
    owner_ = 0;
    setRegionOwners(0);
  }
  return 1;
}

template <class Point>
int PenObject<Point>::isSelectedAt(float x, float y, float radius, int owner) {
  if (owner_ == 0 || (owner_ > 0 && owner != owner_)) return 0;
  const int hit = owner_ > 0 ? hitRegion(x, y, radius, [](const Region&) { return true; })
                             : hitRegion(x, y, radius, [owner](const Region& g) { return g.owner == owner; });
  return hit >= 0 && !isErasedAt(x, y) ? 1 : 0;
}

template <class Point>
int PenObject<Point>::isSelectedBy(int owner) {
  if (owner_ > 0) return owner == owner_ ? 1 : 0;
  if (owner_ == 0) return 0;
  for (const Region& g : regions_) {
    if (g.owner == owner) return 1;
  }
  return 0;
}

template <class Point>
int PenObject<Point>::deselect(int owner) {
  if (owner_ == 0) return 0;
  if (owner_ > 0 && owner >= 0 && owner != owner_) return 0;
  if (owner_ < 0 && owner >= 0) {
    int result = 0;
    bool allOwners = true;
    for (Region& g : regions_) {
      if (g.owner == owner) {
        g.owner = 0;
        result = 1;
      } else {
        allOwners = false;
      }
    }
    if (allOwners) owner_ = 0;
    return result;
  }
  owner_ = 0;
  setRegionOwners(0);
  return 1;
}

template <class Point>
int PenObject<Point>::selectInPolygon(const float* xs, const float* ys, int n, int owner) {
  if (owner_ > 0) return 0;
  const bool test = xs && ys;
  if (test && n < 3) return 0;
  if (owner_ == 0) setRegionOwners(0);
  int result = 0;
  bool all = true;
  for (Region& g : regions_) {
    if (g.owner <= 0) {
      bool take = !test;
      for (int k = g.first; test && k < g.first + g.count; ++k) {
        const Point& p = points_[k];
        if (isPointInPolygon(n, ys, p.x, p.y, xs) && !isErasedAt(p.x, p.y)) take = true;
        if (take) break;
      }
      if (take) {
        g.owner = owner;
        result = 1;
      } else {
        all = false;
      }
    } else if (g.owner != owner) {
      all = false;
    }
  }
  if (all) {
    owner_ = owner;
    setRegionOwners(0);
  } else if (result) {
    owner_ = -1;
  }
  return result;
}

template <class Point>
void PenObject<Point>::moveRun(Region& g, const Matrix23& m, float scale) {
  Region box = Region::open(g.first);
  for (int k = g.first; k < g.first + g.count; ++k) {
    Point& p = points_[k];
    const PointF moved = m.map(p.x, p.y);
    p.x = moved.x;
    p.y = moved.y;
    scalePoint(p, scale);
    box.grow(p.x, p.y, halfWidthOf(p));
  }
  g.minX = box.minX;
  g.minY = box.minY;
  g.maxX = box.maxX;
  g.maxY = box.maxY;
}

template <class Point>
Ptr<document::QuilloraObject> PenObject<Point>::transform(int owner, const Matrix23* m) {
  if (owner_ < 0 && std::all_of(regions_.begin(), regions_.end(), [owner](const Region& g) { return g.owner == owner; })) {
    owner_ = owner;
    setRegionOwners(0);
  }
  if (owner_ == 0 || (owner_ >= 1 && owner != owner_)) return nullptr;
  const float scale = m ? DrawableStroke::scaleOf(*m) : 1.0f;
  const auto moveErasePath = [&](CArray<document::QuilloraWidthPoint>& path) {
    for (document::QuilloraWidthPoint& p : path) {
      const PointF moved = m->map(p.x, p.y);
      p.x = moved.x;
      p.y = moved.y;
      p.width *= scale;
    }
  };

  if (owner_ >= 1) {
    if (!m) return nullptr;
    scaleWidths(scale);
    for (int i = 0; i < regions_.GetSize(); ++i) {
      moveRun(regions_[i], *m, scale);
      if (i == 0) moveErasePath(erasePath_);
    }
    return nullptr;
  }

  Ptr<PenObject> part = newPart(owner);
  CArray<document::QuilloraWidthPoint> path = erasePath_;
  if (m) part->scaleWidths(scale);
  bool moved = false;
  for (int i = regions_.GetSize() - 1; i >= 0; --i) {
    if (regions_[i].owner != owner) continue;
    Region g = regions_[i];
    regions_.RemoveAt(i);
    if (m) {
      moveRun(g, *m, scale);
      if (!moved) moveErasePath(path);
    }
    moved = true;
    for (int k = g.first; k < g.first + g.count; ++k) part->addPoint(points_[k]);
    points_.RemoveAt(g.first, g.count);
    for (Region& rest : regions_) {
      if (rest.first > g.first) rest.first -= g.count;
    }
  }
  if (!moved) return nullptr;
  for (const document::QuilloraWidthPoint& p : path) part->addErasePoint(p);
  return part;
}

template <class Point>
document::QuilloraPoint* PenObject<Point>::checkKeyPoint(const document::QuilloraPoint* key, const Matrix23* m,
                                                         document::QuilloraPoint& out) {
  if (key) {
    for (const Region& g : regions_) {
      if (std::fabs(g.minX - key->x) <= 0.0001f && std::fabs(g.minY - key->y) <= 0.0001f) {
        out = *key;
        return &out;
      }
    }
    return nullptr;
  }
  if (regions_.IsEmpty()) return nullptr;
  const Region& g = regions_[0];
  const PointF p = m ? m->map(g.minX, g.minY) : PointF{g.minX, g.minY};
  out = document::QuilloraPoint{0, p.x, p.y};
  return &out;
}

template <class Point>
IRect PenObject<Point>::scratchBox(const Matrix23& pageToView, float scale) const {
  RectF box;
  const auto add = [&](float x, float y, float r) {
    const PointF v = pageToView.map(x, y);
    box.unite(v.x - r, v.y - r, v.x + r, v.y + r);
  };
  for (const Point& p : points_) add(p.x, p.y, std::max(cutRadius(p, scale), paintRadius(p, scale)));
  for (const document::QuilloraWidthPoint& p : erasePath_) add(p.x, p.y, p.width * 0.5f * scale);
  if (box.isEmpty()) return IRect::empty();
  return IRect(bitmap::truncToInt(std::floor(box.left)) - 2, bitmap::truncToInt(std::floor(box.top)) - 2,
               bitmap::truncToInt(std::ceil(box.right)) + 2, bitmap::truncToInt(std::ceil(box.bottom)) + 2);
}

template <class Point>
Ptr<document::QuilloraObject> PenObject<Point>::erase(const CArray<document::QuilloraWidthPoint>& path,
                                                      const Matrix23& pageToView, bitmap::wBitmap8* work) {
  if (path.IsEmpty()) return this;
  const float scale = DrawableStroke::scaleOf(pageToView);
  const float pixel = scale > 0.0f ? 1.0f / scale : 0.0f;  // one view pixel in page units
  const float reach = erasePathReach() + pixel;

  // What of the path reaches a Region, judged by the boxes alone: a run's first point by
  // its own reach, every further point by the band the eraser swept to it.
  Ptr<PenObject> copy;
  int kept = 0;  // erase points the object had before
  const auto add = [&](const document::QuilloraWidthPoint& p) {
    if (!copy) {
      Ptr<document::QuilloraObject> cloned = clone();
      copy = static_cast<PenObject*>(cloned.get());
      kept = copy->erasePath_.GetSize();
      // The object's last eraser run is closed: the new points must not join it with a band.
      if (kept > 0) copy->erasePath_[kept - 1].flag = 1;
    }
    copy->addErasePoint(p);
  };
  document::QuilloraWidthPoint previous = path[0];
  float previousH = previous.width * 0.5f + reach;
  bool previousAdded =
      meetsAnyRegion(previous.x - previousH, previous.y - previousH, previous.x + previousH, previous.y + previousH);
  if (previousAdded) add(previous);
  for (int i = 1; i < path.GetSize(); ++i) {
    const document::QuilloraWidthPoint& q = path[i];
    const float h = q.width * 0.5f + reach;
    bool reaches;
    if (previous.flag == 0) {
      // The eraser ran on from previous to q and cleared the band between them: a fast
      // swipe whose samples both miss the line still crosses it.
      reaches = meetsAnyRegionAlong(previous, q, std::max(h, previousH));
      // The band starts at previous: it joins the copy's path as the start of a run.
      if (reaches && !previousAdded) add(previous);
    } else {
      reaches = meetsAnyRegion(q.x - h, q.y - h, q.x + h, q.y + h);
    }
    if (reaches) add(q);
    if (previousAdded && !reaches) {
      document::QuilloraWidthPoint& last = copy->erasePath_[copy->erasePath_.GetUpperBound()];
      if (last.flag == 0) last.flag = 1;
    }
    previous = q;
    previousH = h;
    previousAdded = reaches;
  }
  if (!copy) return this;
  if (!work) return copy;

  // The points: cut against the eraser's footprint (0 where it erased, 255 elsewhere).
  // Only the part of work that the points and the eraser points reach is filled: one
  // view-sized bitmap serves every object of an eraser stroke.
  PenObject& c = *copy;
  IRect scratch = c.scratchBox(pageToView, scale);
  scratch = IRect(std::max(scratch.left, 0), std::max(scratch.top, 0), std::min(scratch.right, work->width()),
                  std::min(scratch.bottom, work->height()));
  const auto fill = [&](uint8_t value) {
    if (scratch.left < scratch.right && scratch.top < scratch.bottom) {
      work->FillRect(scratch.left, scratch.top, scratch.right - scratch.left, scratch.bottom - scratch.top, value);
    }
  };
  bool cut = false;
  if (!c.keepsPoints()) {
    fill(255);
    bitmap::eraseFootprint(pageToView, c.erasePath_, scale, 0.0f, work, scratch);
    cut = cutPenPoints(c.points_, pageToView, [&](const Point& p) { return c.cutRadius(p, scale); }, *work,
                       PenCut::kPoints);
    if (c.points_.IsEmpty()) return nullptr;
    c.rebuildRegions();
  }

  // The eraser points: only those that erase something of what remains stay.
  fill(0);
  paintPenPoints(c.points_, pageToView, [&](const Point& p) { return c.paintRadius(p, scale); }, *work);
  std::vector<bool> added(static_cast<size_t>(c.erasePath_.GetSize()), false);
  std::fill(added.begin() + kept, added.end(), true);
  cutPenPoints(
      c.erasePath_, pageToView, [&](const document::QuilloraWidthPoint& p) { return p.width * 0.5f * scale; }, *work,
      PenCut::kErasePath, &added);
  // An eraser that took no ink leaves the object as it was: no copy, no new id.
  if (!cut && std::find(added.begin(), added.end(), true) == added.end()) return this;
  return copy;
}

}  // namespace stroke
}  // namespace quillora
