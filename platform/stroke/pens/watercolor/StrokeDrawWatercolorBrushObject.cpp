// The watercolour brush's stored object: its record, its renderers for page drawing.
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
#include "platform/stroke/pens/watercolor/StrokeDrawWatercolorBrush.h"

namespace quillora {
namespace stroke {
namespace {

using Point = StrokeDrawWatercolorBrush::Point;

// x, y and width.
constexpr int32_t kPointBytes = 12;
// Head, id, owner, flags, 0, mark, colour, E, N and the closing byte.
constexpr int32_t kFixedSize = 28;
constexpr int32_t kErasePathAt = 19;
// Byte 14, written and never read.
constexpr uint8_t kMark = 0x84;

}  // namespace

int64_t StrokeDrawWatercolorBrush::MyObject::recordSize(int64_t eraseCount, int64_t pointCount) {
  return kFixedSize + document::flagGroupsSize(eraseCount, document::kErasePointBytes) +
         document::flagGroupsSize(pointCount, kPointBytes);
}

StrokeDrawWatercolorBrush::MyObject::MyObject(const Bytes& data)
    : PenObject(0, 0), colour_(0) {
  BytesReader reader(data);
  id_ = readCheckedHeadAndId(reader, recordkind::kWatercolorBrush, kWatercolorBrushTexts);
  reader.skip(4);  // the owner when written: an object is read unselected
  flags_ = reader.readUInt8();
  reader.skip(2);  // 0 and the mark
  colour_ = reader.readUInt32();
  document::readErasePath(reader, erasePath_);
  const int32_t count = reader.readInt32();
  CArray<Point> points;
  if (reader.ok()) {
    document::readFlagGroups(reader, count, kPointBytes, points, [](BytesReader& r, Point& p) {
      p.x = r.readFloat();
      p.y = r.readFloat();
      p.width = r.readFloat();
    });
  }
  reader.skip(1);  // the closing byte
  reader.throwIfFailed(kTextRecordTruncated);
  for (const Point& p : points) addPoint(p);
}

Ptr<document::QuilloraObject> StrokeDrawWatercolorBrush::MyObject::fromBytes(uint16_t head, const Bytes& data) {
  if ((head & 0xFFF0) != headWord(recordkind::kWatercolorBrush)) return nullptr;
  try {
    return new MyObject(data);
  } catch (const RecordError& error) {
    logError(QX_HERE, kCategory, "record of %d bytes refused at %d: %s", data.size(), error.offset(), error.text());
    return nullptr;
  }
}

Bytes StrokeDrawWatercolorBrush::MyObject::toBin() const {
  const int64_t size = recordSize(erasePath_.GetSize(), points_.GetSize());
  if (size > 0x7FFFFFFF) {
    logError(QX_HERE, kCategory, "object %lld: %d points too many for a record", static_cast<long long>(id_),
             points_.GetSize());
    return Bytes();
  }
  Bytes record(static_cast<int32_t>(size));
  BytesWriter writer(record);
  putHeadAndId(writer, 0, recordkind::kWatercolorBrush, id_);
  writer.putInt32(8, owner_);
  writer.putInt8(12, flags_);
  writer.putInt8(13, 0);
  writer.putInt8(14, kMark);
  writer.putInt32(15, static_cast<int32_t>(colour_));
  document::putErasePath(writer, kErasePathAt, erasePath_);
  const int32_t at = writer.position();
  writer.putInt32(at, points_.GetSize());
  document::putFlagGroups(writer, at + 4, points_.GetData(), points_.GetSize(), kPointBytes,
                          [](BytesWriter& w, int32_t pos, const Point& p) {
                            w.putFloat(pos, p.x);
                            w.putFloat(pos + 4, p.y);
                            w.putFloat(pos + 8, p.width);
                          });
  writer.putInt8(writer.position(), 0);
  return document::checkedRecord(writer, std::move(record), "StrokeDrawWatercolorBrush", id_);
}

Ptr<DrawableStroke> StrokeDrawWatercolorBrush::MyObject::createRenderer(bitmap::BitmapCache* cache, bool grey, int width,
                                                                   int height, const Matrix23& pageToView) const {
  if (grey) return createDrawableGray(cache, width, height, pageToView);
  return createDrawable(cache, colour_, width, height, pageToView);
}

void StrokeDrawWatercolorBrush::MyObject::renderRun(DrawableStroke* renderer, int first, int count, IRect& clip) const {
  static_cast<Drawable*>(renderer)->renderPoints(points_, first, count, clip);
}

}  // namespace stroke
}  // namespace quillora
