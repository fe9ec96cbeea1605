// One page of a note: its size and the ordered list of its objects (index 0 drawn
// first). Record kind 0x00C names the objects by id; each object travels as its own
// record. Besides the list, the page draws its objects in layers and carries the
// operations with which the eraser and the select tool change them.
//
// Copy on write: an edit copy shares its objects with the page it was copied from, so
// every operation that changes an object clones it and puts the clone in the list; only
// selection owners change on shared objects. UI thread only, except toBin, which the
// channel's send thread calls on committed pages.
#pragma once

#include <cstdint>

#include "classlib/CArray.h"
#include "platform/Bytes.h"
#include "platform/IRect.h"
#include "platform/Matrix23.h"
#include "platform/document/QuilloraObject.h"
#include "platform/document/QuilloraObjects.h"
#include "platform/document/QuilloraPoint.h"

namespace quillora {
namespace bitmap {
class wSingleBufferBitmap;
class BitmapCache;
}

namespace document {

class QuilloraPage : public QuilloraObjects {
 public:
  // Record size without the object ids: 20 + 8 n in all.
  static constexpr int32_t kRecordFixedSize = 20;
  // The mask that draws every object (see Draw).
  static constexpr uint8_t kDrawAll = 0x80;

  // An empty page with page flag 0.
  QuilloraPage(int64_t id, float width, float height);

  // Reads the record of length bytes at data. Throws RecordError: "bin is't Page" for
  // another kind (or fewer bytes than a head), "Not support bin VERSION of Page" for a
  // version other than 0, "bin is truncated" for a record shorter than its fields or its
  // object count says, or a negative count. Bytes after the ids are ignored. Only a
  // record read whole reaches pool: each id is resolved with ResourcePool_GetObject, and
  // an id it has no object for is traced and left out. Without a pool the page gets no
  // objects.
  static Ptr<QuilloraPage> read(const uint8_t* data, int32_t length, QuilloraObject::IResourcePool* pool);
  // The same; null where read throws.
  static Ptr<QuilloraPage> fromBytes(const uint8_t* data, int32_t length, QuilloraObject::IResourcePool* pool);

  // A new page with id 0, this page's flag and size, and the same objects (shared).
  Ptr<QuilloraPage> clone() const;

  // The record: the low 47 bits of the id with bit 47 set for the page flag, the size,
  // then every object's full 64-bit id. Empty when the list is too long for a record
  // (traced).
  Bytes toBin() const;

  // The object list. A null object is never put into the list.
  int count() override { return objects_.GetSize(); }
  Ptr<QuilloraObject> get(int index) override;
  // The same without taking a reference (valid while the page holds the object), for
  // searches that must not pay a count per object; null when out of range.
  QuilloraObject* objectAt(int index) const {
    return index >= 0 && index < objects_.GetSize() ? objects_[index].get() : nullptr;
  }
  void insert(int index, Ptr<QuilloraObject> object) override;
  // Replaces the object at index when 0 <= index < count; otherwise drops object.
  void setObject(int index, Ptr<QuilloraObject> object);
  // Removes and returns the object at index; null when out of range.
  Ptr<QuilloraObject> removeObject(int index);

  // Draws the objects from index start upwards onto target. mask kDrawAll draws every
  // object, with mode -1 when owner is 0 and the object has flag 0x02 and with mode
  // owner otherwise; any other mask draws only the objects with (flags & mask) != 0,
  // with mode owner. area comes in as the clip in target pixels. Stops at an object
  // whose data has not arrived and returns its index, area left as given; otherwise
  // area becomes what was drawn (a skipped object counts as the whole clip) and the
  // result is count. cache null: a local cache serves this call.
  int Draw(bitmap::wSingleBufferBitmap* target, int owner, uint8_t mask, int start, const Matrix23& pageToView,
           IRect& area, bitmap::BitmapCache* cache);

