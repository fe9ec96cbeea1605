// The record frame every pen's stored object shares, big-endian: head and id (8 bytes),
// owner (int32, written, read as 0: an object is read unselected), flags, 0, the pen's
// mark byte (written, never read) when it has one, the pen's style fields, the erase
// path, the points in flag groups, and for most pens a closing 0 byte. Nothing after the
// last point group is read, so a record without its closing byte reads, and is written
// back whole. A pen describes its record once (kind, mark, style size, point codec); the
// reader, the writer and the fuzz targets' checks all work from that description.
#pragma once

#include <cstdint>
#include <utility>

#include "classlib/CArray.h"
#include "platform/BinHead.h"
#include "platform/Bytes.h"
#include "platform/BytesReader.h"
#include "platform/BytesWriter.h"
#include "platform/Log.h"
#include "platform/RecordError.h"
#include "platform/RecordTexts.h"
#include "platform/document/CheckedRecord.h"
#include "platform/document/FlagGroups.h"
#include "platform/document/PointCodec.h"
#include "platform/document/QuilloraObject.h"
#include "platform/document/QuilloraPoint.h"

namespace quillora {
namespace stroke {

template <class Point>
struct PenRecord {
  static constexpr int32_t kStyleAt = 14;
  static constexpr int16_t kNoMark = -1;
  // How a point is stored: document::PointCodec of the pen's point.
  using Codec = document::PointCodec<Point>;
  static constexpr int32_t kPointBytes = Codec::kBytes;

  uint16_t kind;              // recordkind::k...
  const RecordTexts* texts;   // the refusals' texts
  const char* category;       // the pen tag of the traces
  const char* name;           // the class an unwritable record's trace names
  int16_t mark;               // byte 14, or kNoMark when the style starts there
  int32_t styleBytes;         // the pen's own fields after the mark
  bool closingByte;           // a 0 written after the points

  // Where the pen's style fields and the erase path start.
  constexpr int32_t styleAt() const { return kStyleAt + (mark == kNoMark ? 0 : 1); }
  constexpr int32_t eraseAt() const { return styleAt() + styleBytes; }

  // The record's length for E erase points and N points.
  int64_t size(int64_t eraseCount, int64_t pointCount) const {
    return eraseAt() + 8 + (closingByte ? 1 : 0) + document::flagGroupsSize(eraseCount, document::kErasePointBytes) +
           document::flagGroupsSize(pointCount, kPointBytes);
  }

  // Null unless (head & 0xFFF0) is this kind's head; otherwise make() (which reads the
  // record, throwing RecordError when it does not read whole), null and traced when it
  // throws.
  template <class Make>
  Ptr<document::QuilloraObject> readOrNull(uint16_t head, const Bytes& data, Make make) const {
    if ((head & 0xFFF0) != headWord(kind)) return nullptr;
    try {
      return make();
    } catch (const RecordError& error) {
      logError(QX_HERE, category, "record of %d bytes refused at %d: %s", data.size(), error.offset(), error.text());
      return nullptr;
    }
  }

  // Reads the frame into the fields given, readStyle(reader) the pen's own; the id read.
  // Throws RecordError (kind, version, a count that does not fit, a record too short).
  template <class ReadStyle>
  int64_t read(const Bytes& data, uint8_t& flags, CArray<document::QuilloraWidthPoint>& erasePath,
               CArray<Point>& points, ReadStyle readStyle) const {
    return readWith(data, flags, erasePath, readStyle, [&points](BytesReader& reader, int32_t count) {
      document::readFlagGroups(reader, count, kPointBytes, points,
                               [](const uint8_t* at, Point& p) { Codec::decode(at, p); });
    });
  }

  // read, with the points read by readPoints(reader, count) (count as the record gives
  // it, unchecked), which fails the reader as readFlagGroups does.
  template <class ReadStyle, class ReadPoints>
  int64_t readWith(const Bytes& data, uint8_t& flags, CArray<document::QuilloraWidthPoint>& erasePath,
                   ReadStyle readStyle, ReadPoints readPoints) const {
    BytesReader reader(data);
    const int64_t id = readCheckedHeadAndId(reader, kind, *texts);
    reader.skip(4);
    flags = reader.readUInt8();
    reader.skip(styleAt() - 13);
    readStyle(reader);
    document::readErasePath(reader, erasePath);
    const int32_t count = reader.readInt32();
    if (reader.ok()) readPoints(reader, count);
    reader.throwIfFailed(kTextRecordTruncated);
    return id;
  }

  // The record of these fields, putStyle(writer, styleAt()) writing the pen's own. Empty,
  // traced, when it would not fit in 2^31 bytes.
  template <class PutStyle>
  Bytes write(int64_t id, int32_t owner, uint8_t flags, const CArray<document::QuilloraWidthPoint>& erasePath,
              const CArray<Point>& points, PutStyle putStyle) const {
    const int64_t total = size(erasePath.GetSize(), points.GetSize());
    if (total > 0x7FFFFFFF) {
      logError(QX_HERE, category, "object %lld: %d points too many for a record", static_cast<long long>(id),
               points.GetSize());
      return Bytes();
    }
    Bytes record(static_cast<int32_t>(total));
    BytesWriter writer(record);
    putHeadAndId(writer, 0, kind, id);
    writer.putInt32(8, owner);
    writer.putInt8(12, flags);
    writer.putInt8(13, 0);
    if (mark != kNoMark) writer.putInt8(kStyleAt, static_cast<uint8_t>(mark));
    putStyle(writer, styleAt());
    document::putErasePath(writer, eraseAt(), erasePath);
    const int32_t at = writer.position();
    writer.putInt32(at, points.GetSize());
    document::putFlagGroups(writer, at + 4, points.GetData(), points.GetSize(), kPointBytes,
                            [](uint8_t* to, const Point& p) { Codec::encode(to, p); });
    if (closingByte) writer.putInt8(writer.position(), 0);
    return document::checkedRecord(writer, std::move(record), name, id);
  }
};

}  // namespace stroke
}  // namespace quillora
