/*
 * Holds a page's object list, converts it to and from a record, draws it and carries out the
 * selection edits. Reading checks the whole record before it looks up an object, and writing
 * stores only object ids. Selecting and releasing act on the objects in place. Edits of shape or
 * flags clone the object, let transform split off a selected part, and put the clone in the slot.
 * Cutting, copying out and restacking go through takeSelection. Loops that insert or remove while
 * they walk choose their direction and insertion index so that no object is missed.
 */
#include "platform/document/QuilloraPage.h"

#include <cmath>
#include <utility>
#include <vector>

#include "platform/BinHead.h"
#include "platform/ByteOrder.h"
#include "platform/Log.h"
#include "platform/RecordError.h"
#include "platform/RecordKind.h"
#include "platform/RecordTexts.h"
#include "platform/bitmap/DrawBitmapCache.h"
#include "platform/document/CheckedRecord.h"

namespace quillora {
namespace document {

namespace {

// Largest object count whose record size fits a Bytes.
constexpr int kMaxObjects = (0x7FFFFFFF - QuilloraPage::kRecordFixedSize) / 8;

// Page units per view unit of a mapping; a mirrored view has a negative determinant and
// the same scale.
float scaleOf(const Matrix23& m) { return std::sqrt(std::fabs(m.determinant())); }

}  // namespace

QuilloraPage::QuilloraPage(int64_t id, float width, float height) : id_(id), width_(width), height_(height) {}

// The base is default constructed, not copied from other. Copying objects_ copies the references,
// so both pages point at the same objects while each can reorder its own list.
QuilloraPage::QuilloraPage(const QuilloraPage& other)
    : QuilloraObjects(),
      id_(0),
      pageFlag_(other.pageFlag_),
      width_(other.width_),
      height_(other.height_),
      objects_(other.objects_) {}

Ptr<QuilloraPage> QuilloraPage::read(const uint8_t* data, int32_t length, QuilloraObject::IResourcePool* pool) {
  BytesReader reader(data, length);
  const PageIdField field = PageIdField::fromBinId(readCheckedHeadAndId(reader, recordkind::kPage, kPageTexts));
  const float width = reader.readFloat();
  const float height = reader.readFloat();
  const int32_t count = reader.readInt32();
  std::vector<int64_t> ids;
  // The count is checked before it is multiplied or used as a size: 0x80000000 reads as negative,
  // and 3 with only two ids behind it asks for 24 bytes where 16 are left.
  if (reader.checkCount(count, 8)) {
    const uint8_t* at = reader.readSpan(count * 8);
    ids.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) ids[static_cast<size_t>(i)] = getInt64BE(at, 8 * i);
  }
  // Must stay ahead of the pool loop: a truncated record then throws before an object is resolved
  // or a page is built.
  reader.throwIfFailed(kTextRecordTruncated);

