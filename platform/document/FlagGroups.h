// Point lists in records: groups of at most 8 points, each group one flag byte (bit 7
// for the group's first point down to bit 0 for the eighth, set when the point's flag is
// non-zero) followed by the points' other fields. The erase path of every object is such
// a list of width points behind a signed 32-bit count.
#pragma once

#include <cstdint>

#include "classlib/CArray.h"
#include "platform/BytesReader.h"
#include "platform/BytesWriter.h"
#include "platform/document/PointCodec.h"
#include "platform/document/QuilloraPoint.h"

namespace quillora {
namespace document {

// Bytes of count points of pointBytes bytes each (flags aside): ceil(count / 8) +
// count * pointBytes.
constexpr int64_t flagGroupsSize(int64_t count, int32_t pointBytes) {
  return (count + 7) / 8 + count * pointBytes;
}

// Writes the points from pos on into one span of the writer; encode(at, point) writes
// one point's pointBytes bytes at at. Leaves the writer's position behind the list (a
// list that does not fit fails the writer and writes nothing).
template <class Point, class Encode>
void putFlagGroups(BytesWriter& writer, int32_t pos, const Point* points, int32_t count, int32_t pointBytes,
                   Encode encode) {
  const int64_t bytes = flagGroupsSize(count, pointBytes);
  uint8_t* at = writer.span(pos, bytes <= 0x7FFFFFFF ? static_cast<int32_t>(bytes) : -1);
  if (!at) return;
  for (int32_t first = 0; first < count; first += 8) {
    const int32_t inGroup = count - first < 8 ? count - first : 8;
    const Point* group = points + first;
    uint32_t flags = 0;
    for (int32_t i = 0; i < inGroup; ++i) flags |= uint32_t{group[i].flag != 0} << (7 - i);
    *at++ = static_cast<uint8_t>(flags);
    for (int32_t i = 0; i < inGroup; ++i) {
      encode(at, group[i]);
      at += pointBytes;
    }
  }
}

// Whether the reader holds a whole list of count points of pointBytes bytes each (a
// negative count never): then readSpan(flagGroupsSize(count, pointBytes)) gives the list
// for a caller that decodes it itself.
inline bool holdsFlagGroups(const BytesReader& reader, int32_t count, int32_t pointBytes) {
  return count >= 0 && flagGroupsSize(count, pointBytes) <= reader.remaining();
}

// Appends count points read from the reader to out; decode(at, point) fills one point's
// fields from its pointBytes bytes at at. The length is checked once for the whole list.
// A count that is negative or larger than the bytes left can hold fails the reader before
// anything is allocated; a list that runs past the end fails it where the first flag
// byte or point that is not there whole starts, out then keeping the whole points.
template <class Point, class Decode>
bool readFlagGroups(BytesReader& reader, int32_t count, int32_t pointBytes, CArray<Point>& out, Decode decode) {
  if (!reader.checkCount(count, pointBytes)) return false;
  const int64_t available = reader.remaining();
  int64_t bytes = flagGroupsSize(count, pointBytes);
  int32_t whole = count;
  if (bytes > available) {
    bytes = 0;
    whole = 0;
    for (int32_t first = 0; first < count && bytes < available; first += 8) {
      const int32_t inGroup = count - first < 8 ? count - first : 8;
      bytes += 1;
      const int64_t fit = (available - bytes) / pointBytes;
      const int32_t taken = fit < inGroup ? static_cast<int32_t>(fit) : inGroup;
      bytes += int64_t{taken} * pointBytes;
      whole += taken;
      if (taken < inGroup) break;
    }
  }
  const uint8_t* at = reader.readSpan(static_cast<int32_t>(bytes));
  const int32_t before = out.GetSize();
  out.SetSize(before + whole);
  Point* points = out.GetData() + before;
  for (int32_t first = 0; first < whole; first += 8) {
    const int32_t inGroup = whole - first < 8 ? whole - first : 8;
    const uint32_t flags = *at++;
    for (int32_t i = 0; i < inGroup; ++i) {
      Point& p = points[first + i];
      decode(at, p);
      p.flag = static_cast<int32_t>(flags >> (7 - i) & 1);
      at += pointBytes;
    }
  }
  if (whole < count) reader.fail();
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