  // Selection and editing. owner as for objects (a negative owner means any); "top to
  // bottom" walks from the last index down.
  //
  // Whether some object is selected by owner.
  bool hasSelection(int owner);
  // Whether a tap at (x, y) lands on owner's selection: first exactly, where the
  // selection is shown (the point mapped back by pointMapping), unless a part no one
  // selected lies exactly under (x, y); then within radius, divided by radiusMapping's
  // scale.
  bool hitSelection(int owner, float x, float y, float radius, const Matrix23& pointMapping,
                    const Matrix23& radiusMapping);
  // Releases owner's selection on every object; true when something changed.
  bool deselectAll(int owner);
  // Selects every object for owner, except that objects with flag 0x02 are released
  // (when owner has them) instead; true when something changed.
  bool selectAll(int owner);
  // A tap releases an object of owner's selection or selects a new one: exact hits
  // before near ones, releasing before selecting, the top-most object first. Objects
  // with flag 0x04 are never selected, those with flag 0x02 only when includeLocked.
  // The object that changed, or null.
  Ptr<QuilloraObject> toggleSelectionAt(float x, float y, float radius, int owner, bool includeLocked,
                                        const Matrix23& selectMapping, const Matrix23& pointMapping);
  // Lasso selection with the closed polygon (page coordinates) of every object without
  // flag 0x02; fewer than 3 points select nothing. True when something became selected.
  bool selectInPolygon(const CArray<QuilloraPoint>& polygon, int owner);
  // Of the objects selected by owner: bit 1 when some has flag 0x01 (kept from the
  // eraser), bit 2 when some has not; 0 when nothing is selected.
  int getSelectionLockState(int owner);
  // Whether owner's top-most object has only unowned objects below it; false when
  // owner holds no object.
  bool isOnlySelection(int owner);
  // Applies m to owner's selection, on clones; a part moved out of an object is
  // inserted right above the rest.
  void transformSelection(int owner, const Matrix23& m);
  // Sets (or, with clear, clears) the bits of mask in the flags of owner's selection and
  // of whatever is selected part by part, on clones; a selected part is first separated
  // from its object and only it changes.
  void setSelectionFlags(int owner, uint8_t mask, bool clear);
  // Moves (or, with keep, copies) owner's selection into into, after what it holds, in
  // the order the objects had here; into may be null (the objects are dropped).
  void extractSelection(int owner, QuilloraObjects* into, bool keep);
  // Restacks owner's selection at the bottom (toBack) or on top, keeping its order.
  void bringSelection(int owner, bool toBack);
  // Pastes copies of source's objects on top, moved by m (null: not moved), selected by
  // owner. False, pasting nothing, when the first object would land exactly on an
  // object of this page (the same objects pasted on the same spot before). source is not
  // changed.
  bool insertObjects(QuilloraObjects* source, int owner, const Matrix23* m);

  int64_t id() const { return id_; }
  // The archive hands out ids; a page is never changed once it has one.
  void setId(int64_t id) { id_ = id; }
  // 0 or 1: carried from record to page to copy to thumbnail, with no meaning here.
  int32_t pageFlag() const { return pageFlag_; }
  void setPageFlag(int32_t flag) { pageFlag_ = flag != 0 ? 1 : 0; }
  float width() const { return width_; }
  float height() const { return height_; }

 private:
  QuilloraPage(const QuilloraPage& other);
  QuilloraPage& operator=(const QuilloraPage&) = delete;

  // Owner's selection in object index, as a copy: the separated part when only a part is
  // selected (unless keep, a copy holding the rest then replaces the object), else the
  // whole object (unless keep, it then leaves the list). Null when the object is not
  // selected or is of a kind that is never copied.
  Ptr<QuilloraObject> takeSelection(int index, int owner, bool keep);

  int64_t id_;
  int32_t pageFlag_ = 0;
  float width_;
  float height_;
  CArray<Ptr<QuilloraObject>> objects_;  // counted; never null
};

}  // namespace document
}  // namespace quillora
