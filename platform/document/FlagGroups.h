// Point lists in records: groups of at most 8 points, each group one flag byte (bit 7
// for the group's first point down to bit 0 for the eighth, set when the point's flag is
// non-zero) followed by the points' other fields. The erase path of every object is such
// a list of width points behind a signed 32-bit count.
#pragma once

#include <cstdint>

#include "classlib/CArray.h"
#include "platform/BytesReader.h"
#include "platform/BytesWriter.h"
#include "platform/document/QuilloraPoint.h"

namespace quillora {
namespace document {

// Bytes of count points of pointBytes bytes each (flags aside): ceil(count / 8) +
// count * pointBytes.
constexpr int64_t flagGroupsSize(int64_t count, int32_t pointBytes) {
  return (count + 7) / 8 + count * pointBytes;
}

// Writes the points from pos on; putFields(writer, position, point) writes one point's
// pointBytes bytes. Leaves the writer's position behind the list (a failed put fails
// the writer).
template <class Point, class PutFields>
void putFlagGroups(BytesWriter& writer, int32_t pos, const Point* points, int32_t count, int32_t pointBytes,
                   PutFields putFields) {
  for (int32_t first = 0; first < count; first += 8) {
    const int32_t inGroup = count - first < 8 ? count - first : 8;
    uint8_t flags = 0;
    for (int32_t i = 0; i < inGroup; ++i) {
      if (points[first + i].flag != 0) flags |= static_cast<uint8_t>(0x80 >> i);
    }
    writer.putInt8(pos, flags);
    pos += 1;
    for (int32_t i = 0; i < inGroup; ++i) {
      putFields(writer, pos, points[first + i]);
      pos += pointBytes;
    }
  }
}

// Appends count points read from the reader to out; getFields(reader, point) reads one
// point's pointBytes bytes. A count that is negative or larger than the bytes left can
// hold fails the reader before anything is allocated, and so does a list that runs past
// the end; out then keeps what was read.
template <class Point, class GetFields>
bool readFlagGroups(BytesReader& reader, int32_t count, int32_t pointBytes, CArray<Point>& out,
                    GetFields getFields) {
  if (!reader.checkCount(count, pointBytes)) return false;
  for (int32_t first = 0; first < count && reader.ok(); first += 8) {
    const int32_t inGroup = count - first < 8 ? count - first : 8;
    const uint8_t flags = reader.readUInt8();
    for (int32_t i = 0; i < inGroup && reader.ok(); ++i) {
      Point p{};
      getFields(reader, p);
      if (!reader.ok()) break;
      p.flag = (flags & (0x80 >> i)) != 0 ? 1 : 0;
      out.Add(p);
    }
  }
  return reader.ok();
}

// An erase path in a record: E (signed 32-bit), then E width points in flag groups of
// x, y and width (12 bytes each).
constexpr int32_t kErasePointBytes = 12;
int64_t erasePathRecordSize(int32_t count);
// Writes the path at pos; the writer's position ends behind it.
void putErasePath(BytesWriter& writer, int32_t pos, const CArray<QuilloraWidthPoint>& path);
// Reads a path into out (emptied first). False, with the reader failed, when the count is
// negative or more than the record holds, or the points run past the end.
bool readErasePath(BytesReader& reader, CArray<QuilloraWidthPoint>& out);

}  // namespace document
}  // namespace quillora
