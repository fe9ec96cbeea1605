// Feeds arbitrary bytes to the resource factory and its PNG decoder: every record is
// either refused or read into a resource that writes the same bytes back, and a decoded
// picture survives being encoded and decoded again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/document/QuilloraResource.h"
#include "platform/document/QuilloraResourceBitmap.h"
#include "platform/document/ZlibPngCodec.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillora;
  using namespace quillora::document;
  // A small limit keeps forged picture sizes from dominating the run.
  static ZlibPngCodec codec(int64_t{1} << 20);
  static ScopedPngCodec use(&codec);
  Ptr<QuilloraResource> resource = CreateQuilloraResource(data, static_cast<int32_t>(size));
  if (!resource) return 0;
  const Bytes written = resource->toBin();
  if (resource->state() != QuilloraResource::kLoaded) {
    check(written.size() == 8);
    return 0;
  }
  // The version nibble is not kept; everything else is.
  check(static_cast<size_t>(written.size()) == size);
  check(written.data()[0] == data[0] && written.data()[1] == (data[1] & 0xF0));
  check(std::memcmp(written.data() + 2, data + 2, size - 2) == 0);

  const auto* picture = static_cast<const QuilloraResourceBitmap*>(resource.get());
  if (picture->width() == 0) return 0;
  Bytes png;
  check(codec.encode(picture->pixels(), picture->width(), picture->height(), picture->width(), png).ok());
  PngPicture back;
  check(codec.decode(png.data(), png.size(), back) == PngCodec::Decoded::kPicture);
  check(back.width == picture->width() && back.height == picture->height());
  check(std::memcmp(back.pixels.get(), picture->pixels(),
                    static_cast<size_t>(back.width) * static_cast<size_t>(back.height) * 4) == 0);
  return 0;
}
