// Shared checks of the pen record fuzz targets: an accepted record writes back to the same
// bytes (but for what the reader does not read: the owner, written as 0, byte 13 and the
// pen's mark, written as 0 and the mark, flag bits of absent points and bytes after the
// last point group, the closing byte among them), reads again to the same bytes, and
// drawing, selecting, transforming and erasing the object stay within their bitmaps
// whatever floats the record holds (document/ObjectFuzz.h). The layout checked is the pen's
// own PenRecord. Fuzz code only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/document/FlagGroups.h"
#include "platform/document/ObjectFuzz.h"
#include "platform/document/QuilloraObject.h"
#include "platform/stroke/engine/PenRecord.h"

namespace quillora {
namespace stroke {
namespace fuzzsupport {

using document::fuzzsupport::check;

inline int32_t int32At(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]);
}

// The count at pos and its points in flag groups: each group's flag byte holds the
// input's bits of the points present, the points' bytes as read. The position after them.
inline int32_t checkFlagGroups(const uint8_t* written, const uint8_t* input, int32_t pos, int32_t pointBytes) {
  check(std::memcmp(written + pos, input + pos, 4) == 0);
  const int32_t count = int32At(written + pos);
  pos += 4;
  for (int32_t first = 0; first < count; first += 8) {
    const int32_t inGroup = count - first < 8 ? count - first : 8;
    const uint8_t mask = static_cast<uint8_t>(0xFF00 >> inGroup);
    check(written[pos] == (input[pos] & mask));
    check(std::memcmp(written + pos + 1, input + pos + 1, static_cast<size_t>(inGroup * pointBytes)) == 0);
    pos += 1 + inGroup * pointBytes;
  }
  return pos;
}

template <class Object, class Point>
void checkWritesBack(const uint8_t* data, size_t size, uint16_t head, const PenRecord<Point>& layout) {
  const Bytes record(data, static_cast<int32_t>(size));
  Ptr<document::QuilloraObject> object = Object::fromBytes(head, record);
  if (!object) return;

  const Bytes written = object->toBin();
  const int32_t closing = layout.closingByte ? 1 : 0;
  check(written.size() >= layout.eraseAt() + 8 + closing);
  const uint8_t* w = written.data();
  check(std::memcmp(w, data, 8) == 0);
  check(int32At(w + 8) == 0);
  check(w[12] == data[12] && w[13] == 0);
  if (layout.mark != PenRecord<Point>::kNoMark) check(w[14] == layout.mark);
  check(std::memcmp(w + layout.styleAt(), data + layout.styleAt(), static_cast<size_t>(layout.styleBytes)) == 0);
  int32_t at = checkFlagGroups(w, data, layout.eraseAt(), document::kErasePointBytes);
  at = checkFlagGroups(w, data, at, PenRecord<Point>::kPointBytes);
  check(at <= record.size());
  check(at + closing == written.size());
  if (closing) check(w[at] == 0);
  const auto reread = [head](const Bytes& bytes) { return Object::fromBytes(head, bytes) != nullptr; };
  Ptr<document::QuilloraObject> again = Object::fromBytes(head, written);
  check(again != nullptr);
  const Bytes rewritten = again->toBin();
  check(rewritten.size() == written.size() &&
        std::memcmp(rewritten.data(), written.data(), static_cast<size_t>(written.size())) == 0);

  auto* pen = static_cast<Object*>(object.get());
  const float x = pen->points().IsEmpty() ? 0.0f : pen->points()[0].x;
  const float y = pen->points().IsEmpty() ? 0.0f : pen->points()[0].y;
  document::fuzzsupport::exerciseObject(*object, document::fuzzsupport::around(x, y), reread);
}

}  // namespace fuzzsupport
}  // namespace stroke
}  // namespace quillora