  Ptr<QuilloraPage> page = new QuilloraPage(field.id, width, height);
  page->pageFlag_ = field.flag ? 1 : 0;
  if (!pool) return page;
  for (const int64_t id : ids) {
    Ptr<QuilloraObject> object = pool->ResourcePool_GetObject(id);
    if (object) {
      page->objects_.Add(std::move(object));
    } else {
      logError(QX_HERE, "QX", "A object (%lld) was Leaked in New Page !!!", static_cast<long long>(id));
    }
  }
  return page;
}

Ptr<QuilloraPage> QuilloraPage::fromBytes(const uint8_t* data, int32_t length, QuilloraObject::IResourcePool* pool) {
  return readOrNull([&] { return read(data, length, pool); });
}

Ptr<QuilloraPage> QuilloraPage::clone() const { return new QuilloraPage(*this); }

// Two objects give 20 + 2 * 8 = 36 bytes. The size test comes first because 8 * n would overflow
// an int for a longer list.
Bytes QuilloraPage::toBin() const {
  const int n = objects_.GetSize();
  if (n > kMaxObjects) {
    logError(QX_HERE, "QX", "Page %lld: %d objects too many for a record", static_cast<long long>(id_), n);
    return Bytes();
  }
  Bytes record(kRecordFixedSize + 8 * n);
  BytesWriter writer(record);
  putHeadAndId(writer, 0, recordkind::kPage, PageIdField{id_, pageFlag_ != 0}.binId());
  writer.putFloat(8, width_);
  writer.putFloat(12, height_);
  writer.putInt32(16, n);
  uint8_t* at = writer.span(kRecordFixedSize, 8 * n);
  if (at) {
    const Ptr<QuilloraObject>* objects = objects_.GetData();
    for (int i = 0; i < n; ++i) putInt64BE(at, 8 * i, objects[i]->id());
  }
  return checkedRecord(writer, std::move(record), "Page", id_);
}

Ptr<QuilloraObject> QuilloraPage::get(int index) {
  if (index < 0 || index >= count()) return nullptr;
  return objects_[index];
}

void QuilloraPage::insert(int index, Ptr<QuilloraObject> object) {
  if (!object || index < 0 || index > count()) return;
  objects_.InsertAt(index, std::move(object));
}

void QuilloraPage::setObject(int index, Ptr<QuilloraObject> object) {
  if (!object || index < 0 || index >= count()) return;
  objects_[index] = std::move(object);
}

Ptr<QuilloraObject> QuilloraPage::removeObject(int index) {
  if (index < 0 || index >= count()) return nullptr;
  // The move leaves a null in the slot, so RemoveAt has to follow at once to keep the list free of
  // nulls.
  Ptr<QuilloraObject> object = std::move(objects_[index]);
  objects_.RemoveAt(index);
  return object;
}

// Each object gets its own copy r of the clip and may narrow it to what it drew. An object the
// mask skips leaves r as the full clip, which then goes into the union. A start at or past count
// draws nothing and makes area empty.
int QuilloraPage::Draw(bitmap::wSingleBufferBitmap* target, int owner, uint8_t mask, int start,
                       const Matrix23& pageToView, IRect& area, bitmap::BitmapCache* cache) {
  bitmap::DrawBitmapCache localCache;
  if (!cache) cache = &localCache;
  IRect drawn;
  if (start < 0) start = 0;
  for (int i = start; i < count(); ++i) {
    // Held here: an object's drawing must not outlive its removal from the list.
    Ptr<QuilloraObject> object = objects_[i];
    const uint8_t flags = object->flags();
    IRect r = area;
    if (mask == kDrawAll) {
      // Mode -1 replaces owner 0 for these objects only; a call for a real owner passes that owner
      // on unchanged.
      const int mode = owner == 0 && (flags & QuilloraObject::kFlagSelectAllSkips) ? -1 : owner;
      // Returns before area is assigned, so the caller can repeat the call with the same clip,
      // starting at this index.
      if (object->Draw(target, mode, pageToView, r, cache) == 0) return i;
    } else if ((flags & mask) != 0) {
      if (object->Draw(target, owner, pageToView, r, cache) == 0) return i;
    }
    drawn.unite(r);
  }
  area = drawn;
  return count();
}

bool QuilloraPage::hasSelection(int owner) {
  for (int i = count() - 1; i >= 0; --i) {
    if (objects_[i]->isSelectedBy(owner)) return true;
  }
  return false;
}

// Two points are in play: p, the tap mapped back to where the selection lies on the page, and the
// raw (x, y), which tests the unselected parts. Both exact passes run only for a positive owner;
// other owners go straight to the radius test.
bool QuilloraPage::hitSelection(int owner, float x, float y, float radius, const Matrix23& pointMapping,
                                const Matrix23& radiusMapping) {
  Matrix23 back;
  const PointF p = pointMapping.invert(back).map(x, y);
  if (owner > 0) {
    for (int i = 0; i < count(); ++i) {
      if (objects_[i]->isSelectedAt(p.x, p.y, 0.0f, owner)) return true;
    }
    // A part no one selected, of an object selected part by part, lies under the tap.
    for (int i = 0; i < count(); ++i) {
      if (objects_[i]->isSelectedAt(x, y, 0.0f, 0)) return false;
    }
  }
  // A radius of 8 under a mapping of scale 2 becomes 4 page units.
  const float r = radius / scaleOf(radiusMapping);
  for (int i = 0; i < count(); ++i) {
    if (objects_[i]->isSelectedAt(p.x, p.y, r, owner)) return true;
  }
  return false;
}

bool QuilloraPage::deselectAll(int owner) {
  bool changed = false;
  // The compound assignment evaluates deselect for each object, even after changed is true; a
  // short-circuit || would stop releasing after the first change.
  for (int i = 0; i < count(); ++i) changed |= objects_[i]->deselect(owner) != 0;
  return changed;
}

bool QuilloraPage::selectAll(int owner) {
  bool changed = false;
  for (int i = 0; i < count(); ++i) {
    QuilloraObject* object = objects_[i].get();
    if (object->flags() & QuilloraObject::kFlagSelectAllSkips) {
      if (object->isSelectedBy(owner)) changed |= object->deselect(owner) != 0;
    } else {
      // Null arrays with a count of 0 stand for the whole object, not for an empty polygon.
      changed |= object->selectInPolygon(nullptr, nullptr, 0, owner) != 0;
    }
  }
  return changed;
}

// Four passes, and the first hit ends the call: exact release, exact select, near release, near
// select. Releasing looks at p, the tap mapped back through pointMapping, while selecting looks at
// the raw (x, y); selectMapping supplies only a scale.
Ptr<QuilloraObject> QuilloraPage::toggleSelectionAt(float x, float y, float radius, int owner, bool includeLocked,
                                                    const Matrix23& selectMapping, const Matrix23& pointMapping) {
  Matrix23 back;
  const PointF p = pointMapping.invert(back).map(x, y);
  // Applies to the selecting passes only, so an object that is already selected can be released by
  // a tap whatever its flags.
  const auto selectable = [&](const QuilloraObject& object) {
    if (object.flags() & QuilloraObject::kFlagTapSkips) return false;
    return includeLocked || !(object.flags() & QuilloraObject::kFlagSelectAllSkips);
  };
  for (int i = 0; i < count(); ++i) {
    if (objects_[i]->deselectAt(p.x, p.y, 0.0f, owner)) return objects_[i];
  }
  for (int i = count() - 1; i >= 0; --i) {
    if (selectable(*objects_[i]) && objects_[i]->selectAt(x, y, 0.0f, owner)) return objects_[i];
  }
  // The two radii can differ for the same tap: 8 with a pointMapping of scale 1 and a
  // selectMapping of scale 2 gives r1 = 8 for releasing and r2 = 4 for selecting.
  const float r1 = radius / scaleOf(pointMapping);
  for (int i = 0; i < count(); ++i) {
    if (objects_[i]->deselectAt(p.x, p.y, r1, owner)) return objects_[i];
  }
  const float r2 = radius / scaleOf(selectMapping);
  for (int i = count() - 1; i >= 0; --i) {
    if (selectable(*objects_[i]) && objects_[i]->selectAt(x, y, r2, owner)) return objects_[i];
  }
  return nullptr;
}

bool QuilloraPage::selectInPolygon(const CArray<QuilloraPoint>& polygon, int owner) {
  const int n = polygon.GetSize();
  if (n < 3) return false;
  // The objects take the coordinates as two separate arrays, so the points are split once here and
  // reused for each object.
  std::vector<float> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    xs[static_cast<size_t>(i)] = polygon[i].x;
    ys[static_cast<size_t>(i)] = polygon[i].y;
  }
  bool changed = false;
  for (int i = 0; i < count(); ++i) {
    QuilloraObject* object = objects_[i].get();
    if (object->flags() & QuilloraObject::kFlagSelectAllSkips) continue;
    changed |= object->selectInPolygon(xs.data(), ys.data(), n, owner) != 0;
  }
  return changed;
}

