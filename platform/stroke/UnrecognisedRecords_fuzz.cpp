// Feeds arbitrary bytes to the keepers of records this version does not understand: the
// unrecognised stroke's reader and the unrecognised object. Whatever either accepts it
// writes back to exactly the same bytes; an unrecognised stroke draws, selects, erases
// and "moves" within its bitmaps, and what erasing gives writes a record that reads back
// and writes the same again. The unrecognised object draws through every installed reader
// and an eraser leaves it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/bitmap/DrawBitmapCache.h"
#include "platform/bitmap/wBitmap16.h"
#include "platform/bitmap/wBitmap32.h"
#include "platform/bitmap/wBitmap8.h"
#include "platform/document/QuilloraUnknownObject.h"
#include "platform/stroke/Pens.h"
#include "platform/stroke/pens/unknown/QuilloraUnknownStroke.h"

namespace {

using namespace quillora;
using namespace quillora::stroke;

void check(bool condition) {
  if (!condition) std::abort();
}

bool same(const Bytes& a, const uint8_t* data, size_t size) {
  return static_cast<size_t>(a.size()) == size && (size == 0 || std::memcmp(a.data(), data, size) == 0);
}

void workStroke(document::QuilloraObject& object, uint16_t head) {
  bitmap::DrawBitmapCache cache;
  Ptr<bitmap::wBitmap32> colour = bitmap::wBitmap32::create(24, 20);
  colour->Clear();
  const Matrix23 views[] = {Matrix23(), Matrix23(0.5f, 0.25f, -0.25f, 0.5f, 3.0f, 4.0f)};
  for (const Matrix23& view : views) {
    IRect area(0, 0, 24, 20);
    object.Draw(colour.get(), -1, view, area, &cache);
    check(area.isEmpty() || (area.left >= 0 && area.top >= 0 && area.right <= 24 && area.bottom <= 20));
  }
  auto& stroke = static_cast<QuilloraUnknownStroke&>(object);
  const float x = stroke.points().IsEmpty() ? 0.0f : stroke.points()[0].x;
  const float y = stroke.points().IsEmpty() ? 0.0f : stroke.points()[0].y;
  const float xs[] = {x - 5, x + 5, x}, ys[] = {y - 5, y - 5, y + 5};
  object.selectInPolygon(xs, ys, 3, 3);
  Ptr<bitmap::wBitmap16> layer = bitmap::wBitmap16::create(24, 20);
  layer->Clear();
  IRect greyArea(0, 0, 24, 20);
  object.Draw(layer.get(), 3, views[1], greyArea, &cache);
  const Matrix23 turn(0.0f, 1.0f, -1.0f, 0.0f, 10.0f, 0.0f);
  check(object.clone()->transform(3, &turn) == nullptr);
  object.deselect(-1);

  CArray<document::QuilloraWidthPoint> path;
  path.Add(document::QuilloraWidthPoint{0, x, y, 4.0f});
  path.Add(document::QuilloraWidthPoint{1, x + 3, y + 2, 4.0f});
  Ptr<bitmap::wBitmap8> work = bitmap::wBitmap8::create(24, 20);
  for (const Matrix23& view : views) {
    Ptr<document::QuilloraObject> erased = object.erase(path, view, work.get());
    check(erased != nullptr);
    if (erased == &object) continue;
    check(erased->id() == 0);
    const Bytes written = erased->toBin();
    Ptr<document::QuilloraObject> back = QuilloraUnknownStroke::fromBytes(head, written);
    check(back != nullptr);
    check(same(back->toBin(), written.data(), static_cast<size_t>(written.size())));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool installed = (installPens(), true);
  (void)installed;
  const Bytes record(data, static_cast<int32_t>(size));
  const uint16_t head = size >= 2 ? static_cast<uint16_t>(data[0] << 8 | data[1]) : 0x2040;

  if (Ptr<document::QuilloraObject> stroke = QuilloraUnknownStroke::fromBytes(head, record)) {
    check(same(stroke->toBin(), data, size));
    workStroke(*stroke, head);
  }

  Ptr<document::QuilloraUnknownObject> kept =
      document::QuilloraUnknownObject::fromBytes(data, static_cast<int32_t>(size), nullptr);
  if (!kept) return 0;
  check(same(kept->toBin(), data, size));
  Ptr<bitmap::wBitmap32> colour = bitmap::wBitmap32::create(24, 20);
  colour->Clear();
  bitmap::DrawBitmapCache cache;
  IRect area(0, 0, 24, 20);
  kept->Draw(colour.get(), -1, Matrix23(), area, &cache);
  CArray<document::QuilloraWidthPoint> path;
  path.Add(document::QuilloraWidthPoint{1, 10, 10, 100.0f});
  Ptr<bitmap::wBitmap8> work = bitmap::wBitmap8::create(24, 20);
  check(kept->erase(path, Matrix23(), work.get()) == kept);
  check(same(kept->toBin(), data, size));
  return 0;
}
