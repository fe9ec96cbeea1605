/*
 * Reduces the verdict of readPngHeader to a bool and logs just the refusal for size.
 */
#include "platform/document/PngHeader.h"

#include "platform/ByteOrder.h"
#include "platform/Log.h"

namespace quillora {
namespace document {

bool screenPngFile(const uint8_t* data, int32_t size, const char* codec, PngHeader& out) {
  const PngHeaderCheck check = readPngHeader(data, size, out);
  if (check == PngHeaderCheck::kTooLarge) {
    // The size comes from the file, at bytes 16 and 20 after signature, chunk length and type,
    // because a refusal leaves no width in out.
    logError(QX_HERE, "QX", "%s: a picture of %u x %u refused (at most %d a side and %lld pixels)", codec,
             getUInt32BE(data, 16), getUInt32BE(data, 20), kMaxPictureSide,
             static_cast<long long>(kMaxPicturePixels));
  }
  return check == PngHeaderCheck::kOk;
}

}  // namespace document
}  // namespace quillora