int QuilloraPage::getSelectionLockState(int owner) {
  int state = 0;
  for (int i = 0; i < count(); ++i) {
    QuilloraObject* object = objects_[i].get();
    if (!object->isSelectedBy(owner)) continue;
    // The values combine by OR, so a selection with both locked and unlocked objects gives 3.
    state |= (object->flags() & QuilloraObject::kFlagEraserSkips) ? 1 : 2;
  }
  return state;
}

// Compares owner() itself, so an object selected part by part, whose owner is negative, is not
// found as owner's top-most one but does count as owned when it lies below it.
bool QuilloraPage::isOnlySelection(int owner) {
  int top = count() - 1;
  while (top >= 0 && objects_[top]->owner() != owner) --top;
  if (top < 0) return false;
  for (int i = top - 1; i >= 0; --i) {
    if (objects_[i]->owner() != 0) return false;
  }
  return true;
}

// Walks down so that inserting a split-off part at i + 1 moves only objects already handled.
void QuilloraPage::transformSelection(int owner, const Matrix23& m) {
  for (int i = count() - 1; i >= 0; --i) {
    if (!objects_[i]->isSelectedBy(owner)) continue;
    Ptr<QuilloraObject> copy = objects_[i]->clone();
    if (!copy) continue;  // a kind that is never copied stays where it is
    Ptr<QuilloraObject> extra = copy->transform(owner, &m);
    objects_[i] = std::move(copy);
    if (extra) objects_.InsertAt(i + 1, std::move(extra));
  }
}

