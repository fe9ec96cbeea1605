// Feeds arbitrary bytes to the keepers of records this version does not understand: the
// unrecognised stroke's reader and the unrecognised object. Whatever either accepts it
// writes back to exactly the same bytes; an unrecognised stroke draws, selects, erases
// and "moves" within its bitmaps, and what erasing gives writes a record that reads back
// and writes the same again. The unrecognised object draws through every installed reader
// and an eraser leaves it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/bitmap/DrawBitmapCache.h"
#include "platform/bitmap/wBitmap32.h"
#include "platform/bitmap/wBitmap8.h"
#include "platform/document/ObjectFuzz.h"
#include "platform/document/QuilloraUnknownObject.h"
#include "platform/stroke/Pens.h"
#include "platform/stroke/pens/unknown/QuilloraUnknownStroke.h"

namespace {

using namespace quillora;
using namespace quillora::stroke;
using document::fuzzsupport::check;

bool same(const Bytes& a, const uint8_t* data, size_t size) {
  return static_cast<size_t>(a.size()) == size && (size == 0 || std::memcmp(a.data(), data, size) == 0);
}

// An unrecognised stroke cannot be moved, and erasing it always leaves something: itself or
// the stroke with the eraser's path, which reads back and writes the same again.
void workStroke(QuilloraUnknownStroke& stroke, uint16_t head) {
  const float x = stroke.points().IsEmpty() ? 0.0f : stroke.points()[0].x;
  const float y = stroke.points().IsEmpty() ? 0.0f : stroke.points()[0].y;
  const auto reread = [head](const Bytes& written) {
    Ptr<document::QuilloraObject> back = QuilloraUnknownStroke::fromBytes(head, written);
    return back != nullptr && same(back->toBin(), written.data(), static_cast<size_t>(written.size()));
  };
  const document::fuzzsupport::Worked worked =
      document::fuzzsupport::exerciseObject(stroke, document::fuzzsupport::around(x, y), reread);
  check(worked.transformed == nullptr);
  for (const Ptr<document::QuilloraObject>& erased : worked.erased) check(erased != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool installed = (installPens(), true);
  (void)installed;
  const Bytes record(data, static_cast<int32_t>(size));
  const uint16_t head = size >= 2 ? static_cast<uint16_t>(data[0] << 8 | data[1]) : 0x2040;

  if (Ptr<document::QuilloraObject> stroke = QuilloraUnknownStroke::fromBytes(head, record)) {
    check(same(stroke->toBin(), data, size));
    workStroke(static_cast<QuilloraUnknownStroke&>(*stroke), head);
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
