// The normal pen's stored object: its record, its renderers for page drawing.
#include <utility>

#include "platform/BinHead.h"
#include "platform/BytesReader.h"
#include "platform/BytesWriter.h"
#include "platform/Log.h"
#include "platform/RecordError.h"
#include "platform/RecordKind.h"
#include "platform/RecordTexts.h"
#include "platform/document/CheckedRecord.h"
#include "platform/document/FlagGroups.h"
#include "platform/stroke/pens/normal/StrokeDrawNormal.h"

namespace quillora {
namespace stroke {
namespace {

constexpr int32_t kPointBytes = 8;
// Head, id, owner, flags, 0, width, colour, E and N.
constexpr int32_t kFixedSize = 30;

}  // namespace

int64_t StrokeDrawNormal::MyObject::recordSize(int64_t eraseCount, int64_t pointCount) {
  return kFixedSize + document::flagGroupsSize(eraseCount, document::kErasePointBytes) +
         document::flagGroupsSize(pointCount, kPointBytes);
}

StrokeDrawNormal::MyObject::MyObject(const Bytes& data) : PenObject(0, 0), colour_(0), width_(0.0f) {
  BytesReader reader(data);
  id_ = readCheckedHeadAndId(reader, recordkind::kNormalPen, kNormalPenTexts);
  reader.skip(4);  // the owner when written: an object is read unselected
  flags_ = reader.readUInt8();
  reader.skip(1);
  width_ = reader.readFloat();
  colour_ = reader.readUInt32();
  document::readErasePath(reader, erasePath_);
  const int32_t count = reader.readInt32();
  CArray<document::QuilloraPoint> points;
  if (reader.ok()) {
    document::readFlagGroups(reader, count, kPointBytes, points, [](BytesReader& r, document::QuilloraPoint& p) {
      p.x = r.readFloat();
      p.y = r.readFloat();
    });
  }
  reader.throwIfFailed(kTextRecordTruncated);
  for (const document::QuilloraPoint& p : points) addPoint(p);
}

Ptr<document::QuilloraObject> StrokeDrawNormal::MyObject::fromBytes(uint16_t head, const Bytes& data) {
  if ((head & 0xFFF0) != headWord(recordkind::kNormalPen)) return nullptr;
  try {
    return new MyObject(data);
  } catch (const RecordError& error) {
    logError(QX_HERE, kCategory, "record of %d bytes refused at %d: %s", data.size(), error.offset(), error.text());
    return nullptr;
  }
}

Bytes StrokeDrawNormal::MyObject::toBin() const {
  const int64_t size = recordSize(erasePath_.GetSize(), points_.GetSize());
  if (size > 0x7FFFFFFF) {
    logError(QX_HERE, kCategory, "object %lld: %d points too many for a record", static_cast<long long>(id_),
             points_.GetSize());
    return Bytes();
  }
  Bytes record(static_cast<int32_t>(size));
  BytesWriter writer(record);
  putHeadAndId(writer, 0, recordkind::kNormalPen, id_);
  writer.putInt32(8, owner_);
  writer.putInt8(12, flags_);
  writer.putInt8(13, 0);
  writer.putFloat(14, width_);
  writer.putInt32(18, static_cast<int32_t>(colour_));
  document::putErasePath(writer, 22, erasePath_);
  const int32_t at = writer.position();
  writer.putInt32(at, points_.GetSize());
  document::putFlagGroups(writer, at + 4, points_.GetData(), points_.GetSize(), kPointBytes,
                          [](BytesWriter& w, int32_t pos, const document::QuilloraPoint& p) {
                            w.putFloat(pos, p.x);
                            w.putFloat(pos + 4, p.y);
                          });
  return document::checkedRecord(writer, std::move(record), "StrokeDrawNormal", id_);
}

Ptr<DrawableStroke> StrokeDrawNormal::MyObject::createRenderer(bitmap::BitmapCache* cache, bool grey, int width,
                                                               int height, const Matrix23& pageToView) const {
  if (grey) return createDrawableGray(cache, width_, width, height, pageToView);
  return createDrawable(cache, width_, colour_, width, height, pageToView);
}

void StrokeDrawNormal::MyObject::renderRun(DrawableStroke* renderer, int first, int count, IRect& clip) const {
  StrokeDrawNormal::renderPoints(first, count, static_cast<Drawable*>(renderer), points_, clip);
}

}  // namespace stroke
}  // namespace quillora
