/*
 * Keeps an object record whole and draws it by parsing the kept bytes. Reading takes just the id
 * and the resource ids from the record and collects what the pool has for them; resources that
 * arrive later replace their pending placeholders. Each draw builds a temporary pen, stroke or
 * bitmap object and hands the drawing to it. A bitmap object looks up its pictures in the slots
 * held here, through OwnResources, and not in the pool used for reading.
 */
#include "platform/document/QuilloraUnknownObject.h"

#include <utility>

#include "platform/BinHead.h"
#include "platform/BytesReader.h"
#include "platform/Log.h"
#include "platform/RecordError.h"
#include "platform/RecordTexts.h"
#include "platform/document/PenRecordReaders.h"
#include "platform/document/QuilloraBitmapObject.h"

namespace quillora {
namespace document {

namespace {

// The pool of a bitmap object read from an unknown object's record: no objects, and
// pictures made afresh from the resources the unknown object holds.
class OwnResources : public QuilloraObject::IResourcePool {
 public:
  explicit OwnResources(QuilloraObject& owner) : owner_(owner) {}

  Ptr<QuilloraObject> ResourcePool_GetObject(int64_t) override { return nullptr; }
  Ptr<QuilloraResource> ResourcePool_GetResource(int64_t id) override {
    Ptr<QuilloraResource> own = owner_.getResource(id, 0);
    if (!own) return nullptr;
    // A loaded picture is what its record would read back as.
    if (own->state() == QuilloraResource::kLoaded) return own;
    // A pending placeholder writes the null record, so the bitmap object receives a null resource
    // with the same id, and the factory traces it.
    return CreateQuilloraResource(own->toBin());
  }

 private:
  QuilloraObject& owner_;  // not owned
};

}  // namespace

QuilloraUnknownObject::QuilloraUnknownObject(Bytes raw) : QuilloraObject(0, 0), raw_(std::move(raw)) {}

Ptr<QuilloraUnknownObject> QuilloraUnknownObject::read(const uint8_t* data, int32_t length, IResourcePool* pool) {
  BytesReader reader(data, length);
  reader.skip(2);
  const int64_t id = reader.readUInt48();
  // The count is the byte at offset 13 and the ids follow from 14, 8 bytes each: with two
  // resources the list ends at byte 30.
  reader.skip(5);
  const int count = reader.readUInt8();
  CArray<int64_t> ids;
  if (reader.checkCount(count, 8)) {
    for (int i = 0; i < count; ++i) ids.Add(reader.readInt64());
  }
  reader.throwIfFailed(kTextUnknownObjectBroken);

  Ptr<QuilloraUnknownObject> object = new QuilloraUnknownObject(Bytes(data, length));
  object->id_ = id;
  if (!pool) return object;
  for (const int64_t resourceId : ids) {
    // An id the pool has nothing for gets no slot, so positions in resources_ can differ from
    // positions in the record's list.
    if (Ptr<QuilloraResource> resource = pool->ResourcePool_GetResource(resourceId)) {
      object->resources_.Add(std::move(resource));
    }
  }
  return object;
}

Ptr<QuilloraUnknownObject> QuilloraUnknownObject::fromBytes(const uint8_t* data, int32_t length,
                                                            IResourcePool* pool) {
  try {
    return read(data, length, pool);
  } catch (const RecordError& error) {
    logError(QX_HERE, "QX", "object record of %d bytes refused: %s", length, error.text());
    return nullptr;
  }
}

Ptr<QuilloraUnknownObject> QuilloraUnknownObject::duplicate() const {
  Ptr<QuilloraUnknownObject> copy = new QuilloraUnknownObject(raw_);
  copy->id_ = id_;
  copy->resources_ = resources_;
  copy->lastBounds_ = lastBounds_;
  return copy;
}

uint16_t QuilloraUnknownObject::head() const { return readBinHead(raw_.data()).word(); }

void QuilloraUnknownObject::setResource(Ptr<QuilloraResource> resource) {
  if (!resource) return;
  for (Ptr<QuilloraResource>& slot : resources_) {
    // Goes through all slots because the record may list an id twice. A slot that is no longer
    // pending is left alone.
    if (slot->state() == QuilloraResource::kPending && slot->id() == resource->id()) slot = resource;
  }
}

// A negative id means the slot at position index. A positive id means the first slot with that id,
// and index is ignored. Id 0 means the pending slot number index, counted from 0: with slots
// loaded, pending, pending, the call (0, 1) returns the third.
Ptr<QuilloraResource> QuilloraUnknownObject::getResource(int64_t id, int index) {
  if (id < 0) return index >= 0 && index < resources_.GetSize() ? resources_[index] : nullptr;
  int pending = 0;
  for (const Ptr<QuilloraResource>& slot : resources_) {
    if (id > 0 && slot->id() == id) return slot;
    if (id == 0 && slot->state() == QuilloraResource::kPending && pending++ == index) return slot;
  }
  return nullptr;
}

// The readers are tried in turn and the first to return an object wins; null means none could read
// the record. The result is not stored, so each call parses again.
Ptr<QuilloraObject> QuilloraUnknownObject::parse() {
  const uint16_t word = head();
  if (Ptr<QuilloraObject> pen = PenRecordReaders::read(word, raw_)) return pen;
  if (Ptr<QuilloraObject> stroke = PenRecordReaders::readUnknownStroke(word, raw_)) return stroke;
  OwnResources pool(*this);
  return QuilloraBitmapObject::fromBytes(word, raw_, &pool);
}

int QuilloraUnknownObject::Draw(bitmap::wSingleBufferBitmap* target, int mode, const Matrix23& pageToView,
                                IRect& area, bitmap::BitmapCache* cache) {
  Ptr<QuilloraObject> parsed = parse();
  if (!parsed) {
    // Kept, but nothing here can show it: stopping the page would hide all above it.
    area = IRect::empty();
    return 1;
  }
  // Taken from the parsed object for the mode being drawn. When parsing fails, lastBounds_ keeps
  // its earlier value.
  lastBounds_ = RectF::empty();
  parsed->getBounds(mode, lastBounds_);
  return parsed->Draw(target, mode, pageToView, area, cache);
}

}  // namespace document
}  // namespace quillora
