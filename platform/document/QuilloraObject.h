// The base of everything a note page holds: pen strokes, pictures, records of kinds this
// program does not know, and the archive's placeholders. It fixes the fields every object
// has (id, selection owner, flags, erase path), the erase-path hit test, and the
// operations through which pages, tools, readers and the archive handle any object
// without knowing its kind.
//
// An object on a stored page is never changed in place: tools clone it (id 0), change
// the clone and commit that. Only the selection owner changes on live objects. UI thread
// only, except toBin, which the channel's send thread calls on committed objects.
#pragma once

#include <cstdint>

#include "classlib/CArray.h"
#include "platform/Bytes.h"
#include "platform/IRect.h"
#include "platform/JObject.h"
#include "platform/Matrix23.h"
#include "platform/RectF.h"
#include "platform/document/QuilloraPoint.h"

namespace quillora {
namespace bitmap {
class wBitmap8;
class wSingleBufferBitmap;
class BitmapCache;
}  // namespace bitmap

namespace document {

class QuilloraResource;

class QuilloraObject : public JObject {
 public:
  // Flag bits, set by whoever creates the object (a picture placed as background, say)
  // and changed through the page.
  static constexpr uint8_t kFlagEraserSkips = 0x01;     // the eraser leaves it alone
  static constexpr uint8_t kFlagSelectAllSkips = 0x02;  // select-all and the lasso pass it by
  static constexpr uint8_t kFlagTapSkips = 0x04;        // a tap never selects it
  // The whole byte of the archive's placeholder; no real object carries it.
  static constexpr uint8_t kFlagsPlaceholder = 0x7F;

  // Resolves the ids that records name into objects and resources. A pool may answer
  // with a placeholder that is filled in later, or null; readers keep what it returns.
  class IResourcePool {
   public:
    virtual Ptr<QuilloraObject> ResourcePool_GetObject(int64_t id) = 0;
    virtual Ptr<QuilloraResource> ResourcePool_GetResource(int64_t id) = 0;

   protected:
    ~IResourcePool() = default;
  };

  ~QuilloraObject() override;

  // A new object equal to this one with id 0 (selection state included); null for kinds
  // that are never copied.
  virtual Ptr<QuilloraObject> clone() const = 0;
  // Applies an eraser path (page coordinates). pageToView maps the page to the pixels of
  // the view the eraser was used in; work is a coverage bitmap of that view's size that
  // the operation may overwrite. Returns this object when the path does not touch it, a
  // changed copy (id 0) when it does, null when nothing of it is left. Neither this
  // object nor path changes.
  virtual Ptr<QuilloraObject> erase(const CArray<QuilloraWidthPoint>& path, const Matrix23& pageToView,
                                    bitmap::wBitmap8* work) = 0;
  // The object's record.
  virtual Bytes toBin() const = 0;
  // Offers a resource that has just arrived: an object holding a pending placeholder of
  // the same id takes it in the placeholder's place; otherwise the reference is dropped.
  virtual void setResource(Ptr<QuilloraResource> resource) = 0;
  // id < 0: the index-th resource whatever its state; id == 0: the index-th resource
  // while it is pending; id > 0: the resource with that id. Null when there is none.
  virtual Ptr<QuilloraResource> getResource(int64_t id, int index) = 0;
  // Draws onto target. mode < 0: in colour whatever the selection; 0: what no one has
  // selected, in colour; n > 0: what owner n selected, in grey, onto a 16-bit grey
  // target. area comes in as the clip in target pixels and goes out as what was drawn
  // (the empty IRect for nothing). 1 when drawn or there is nothing to draw; 0 while the
  // object's data has not arrived (the page stops drawing there).
  virtual int Draw(bitmap::wSingleBufferBitmap* target, int mode, const Matrix23& pageToView, IRect& area,
                   bitmap::BitmapCache* cache) = 0;
  // When owner < 0 or owner is the object's owner, unites the object's page box (for
  // pen objects, of what owner selected) into bounds.
  virtual void getBounds(int owner, RectF& bounds) = 0;
  // Tap selection with a search radius in page units; an object someone selected as a
  // whole is not taken, nor a spot that is erased. 1 when it became selected by owner.
  virtual int selectAt(float x, float y, float radius, int owner) = 0;
  // Lasso selection with the closed polygon of n page points: n < 3 selects nothing;
  // null xs or ys selects without a test (pasting). 1 when something became selected.
  virtual int selectInPolygon(const float* xs, const float* ys, int n, int owner) = 0;
  // Releases what owner selected (owner < 0: whoever did). 1 when something changed.
  virtual int deselect(int owner) = 0;
  virtual int deselectAt(float x, float y, float radius, int owner) = 0;
  virtual int isSelectedAt(float x, float y, float radius, int owner) = 0;
  virtual int isSelectedBy(int owner) = 0;
  // Applies m (page to page) to what owner selected. Returns a new object when only a
  // part was selected and moved out of this one, else null.
  virtual Ptr<QuilloraObject> transform(int owner, const Matrix23* m) = 0;
  // key null: out = the object's key point mapped by m (flag 0), returns &out, or null
  // without a key point. key given: &out (out = *key) when key is exactly this object's
  // own key point, else null.
  virtual QuilloraPoint* checkKeyPoint(const QuilloraPoint* key, const Matrix23* m, QuilloraPoint& out) = 0;

  int64_t id() const { return id_; }
  // The archive hands out ids; an object is never changed once it has one.
  void setId(int64_t id) { id_ = id; }
  // 0: not selected; n > 0: selected as a whole by owner n; -1: selected part by part.
  int32_t owner() const { return owner_; }
  uint8_t flags() const { return flags_; }
  void setFlags(uint8_t flags) { flags_ = flags; }
  const CArray<QuilloraWidthPoint>& erasePath() const { return erasePath_; }

  void addErasePoint(const QuilloraWidthPoint& p) { erasePath_.Add(p); }
  // Whether the page point lies under the erase path. A path still being built counts
  // as closed (its last point is a disc); the path itself is left as it is.
  bool isErasedAt(float x, float y) const;

 protected:
  QuilloraObject(uint8_t flags, int32_t owner) : flags_(flags), owner_(owner) {}
  // The base part of every clone: id 0; owner, flags and erase path copied.
  QuilloraObject(const QuilloraObject& other);
  QuilloraObject& operator=(const QuilloraObject&) = delete;

  int64_t id_ = 0;
  uint8_t flags_;
  int32_t owner_;
  CArray<QuilloraWidthPoint> erasePath_;  // page coordinates, oldest first
};

}  // namespace document
}  // namespace quillora
