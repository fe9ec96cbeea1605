// Feeds arbitrary bytes to the marker's record reader and works the object it gives: an
// accepted record writes back to the same bytes (but for the owner, which is read as 0,
// bytes 13, 14 and the closing byte, which are written as fixed values, flag bits of
// absent points and bytes after the closing byte, which are not read), and drawing,
// selecting, transforming and erasing stay within their bitmaps whatever floats, widths
// included, the record holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/bitmap/DrawBitmapCache.h"
#include "platform/bitmap/wBitmap16.h"
#include "platform/bitmap/wBitmap32.h"
#include "platform/bitmap/wBitmap8.h"
#include "platform/document/FlagGroups.h"
#include "platform/stroke/pens/marker/StrokeDrawMarkerPen.h"

namespace {

using namespace quillora;
using namespace quillora::stroke;
using Object = StrokeDrawMarkerPen::MyObject;

void check(bool condition) {
  if (!condition) std::abort();
}

// The flag bytes of a list of count points starting at pos, group by group: each holds
// the input's bits of the points present. The position behind the list.
int32_t checkFlagGroups(const uint8_t* written, const uint8_t* input, int32_t pos, int32_t count, int32_t pointBytes) {
  for (int32_t first = 0; first < count; first += 8) {
    const int32_t inGroup = count - first < 8 ? count - first : 8;
    const uint8_t mask = static_cast<uint8_t>(0xFF00 >> inGroup);
    check(written[pos] == (input[pos] & mask));
    check(std::memcmp(written + pos + 1, input + pos + 1, static_cast<size_t>(inGroup * pointBytes)) == 0);
    pos += 1 + inGroup * pointBytes;
  }
  return pos;
}

int32_t int32At(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes record(data, static_cast<int32_t>(size));
  const uint16_t head = size >= 2 ? static_cast<uint16_t>(data[0] << 8 | data[1]) : 0x2030;
  Ptr<document::QuilloraObject> object = Object::fromBytes(head, record);
  if (!object) return 0;

  const Bytes written = object->toBin();
  check(written.size() >= 28 && written.size() <= record.size());
  const uint8_t* w = written.data();
  check(std::memcmp(w, data, 8) == 0);
  check(int32At(w + 8) == 0);
  check(w[12] == data[12] && w[13] == 0 && w[14] == 0x84);
  check(std::memcmp(w + 15, data + 15, 8) == 0);
  const int32_t at = checkFlagGroups(w, data, 23, int32At(w + 19), document::kErasePointBytes);
  check(std::memcmp(w + at, data + at, 4) == 0);
  const int32_t end = checkFlagGroups(w, data, at + 4, int32At(w + at), 12);
  check(end + 1 == written.size() && w[end] == 0);
  Ptr<document::QuilloraObject> again = Object::fromBytes(head, written);
  check(again != nullptr);
  const Bytes rewritten = again->toBin();
  check(rewritten.size() == written.size() &&
        std::memcmp(rewritten.data(), written.data(), static_cast<size_t>(written.size())) == 0);

  bitmap::DrawBitmapCache cache;
  Ptr<bitmap::wBitmap32> colour = bitmap::wBitmap32::create(24, 20);
  colour->Clear();
  const Matrix23 views[] = {Matrix23(), Matrix23(0.5f, 0.25f, -0.25f, 0.5f, 3.0f, 4.0f)};
  for (const Matrix23& view : views) {
    IRect area(0, 0, 24, 20);
    object->Draw(colour.get(), -1, view, area, &cache);
    check(area.isEmpty() || (area.left >= 0 && area.top >= 0 && area.right <= 24 && area.bottom <= 20));
  }
  auto* pen = static_cast<Object*>(object.get());
  const float x = pen->points().IsEmpty() ? 0.0f : pen->points()[0].x;
  const float y = pen->points().IsEmpty() ? 0.0f : pen->points()[0].y;
  object->selectAt(x, y, 2.0f, 3);
  const float xs[] = {x - 5, x + 5, x}, ys[] = {y - 5, y - 5, y + 5};
  object->deselect(-1);
  object->selectInPolygon(xs, ys, 3, 3);
  Ptr<bitmap::wBitmap16> layer = bitmap::wBitmap16::create(24, 20);
  layer->Clear();
  IRect greyArea(0, 0, 24, 20);
  object->Draw(layer.get(), 3, views[1], greyArea, &cache);
  const Matrix23 turn(0.0f, 1.0f, -1.0f, 0.0f, 10.0f, 0.0f);
  Ptr<document::QuilloraObject> moved = object->clone();
  Ptr<document::QuilloraObject> part = moved->transform(3, &turn);
  if (part) check(Object::fromBytes(head, part->toBin()) != nullptr);

  CArray<document::QuilloraWidthPoint> path;
  path.Add(document::QuilloraWidthPoint{0, x, y, 4.0f});
  path.Add(document::QuilloraWidthPoint{1, x + 3, y + 2, 4.0f});
  Ptr<bitmap::wBitmap8> work = bitmap::wBitmap8::create(24, 20);
  for (const Matrix23& view : views) {
    Ptr<document::QuilloraObject> erased = object->erase(path, view, work.get());
    check(!erased || erased == object || erased->id() == 0);
    if (erased && erased != object) check(Object::fromBytes(head, erased->toBin()) != nullptr);
  }
  return 0;
}
