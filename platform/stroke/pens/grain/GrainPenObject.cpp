#include "platform/stroke/pens/grain/GrainPenObject.h"

#include <cstring>
#include <utility>

#include "platform/BinHead.h"
#include "platform/BytesReader.h"
#include "platform/BytesWriter.h"
#include "platform/Log.h"
#include "platform/RecordError.h"
#include "platform/document/CheckedRecord.h"
#include "platform/document/FlagGroups.h"

namespace quillora {
namespace stroke {
namespace {

constexpr int32_t kPointBytes = 12;
// Head, id, owner, flags, 0, 0xC4, colour, E, N and the closing byte.
constexpr int32_t kFixedSize = 28;
constexpr uint8_t kByte14 = 0xC4;

uint32_t bitsOf(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

float floatOf(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

}  // namespace

int64_t GrainPenObject::recordSize(int64_t eraseCount, int64_t pointCount) {
  return kFixedSize + document::flagGroupsSize(eraseCount, document::kErasePointBytes) +
         document::flagGroupsSize(pointCount, kPointBytes);
}

bool GrainPenObject::read(const Bytes& data) {
  try {
    BytesReader reader(data);
    id_ = readCheckedHeadAndId(reader, kind_->recordKind, *kind_->texts);
    reader.skip(4);  // the owner when written: an object is read unselected
    flags_ = reader.readUInt8();
    reader.skip(2);
    colour_ = reader.readUInt32();
    document::readErasePath(reader, erasePath_);
    const int32_t count = reader.readInt32();
    CArray<Point> points;
    if (reader.ok()) {
      document::readFlagGroups(reader, count, kPointBytes, points, [](BytesReader& r, Point& p) {
        p.x = r.readFloat();
        p.y = r.readFloat();
        const uint32_t high = r.readUInt8();
        const uint32_t middle = r.readUInt8();
        const uint32_t low = r.readUInt8();
        p.width = floatOf(high << 24 | middle << 16 | low << 8);
        p.opacity = r.readUInt8();
      });
    }
    reader.throwIfFailed(kTextRecordTruncated);
    for (const Point& p : points) addPoint(p);
    return true;
  } catch (const RecordError& error) {
    logError(QX_HERE, kind_->category, "record of %d bytes refused at %d: %s", data.size(), error.offset(),
             error.text());
    return false;
  }
}

Bytes GrainPenObject::toBin() const {
  const int64_t size = recordSize(erasePath_.GetSize(), points_.GetSize());
  if (size > 0x7FFFFFFF) {
    logError(QX_HERE, kind_->category, "object %lld: %d points too many for a record", static_cast<long long>(id_),
             points_.GetSize());
    return Bytes();
  }
  Bytes record(static_cast<int32_t>(size));
  BytesWriter writer(record);
  putHeadAndId(writer, 0, kind_->recordKind, id_);
  writer.putInt32(8, owner_);
  writer.putInt8(12, flags_);
  writer.putInt8(13, 0);
  writer.putInt8(14, kByte14);
  writer.putInt32(15, static_cast<int32_t>(colour_));
  document::putErasePath(writer, 19, erasePath_);
  const int32_t at = writer.position();
  writer.putInt32(at, points_.GetSize());
  document::putFlagGroups(writer, at + 4, points_.GetData(), points_.GetSize(), kPointBytes,
                          [](BytesWriter& w, int32_t pos, const Point& p) {
                            w.putFloat(pos, p.x);
                            w.putFloat(pos + 4, p.y);
                            const uint32_t width = bitsOf(p.width);
                            w.putInt8(pos + 8, static_cast<uint8_t>(width >> 24));
                            w.putInt8(pos + 9, static_cast<uint8_t>(width >> 16));
                            w.putInt8(pos + 10, static_cast<uint8_t>(width >> 8));
                            w.putInt8(pos + 11, p.opacity);
                          });
  writer.putInt8(writer.position(), 0);
  return document::checkedRecord(writer, std::move(record), kind_->name, id_);
}

}  // namespace stroke
}  // namespace quillora
