// An object record kept byte for byte: a kind no reader recognises on the editor's side,
// and every object on a store's side (a store never parses objects for its bookkeeping).
// It carries the resources that the record's common prefix names, writes the record back
// unchanged and draws it by reading it on the fly with the readers it knows. It cannot be
// selected, moved, copied or erased: an eraser cannot see what it would delete.
#pragma once

#include <cstdint>

#include "classlib/CArray.h"
#include "platform/Bytes.h"
#include "platform/RectF.h"
#include "platform/document/QuilloraObject.h"
#include "platform/document/QuilloraResource.h"

namespace quillora {
namespace document {

class QuilloraUnknownObject : public QuilloraObject {
 public:
  // The common prefix of object records: head, id, owner, flags, resource count.
  static constexpr int32_t kPrefixSize = 14;

  // Keeps the length bytes at data: the id from bytes 2-7 and, for each of the n
  // resource ids named by byte 13 (8 bytes each from byte 14), what pool answers; a null
  // answer leaves no slot, so the slots hold only resources. Without a pool the object
  // holds no resources. Owner and flags stay 0 (byte 12 is kept in the record only).
  // Throws RecordError("unknown obj - broken") when the record is shorter than 14 bytes
  // or than its resource ids; pool is asked nothing then.
  static Ptr<QuilloraUnknownObject> read(const uint8_t* data, int32_t length, IResourcePool* pool);
  // The same; null where read throws, traced with the failure text.
  static Ptr<QuilloraUnknownObject> fromBytes(const uint8_t* data, int32_t length, IResourcePool* pool);

  // A second object with the same id, record and resources, for a reader that draws the
  // record on another thread than its holder (the resources never change, and are shared).
  Ptr<QuilloraUnknownObject> duplicate() const;

  // Null: such an object is never copied by the tools.
  Ptr<QuilloraObject> clone() const override { return nullptr; }
  // This object unchanged: an eraser pass never removes a record it cannot show.
  Ptr<QuilloraObject> erase(const CArray<QuilloraWidthPoint>&, const Matrix23&, bitmap::wBitmap8*) override {
    return this;
  }
  // A copy of the record as it was read.
  Bytes toBin() const override { return raw_; }
  // Every slot that holds a pending placeholder of resource's id takes resource.
  void setResource(Ptr<QuilloraResource> resource) override;
  // id < 0: the index-th slot; id > 0: the first resource with that id, in any state;
  // id == 0: the index-th resource still pending.
  Ptr<QuilloraResource> getResource(int64_t id, int index) override;
  // Reads the record with the pen readers installed, then with the unrecognised stroke's,
  // then as a bitmap object whose picture comes from this object's own resource, and has
  // the result draw (0 while that waits for its picture). When no reader accepts the
  // record nothing is drawn and the page goes on: 1, area empty.
  int Draw(bitmap::wSingleBufferBitmap* target, int mode, const Matrix23& pageToView, IRect& area,
           bitmap::BitmapCache* cache) override;
  // Unites the bounds of the last drawing, whatever the owner.
  void getBounds(int owner, RectF& bounds) override { bounds.unite(lastBounds_); }
  int selectAt(float, float, float, int) override { return 0; }
  int selectInPolygon(const float*, const float*, int, int) override { return 0; }
  int deselect(int) override { return 0; }
  int deselectAt(float, float, float, int) override { return 0; }
  int isSelectedAt(float, float, float, int) override { return 0; }
  int isSelectedBy(int) override { return 0; }
  Ptr<QuilloraObject> transform(int, const Matrix23*) override { return nullptr; }
  QuilloraPoint* checkKeyPoint(const QuilloraPoint*, const Matrix23*, QuilloraPoint&) override { return nullptr; }

  // The head word of the record.
  uint16_t head() const;
  int resourceCount() const { return resources_.GetSize(); }

 private:
  explicit QuilloraUnknownObject(Bytes raw);
  QuilloraUnknownObject(const QuilloraUnknownObject&) = delete;
  QuilloraUnknownObject& operator=(const QuilloraUnknownObject&) = delete;

  // What the record reads as with the readers known here; null when none accepts it.
  Ptr<QuilloraObject> parse();

  Bytes raw_;                                  // the whole record as received
  CArray<Ptr<QuilloraResource>> resources_;    // counted; never null
  RectF lastBounds_;                           // empty until drawn
};

}  // namespace document
}  // namespace quillora
