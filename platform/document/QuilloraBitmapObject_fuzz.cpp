// Feeds arbitrary bytes to the bitmap object's reader and works the object it gives:
// the record must round-trip, and drawing, hit tests and transforms must stay within
// their bitmaps whatever floats the record holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/bitmap/wBitmap16.h"
#include "platform/bitmap/wBitmap32.h"
#include "platform/bitmap/wBitmap8.h"
#include "platform/document/QuilloraBitmapObject.h"
#include "platform/document/QuilloraResourceBitmap.h"
#include "platform/document/ZlibPngCodec.h"
#include "platform/bitmap/DrawBitmapCache.h"

namespace {

using namespace quillora;
using namespace quillora::document;

void check(bool condition) {
  if (!condition) std::abort();
}

// Answers every id with the same small picture, except odd ids, which stay pending.
class Pool : public QuilloraObject::IResourcePool {
 public:
  Pool() {
    Ptr<bitmap::wBitmap32> source = bitmap::wBitmap32::create(5, 3);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 5; ++x) source->row(y)[x] = 0x80000000u | uint32_t(x * 40 + y);
    }
    picture_ = QuilloraResourceBitmap::create(*source);
  }
  Ptr<QuilloraObject> ResourcePool_GetObject(int64_t) override { return nullptr; }
  Ptr<QuilloraResource> ResourcePool_GetResource(int64_t id) override {
    if (id & 1) return new QuilloraResource(id);
    return picture_;
  }

 private:
  Ptr<QuilloraResourceBitmap> picture_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ZlibPngCodec codec;
  static ScopedPngCodec use(&codec);
  static Pool pool;
  const Bytes record(data, static_cast<int32_t>(size));
  const uint16_t head = size >= 2 ? static_cast<uint16_t>(data[0] << 8 | data[1]) : 0x1010;
  Ptr<QuilloraObject> object = QuilloraBitmapObject::fromBytes(head, record, &pool);
  if (!object) return 0;

  // Written back, the record keeps the input's fields; only the owner, the resource
  // count, flag bits of absent points and trailing bytes may differ. Written again, it
  // stays the same.
  const Bytes written = object->toBin();
  check(written.size() >= QuilloraBitmapObject::kRecordFixedSize && written.size() <= record.size());
  check(std::memcmp(written.data(), data, 8) == 0);
  check(written.data()[12] == data[12]);
  check(std::memcmp(written.data() + 14, data + 14, QuilloraBitmapObject::kRecordFixedSize - 14) == 0);
  Ptr<QuilloraObject> again = QuilloraBitmapObject::fromBytes(head, written, &pool);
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
  const RectF box = static_cast<QuilloraBitmapObject*>(object.get())->bounds();
  object->selectAt(box.left, box.top, 2.0f, 3);
  const float xs[] = {box.left, box.right, box.left}, ys[] = {box.top, box.bottom, box.bottom};
  object->deselect(-1);
  object->selectInPolygon(xs, ys, 3, 3);
  object->selectInPolygon(nullptr, nullptr, 0, 3);
  Ptr<bitmap::wBitmap16> layer = bitmap::wBitmap16::create(24, 20);
  layer->Clear();
  IRect greyArea(0, 0, 24, 20);
  object->Draw(layer.get(), 3, views[1], greyArea, &cache);
  const Matrix23 turn(0.0f, 1.0f, -1.0f, 0.0f, 10.0f, 0.0f);
  object->clone()->transform(3, &turn);

  CArray<QuilloraWidthPoint> path;
  path.Add(QuilloraWidthPoint{0, box.left, box.top, 4.0f});
  path.Add(QuilloraWidthPoint{1, box.right, box.bottom, 4.0f});
  object->erase(path, views[0], nullptr);
  Ptr<bitmap::wBitmap8> work = bitmap::wBitmap8::create(24, 20);
  for (const Matrix23& view : views) {
    Ptr<QuilloraObject> erased = object->erase(path, view, work.get());
    check(!erased || erased == object || erased->id() == 0);
  }
  return 0;
}
