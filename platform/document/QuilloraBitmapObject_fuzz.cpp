// Feeds arbitrary bytes to the bitmap object's reader and works the object it gives:
// the record must round-trip, and drawing, hit tests and transforms must stay within
// their bitmaps whatever floats the record holds; what erasing gives reads back.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/bitmap/wBitmap32.h"
#include "platform/document/ObjectFuzz.h"
#include "platform/document/QuilloraBitmapObject.h"
#include "platform/document/QuilloraResourceBitmap.h"
#include "platform/document/ZlibPngCodec.h"

namespace {

using namespace quillora;
using namespace quillora::document;

using fuzzsupport::check;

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

  // Drawn, selected, turned and erased across its bounds, and with an empty selection
  // polygon and no work bitmap.
  const RectF box = static_cast<QuilloraBitmapObject*>(object.get())->bounds();
  const auto reread = [head](const Bytes& bytes) {
    return QuilloraBitmapObject::fromBytes(head, bytes, &pool) != nullptr;
  };
  fuzzsupport::exerciseObject(*object, fuzzsupport::across(box), reread);
  object->selectInPolygon(nullptr, nullptr, 0, 3);
  CArray<QuilloraWidthPoint> path;
  path.Add(QuilloraWidthPoint{0, box.left, box.top, 4.0f});
  path.Add(QuilloraWidthPoint{1, box.right, box.bottom, 4.0f});
  object->erase(path, Matrix23(), nullptr);
  return 0;
}