void QuilloraPage::setSelectionFlags(int owner, uint8_t mask, bool clear) {
  const Matrix23 identity;
  for (int i = count() - 1; i >= 0; --i) {
    const int32_t objectOwner = objects_[i]->owner();
    // Skips unowned objects and those of another owner; a negative owner, meaning selected part by
    // part, passes.
    if (objectOwner == 0 || (objectOwner > 0 && objectOwner != owner)) continue;
    Ptr<QuilloraObject> copy = objects_[i]->clone();
    if (!copy) continue;
    // The identity moves nothing; the call is made for its other effect, separating the selected
    // part so that the flags land on it and not on the rest.
    Ptr<QuilloraObject> extra = copy->transform(owner, &identity);
    QuilloraObject* changed = extra ? extra.get() : copy.get();
    // The operators work on int, hence the casts back. Clearing 0x02 in flags 0x03 leaves 0x01.
    changed->setFlags(clear ? static_cast<uint8_t>(changed->flags() & ~mask)
                            : static_cast<uint8_t>(changed->flags() | mask));
    objects_[i] = std::move(copy);
    if (extra) objects_.InsertAt(i + 1, std::move(extra));
  }
}

// index must be in range; it is not checked here. Without keep, taking a whole object shortens the
// list by one, while taking a part leaves the length as it was, which callers must allow for in
// their indexes.
Ptr<QuilloraObject> QuilloraPage::takeSelection(int index, int owner, bool keep) {
  if (!objects_[index]->isSelectedBy(owner)) return nullptr;
  Ptr<QuilloraObject> copy = objects_[index]->clone();
  if (!copy) return nullptr;  // a kind that is never copied stays where it is
  Ptr<QuilloraObject> part = copy->transform(owner, nullptr);
  if (part) {
    // Only a part was selected: the rest stays.
    if (!keep) objects_[index] = std::move(copy);
    return part;
  }
  if (!keep) objects_.RemoveAt(index);
  return copy;
}

void QuilloraPage::extractSelection(int owner, QuilloraObjects* into, bool keep) {
  // Fixed before the walk. Going from the top down and inserting each piece at this same index
  // pushes the earlier ones up, which restores the original order.
  const int at = into ? into->count() : 0;
  for (int i = count() - 1; i >= 0; --i) {
    Ptr<QuilloraObject> taken = takeSelection(i, owner, keep);
    if (taken && into) into->insert(at, std::move(taken));
  }
}

void QuilloraPage::bringSelection(int owner, bool toBack) {
  // Walked from the side the selection goes to, so that it keeps its order: the objects
  // placed so far are the bottom-most or the top-most `placed` ones.
  int placed = 0;
  if (toBack) {
    for (int i = 0; i < count(); ++i) {
      Ptr<QuilloraObject> taken = takeSelection(i, owner, false);
      // If only a part was taken, this insertion pushes the rest to i + 1, where the next step
      // meets it again and finds nothing of owner's left in it.
      if (taken) objects_.InsertAt(placed++, std::move(taken));
    }
    return;
  }
  for (int i = count() - 1; i >= 0; --i) {
    Ptr<QuilloraObject> taken = takeSelection(i, owner, false);
    if (!taken) continue;
    // count() is read after the removal. For p and q selected in p q r, q goes to index 2 - 0 and
    // gives p r q, then p goes to 2 - 1 and gives r p q.
    objects_.InsertAt(count() - placed, std::move(taken));
    ++placed;
  }
}

// The collision test finishes before the list is touched, so a refusal leaves the page as it was.
// Without a key point the paste goes ahead untested.
bool QuilloraPage::insertObjects(QuilloraObjects* source, int owner, const Matrix23* m) {
  if (!source || source->count() == 0) return true;
  Ptr<QuilloraObject> first = source->get(0);
  QuilloraPoint landing;
  const QuilloraPoint* key = first ? first->checkKeyPoint(nullptr, m, landing) : nullptr;
  if (!key) {
    logError(QX_HERE, "QX", "Insert checkKeyPoint NULL !!!");
  } else {
    const Matrix23 identity;
    for (int i = count() - 1; i >= 0; --i) {
      QuilloraPoint out;
      if (objects_[i]->checkKeyPoint(key, &identity, out)) return false;
    }
  }
  const int at = count();
  for (int j = source->count() - 1; j >= 0; --j) {
    Ptr<QuilloraObject> object = source->get(j);
    Ptr<QuilloraObject> copy = object ? object->clone() : nullptr;
    if (!copy) continue;
    // The order counts: selections carried over from source are dropped first, then the whole copy
    // is selected for owner, because transform acts on owner's selection.
    copy->deselect(-1);
    copy->selectInPolygon(nullptr, nullptr, 0, owner);
    copy->transform(owner, m);
    // The same index each time, with source walked backwards, keeps source's order above the old
    // objects.
    objects_.InsertAt(at, std::move(copy));
  }
  return true;
}

}  // namespace document
}  // namespace quillora
