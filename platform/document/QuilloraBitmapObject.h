// A picture placed on a note page: a page object that refers to a picture resource and
// places it with a similarity transform. Picture pixel (u, v), (0, 0) the top-left corner,
// lands on the page point (a u + b v + tx, -b u + a v + ty). Record kind 0x101.
#pragma once

#include <cstdint>

#include "platform/RecordKind.h"
#include "platform/document/QuilloraObject.h"
#include "platform/document/QuilloraResource.h"

namespace quillora {
namespace document {

class QuilloraBitmapObject : public QuilloraObject {
 public:
  // Record size without the erase path's points: 58 + 12 E + ceil(E / 8) in all.
  static constexpr int32_t kRecordFixedSize = 58;

  // Places picture at scale a (and rotation b) centred on (cx, cy) when b is 0; id 0,
  // owner 0, no erase path. Throws RecordError("QuilloraResource.QuilloraResourceBitmap
  // is Dummy") when picture is null or still pending. Views use create instead.
  QuilloraBitmapObject(Ptr<QuilloraResource> picture, uint8_t flags, float a, float b, float cx, float cy);
  // The same; null where the constructor throws.
  static Ptr<QuilloraBitmapObject> create(Ptr<QuilloraResource> picture, uint8_t flags, float a, float b,
                                          float cx, float cy);

  // The object of a 0x101 record, its picture resolved through pool (kept whatever the
  // pool answers, a placeholder included; no pool, no picture yet). Null unless
  // (head & 0xFFF0) == 0x1010 and the record reads whole: right version, long enough
  // for every field, an erase-path count neither negative nor beyond the record.
  static Ptr<QuilloraObject> fromBytes(uint16_t head, const Bytes& data, IResourcePool* pool);

  Ptr<QuilloraObject> clone() const override;
  Ptr<QuilloraObject> erase(const CArray<QuilloraWidthPoint>& path, const Matrix23& pageToView,
                            bitmap::wBitmap8* work) override;
  Bytes toBin() const override;
  void setResource(Ptr<QuilloraResource> resource) override;
  Ptr<QuilloraResource> getResource(int64_t id, int index) override;
  // Draws the picture in colour (Drawable) or its grey silhouette (DrawableGray) through
  // a scratch bitmap of the target's size kept in cache under L"wBitmap32".
  int Draw(bitmap::wSingleBufferBitmap* target, int mode, const Matrix23& pageToView, IRect& area,
           bitmap::BitmapCache* cache) override;
  void getBounds(int owner, RectF& bounds) override;
  int selectAt(float x, float y, float radius, int owner) override;
  int selectInPolygon(const float* xs, const float* ys, int n, int owner) override;
  int deselect(int owner) override;
  int deselectAt(float x, float y, float radius, int owner) override;
  int isSelectedAt(float x, float y, float radius, int owner) override;
  int isSelectedBy(int owner) override;
  // Changes this object (callers apply it to a clone) and returns null. Only a
  // similarity is kept: shear or unequal scaling in m is dropped from the placement.
  Ptr<QuilloraObject> transform(int owner, const Matrix23* m) override;
  // The key point is the top-left corner of the bounds.
  QuilloraPoint* checkKeyPoint(const QuilloraPoint* key, const Matrix23* m, QuilloraPoint& out) override;

  const Ptr<QuilloraResource>& resource() const { return resource_; }
  // Picture pixels to page coordinates.
  Matrix23 placement() const { return Matrix23(a_, -b_, b_, a_, tx_, ty_); }
  // The box of the placed picture's corners.
  RectF bounds() const { return RectF(left_, top_, right_, bottom_); }

 private:
  class Drawable;
  class DrawableGray;

  QuilloraBitmapObject(const QuilloraBitmapObject& other);
  // Reads a record; throws RecordError.
  QuilloraBitmapObject(const Bytes& data, IResourcePool* pool);

  // The picture's size; 0 x 0 while it is missing.
  int pictureWidth() const { return resource_ ? resource_->width() : 0; }
  int pictureHeight() const { return resource_ ? resource_->height() : 0; }
  // Bounds = the box of the picture's corners mapped by m.
  void setBoundsFrom(const Matrix23& m);
  // Whether (x, y) lies on the picture or within radius (page units) of it.
  bool hitTest(float x, float y, float radius) const;
  // The erase steps after the path is collected, on the view-sized work mask: whether
  // the erase path leaves nothing under the picture's centre band, and the pruning of the
  // path down to the points that erase something of the picture.
  bool isWipedOut(const Matrix23& pageToView, float scale, bitmap::wBitmap8& work) const;
  void pruneErasePath(const Matrix23& pageToView, float scale, bitmap::wBitmap8& work);

  Ptr<QuilloraResource> resource_;  // counted; may be a placeholder, a null resource or null
  // The id the record names, kept apart so that it survives a pool that found nothing.
  int64_t resourceId_ = 0;
  float a_ = 1.0f;
  float b_ = 0.0f;
  float tx_ = 0.0f;
  float ty_ = 0.0f;
  float left_ = 0.0f;
  float right_ = 0.0f;
  float top_ = 0.0f;
  float bottom_ = 0.0f;
};

}  // namespace document
}  // namespace quillora
