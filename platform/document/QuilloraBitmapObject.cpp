#include "platform/document/QuilloraBitmapObject.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/BinHead.h"
#include "platform/HitTest.h"
#include "platform/Log.h"
#include "platform/RecordError.h"
#include "platform/RecordTexts.h"
#include "platform/bitmap/wBitmap8.h"
#include "platform/document/CheckedRecord.h"
#include "platform/document/FlagGroups.h"
#include "platform/bitmap/EraserFootprint.h"

namespace quillora {
namespace document {

namespace {

// The box of the four corners (0, 0), (w, 0), (0, h), (w, h) mapped by m.
RectF boxOfCorners(const Matrix23& m, float w, float h) {
  RectF box;
  const PointF corners[4] = {m.map(0.0f, 0.0f), m.map(w, 0.0f), m.map(0.0f, h), m.map(w, h)};
  for (const PointF& p : corners) box.unite(p.x, p.y, p.x, p.y);
  return box;
}

}  // namespace

QuilloraBitmapObject::QuilloraBitmapObject(Ptr<QuilloraResource> picture, uint8_t flags, float a, float b,
                                           float cx, float cy)
    : QuilloraObject(flags, 0) {
  if (!picture || picture->state() == QuilloraResource::kPending) throw RecordError(kTextDummyBitmapResource);
  resource_ = std::move(picture);
  resourceId_ = resource_->id();
  a_ = a;
  b_ = b;
  tx_ = cx - static_cast<float>(pictureWidth()) * a / 2.0f;
  ty_ = cy - static_cast<float>(pictureHeight()) * a / 2.0f;
  setBoundsFrom(placement());
}

Ptr<QuilloraBitmapObject> QuilloraBitmapObject::create(Ptr<QuilloraResource> picture, uint8_t flags, float a,
                                                       float b, float cx, float cy) {
  if (!picture || picture->state() == QuilloraResource::kPending) return nullptr;
  return new QuilloraBitmapObject(std::move(picture), flags, a, b, cx, cy);
}

QuilloraBitmapObject::QuilloraBitmapObject(const QuilloraBitmapObject& other)
    : QuilloraObject(other),
      resource_(other.resource_),
      resourceId_(other.resourceId_),
      a_(other.a_),
      b_(other.b_),
      tx_(other.tx_),
      ty_(other.ty_),
      left_(other.left_),
      right_(other.right_),
      top_(other.top_),
      bottom_(other.bottom_) {}

QuilloraBitmapObject::QuilloraBitmapObject(const Bytes& data, IResourcePool* pool) : QuilloraObject(0, 0) {
  BytesReader reader(data);
  id_ = readCheckedHeadAndId(reader, recordkind::kBitmapObject, kBitmapObjectTexts);
  reader.skip(4);  // the owner when written: every object is read unselected
  flags_ = reader.readUInt8();
  // A picture names one resource, read from bytes 14-21 whatever the count says; the
  // count's list must still lie within the record.
  const uint8_t resourceCount = reader.readUInt8();
  reader.checkCount(resourceCount, 8);
  resourceId_ = reader.readInt64();
  a_ = reader.readFloat();
  b_ = reader.readFloat();
  tx_ = reader.readFloat();
  ty_ = reader.readFloat();
  left_ = reader.readFloat();
  right_ = reader.readFloat();
  top_ = reader.readFloat();
  bottom_ = reader.readFloat();
  readErasePath(reader, erasePath_);
  reader.throwIfFailed(kTextRecordTruncated);
  if (pool) resource_ = pool->ResourcePool_GetResource(resourceId_);
}

Ptr<QuilloraObject> QuilloraBitmapObject::fromBytes(uint16_t head, const Bytes& data, IResourcePool* pool) {
  if ((head & 0xFFF0) != headWord(recordkind::kBitmapObject)) return nullptr;
  return readOrNull([&]() -> Ptr<QuilloraObject> { return new QuilloraBitmapObject(data, pool); });
}

Ptr<QuilloraObject> QuilloraBitmapObject::clone() const { return new QuilloraBitmapObject(*this); }

Bytes QuilloraBitmapObject::toBin() const {
  const int64_t size = kRecordFixedSize + flagGroupsSize(erasePath_.GetSize(), kErasePointBytes);
  if (size > 0x7FFFFFFF) {
    logError(QX_HERE, "QX", "QuilloraBitmapObject %lld: erase path of %d points too long for a record",
             static_cast<long long>(id_), erasePath_.GetSize());
    return Bytes();
  }
  Bytes record(static_cast<int32_t>(size));
  BytesWriter writer(record);
  putHeadAndId(writer, 0, recordkind::kBitmapObject, id_);
  writer.putInt32(8, owner_);
  writer.putInt8(12, flags_);
  writer.putInt8(13, 1);
  // The id the picture has now: a picture placed before it was given its id is named
  // by that id, not by the 0 it had.
  writer.putInt64(14, resource_ && resource_->id() > 0 ? resource_->id() : resourceId_);
  writer.putFloat(22, a_);
  writer.putFloat(26, b_);
  writer.putFloat(30, tx_);
  writer.putFloat(34, ty_);
  writer.putFloat(38, left_);
  writer.putFloat(42, right_);
  writer.putFloat(46, top_);
  writer.putFloat(50, bottom_);
  putErasePath(writer, 54, erasePath_);
  return checkedRecord(writer, std::move(record), "QuilloraBitmapObject", id_);
}

void QuilloraBitmapObject::setResource(Ptr<QuilloraResource> resource) {
  if (!resource) return;
  // An object whose pool had nothing for its id at all takes the picture too: else it
  // could never be drawn and would hold up its page for good.
  const bool waiting = resource_ ? resource_->state() == QuilloraResource::kPending
                                       && resource_->id() == resource->id()
                                 : resourceId_ == resource->id();
  if (waiting) resource_ = std::move(resource);
}

Ptr<QuilloraResource> QuilloraBitmapObject::getResource(int64_t id, int index) {
  if (index != 0 || !resource_) return nullptr;
  if (id < 0) return resource_;
  const bool pending = resource_->state() == QuilloraResource::kPending;
  if (id == 0) return pending ? resource_ : nullptr;
  return !pending && resource_->id() == id ? resource_ : nullptr;
}

void QuilloraBitmapObject::getBounds(int owner, RectF& bounds) {
  if (owner < 0 || owner == owner_) bounds.unite(left_, top_, right_, bottom_);
}

void QuilloraBitmapObject::setBoundsFrom(const Matrix23& m) {
  const RectF box = boxOfCorners(m, static_cast<float>(pictureWidth()), static_cast<float>(pictureHeight()));
  left_ = box.left;
  top_ = box.top;
  right_ = box.right;
  bottom_ = box.bottom;
}

bool QuilloraBitmapObject::hitTest(float x, float y, float radius) const {
  Matrix23 q;
  placement().invert(q);
  // The radius in picture pixels.
  const float r = radius * std::sqrt(q.determinant());
  const PointF p = q.map(x, y);
  const float w = static_cast<float>(pictureWidth());
  const float h = static_cast<float>(pictureHeight());
  return -r <= p.x && p.x <= w + r && -r <= p.y && p.y <= h + r;
}

int QuilloraBitmapObject::selectAt(float x, float y, float radius, int owner) {
  if (owner_ > 0) return 0;
  if (!hitTest(x, y, radius) || isErasedAt(x, y)) return 0;
  owner_ = owner;
  return 1;
}

int QuilloraBitmapObject::selectInPolygon(const float* xs, const float* ys, int n, int owner) {
  if (owner_ > 0) return 0;
  if (!xs || !ys) {
    owner_ = owner;
    return 1;
  }
  if (n <= 2) return 0;
  Matrix23 q;
  placement().invert(q);
  // The lasso's corners in picture space, leaving out those on erased spots.
  std::vector<float> us, vs;
  us.reserve(static_cast<size_t>(n));
  vs.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    if (isErasedAt(xs[i], ys[i])) continue;
    const PointF p = q.map(xs[i], ys[i]);
    us.push_back(p.x);
    vs.push_back(p.y);
  }
  if (us.size() < 3) return 0;
  const float w = static_cast<float>(pictureWidth());
  const float h = static_cast<float>(pictureHeight());
  bool hit = false;
  for (size_t i = 0; i < us.size() && !hit; ++i) hit = 0.0f <= us[i] && us[i] <= w && 0.0f <= vs[i] && vs[i] <= h;
  if (!hit) hit = isPointInPolygon(static_cast<int32_t>(us.size()), vs.data(), 0.0f, 0.0f, us.data());
  if (!hit) return 0;
  owner_ = owner;
  return 1;
}

int QuilloraBitmapObject::deselect(int owner) {
  if (owner_ == 0) return 0;
  if (owner_ > 0 && owner >= 0 && owner != owner_) return 0;
  owner_ = 0;
  return 1;
}

int QuilloraBitmapObject::deselectAt(float x, float y, float radius, int owner) {
  if (owner_ == 0 || (owner_ > 0 && owner != owner_)) return 0;
  if (!hitTest(x, y, radius) || isErasedAt(x, y)) return 0;
  owner_ = 0;
  return 1;
}

int QuilloraBitmapObject::isSelectedAt(float x, float y, float radius, int owner) {
  if (owner_ <= 0 || owner != owner_) return 0;
  return hitTest(x, y, radius) && !isErasedAt(x, y) ? 1 : 0;
}

int QuilloraBitmapObject::isSelectedBy(int owner) { return owner_ > 0 && owner == owner_ ? 1 : 0; }

Ptr<QuilloraObject> QuilloraBitmapObject::transform(int owner, const Matrix23* m) {
  if (owner_ <= 0 || owner != owner_ || !m) return nullptr;
  Matrix23 n;
  Matrix23::multiply(n, placement(), *m);
  a_ = n.m0;
  b_ = n.m2;
  tx_ = n.m4;
  ty_ = n.m5;
  setBoundsFrom(n);
  const float scale = std::sqrt(std::fabs(m->determinant()));
  for (QuilloraWidthPoint& p : erasePath_) {
    const PointF moved = m->map(p.x, p.y);
    p.x = moved.x;
    p.y = moved.y;
    p.width *= scale;
  }
  return nullptr;
}

QuilloraPoint* QuilloraBitmapObject::checkKeyPoint(const QuilloraPoint* key, const Matrix23* m, QuilloraPoint& out) {
  if (key) {
    if (key->x != left_ || key->y != top_) return nullptr;
    out = *key;
    return &out;
  }
  const PointF p = m ? m->map(left_, top_) : PointF{left_, top_};
  out = QuilloraPoint{0, p.x, p.y};
  return &out;
}

Ptr<QuilloraObject> QuilloraBitmapObject::erase(const CArray<QuilloraWidthPoint>& path, const Matrix23& pageToView,
                                                bitmap::wBitmap8* work) {
  if (path.IsEmpty()) return this;
  const float scale = std::sqrt(std::fabs(pageToView.determinant()));
  const float pixel = scale > 0.0f ? 1.0f / scale : 0.0f;  // one view pixel in page units

  // Collect the points whose reach meets the bounds into a copy's erase path: a run's
  // first point by its own reach, every further point by the band the eraser swept to it
  // (a fast swipe whose samples both miss the picture still crosses it).
  Ptr<QuilloraBitmapObject> copy;
  bool previousHit = false;
  QuilloraWidthPoint previous{};
  float previousR = 0.0f;
  bool runGoesOn = false;  // previous is a point of the path whose run goes on to p
  for (const QuilloraWidthPoint& p : path) {
    const float r = p.width * 0.5f + pixel;
    bool hit;
    if (runGoesOn) {
      hit = isSegmentNearBox(previous.x, previous.y, p.x, p.y, std::max(r, previousR), left_, top_, right_, bottom_);
    } else {
      hit = p.x + r >= left_ && p.x - r < right_ && p.y + r >= top_ && p.y - r < bottom_;
    }
    if (hit) {
      if (!copy) copy = new QuilloraBitmapObject(*this);
      // The band starts at previous, which joins as the start of a run.
      if (runGoesOn && !previousHit) copy->erasePath_.Add(previous);
      copy->erasePath_.Add(p);
    } else if (previousHit) {
      // The run ends where the path leaves the picture.
      QuilloraWidthPoint& last = copy->erasePath_[copy->erasePath_.GetUpperBound()];
      if (last.flag == 0) last.flag = 1;
    }
    previousHit = hit;
    previous = p;
    previousR = r;
    runGoesOn = p.flag == 0;
  }
  if (!copy) return this;
  // Without a coverage bitmap nothing can be measured: the copy keeps every point
  // collected, which erases what it should and loses nothing.
  if (!work) return copy;
  if (copy->isWipedOut(pageToView, scale, *work)) return nullptr;
  copy->pruneErasePath(pageToView, scale, *work);
  return copy;
}

bool QuilloraBitmapObject::isWipedOut(const Matrix23& pageToView, float scale, bitmap::wBitmap8& work) const {
  work.FillRect(0, 0, work.width(), work.height(), 255);
  bitmap::eraseFootprint(pageToView, erasePath_, scale, 0.0f, &work, IRect::unbounded());
  Matrix23 m;
  Matrix23::multiply(m, placement(), pageToView);
  const float w = static_cast<float>(pictureWidth());
  const float h = static_cast<float>(pictureHeight());
  // The picture's centre line from top to bottom, as thick as the picture is wide.
  const PointF top = m.map((w - 1.0f) / 2.0f, 0.0f);
  const PointF bottom = m.map((w - 1.0f) / 2.0f, h - 1.0f);
  const PointF corner = m.map(0.0f, 0.0f);
  const float dx = top.x - corner.x;
  const float dy = top.y - corner.y;
  const float half = std::sqrt(dx * dx + dy * dy);
  // A line of no length reads as empty without a look: a picture one row high would be
  // taken for wiped out by any touch. Such a picture is only pruned.
  if (top == bottom) return false;
  return work.checkEmptyLine(top.x, top.y, bottom.x, bottom.y, half);
}

void QuilloraBitmapObject::pruneErasePath(const Matrix23& pageToView, float scale, bitmap::wBitmap8& work) {
  // The picture's footprint: the quadrilateral of its corner pixels' centres in the view.
  Matrix23 m;
  Matrix23::multiply(m, placement(), pageToView);
  const float w = static_cast<float>(pictureWidth());
  const float h = static_cast<float>(pictureHeight());
  PointF corners[4] = {m.map(0.0f, 0.0f), m.map(w - 1.0f, 0.0f), m.map(w - 1.0f, h - 1.0f), m.map(0.0f, h - 1.0f)};
  // The mask fills corners that run counter-clockwise on the screen; picture corners in
  // their own order run clockwise there unless the view mirrors, so the order follows
  // the signed area instead of being fixed.
  float area = 0.0f;
  for (int i = 0; i < 4; ++i) {
    const PointF& a = corners[i];
    const PointF& b = corners[(i + 1) % 4];
    area += a.x * b.y - b.x * a.y;
  }
  if (area > 0.0f) std::swap(corners[1], corners[3]);
  work.Clear();
  work.FillQuadrilateral(corners[0].x, corners[0].y, corners[1].x, corners[1].y, corners[2].x, corners[2].y,
                         corners[3].x, corners[3].y, 255);

  // Keep only points that erase something of the picture; each test also erases what it
  // looked at, so a later point over the same spot finds nothing.
  CArray<QuilloraWidthPoint>& path = erasePath_;
  bool runStart = true;
  bool previousRunStart = true;
  bool previousEmpty = false;
  PointF previous = {0.0f, 0.0f};
  int i = 0;
  while (i < path.GetSize()) {
    const QuilloraWidthPoint point = path[i];
    const PointF v = pageToView.map(point.x, point.y);
    const float r = point.width * 0.5f * scale;
    bool empty;
    if (runStart) {
      empty = work.checkEmptyCircleAndErase(v.x, v.y, r);
    } else if (v == previous) {
      // The same view position twice: this point takes the previous one's place.
      path.RemoveAt(--i);
      runStart = previousRunStart;
      empty = previousEmpty;
    } else {
      const bool lineEmpty = work.checkEmptyLineAndErase(previous.x, previous.y, v.x, v.y, r);
      empty = work.checkEmptyCircleAndErase(v.x, v.y, r);
      if (lineEmpty) {
        // The segment erased nothing: drop a run start that erased nothing either, else
        // end the run before this segment.
        if (previousEmpty && previousRunStart) {
          path.RemoveAt(--i);
        } else {
          path[i - 1].flag = 1;
        }
        runStart = true;
      }
    }
    bool removed = false;
    if (runStart && empty && (point.flag != 0 || i == path.GetUpperBound())) {
      path.RemoveAt(i);
      removed = true;
    }
    previous = v;
    previousRunStart = runStart;
    runStart = point.flag != 0;
    previousEmpty = empty;
    if (!removed) ++i;
  }
}

}  // namespace document
}  // namespace quillora
