/*
 * Loads one grain tile from a PNG in the source's folder. The resource id picks the file name, the
 * file layer reads the file whole, the codec decodes it, and each pixel becomes one byte of tile.
 * Every check comes before the first write, so a failed load is logged, returns false and leaves
 * tile as it was.
 */
#include "platform/stroke/pens/grain/PngFileGrainSource.h"

#include <vector>

#include "os/WholeFile.h"
#include "platform/Log.h"

namespace quillora {
namespace stroke {
namespace {

constexpr const char* kCategory = "Grain";

}  // namespace

bool PngFileGrainSource::loadGrain(int32_t resourceId, uint8_t* tile) {
  const char* name = fileNameOf(resourceId);
  if (!name) {
    logError(QX_HERE, kCategory, "no grain %d", resourceId);
    return false;
  }
  os::Utf16String path = folder_;
  path += os::utf8ToUtf16("\\");
  path += os::utf8ToUtf16(name);
  std::vector<uint8_t> file;
  const os::OsError error = os::readWholeFile(files_, path, file);
  if (error != 0) {
    logError(QX_HERE, kCategory, "%s not read (%u)", name, static_cast<unsigned>(error));
    return false;
  }
  // The length is cast to int32_t for the codec; a larger one would not fit.
  if (file.size() > 0x7FFFFFFFu) {
    logError(QX_HERE, kCategory, "%s too large", name);
    return false;
  }
  document::PngPicture picture;
  if (codec_.decode(file.data(), static_cast<int32_t>(file.size()), picture) != document::PngCodec::Decoded::kPicture) {
    logError(QX_HERE, kCategory, "%s does not decode", name);
    return false;
  }
  if (picture.width != kSide || picture.height != kSide) {
    logError(QX_HERE, kCategory, "%s is %d x %d, not %d x %d", name, picture.width, picture.height, kSide, kSide);
    return false;
  }
  for (int i = 0; i < kTexels; ++i) {
    const uint32_t pixel = picture.pixels[static_cast<size_t>(i)];
    // Adding 127 rounds to nearest: blue 200 at alpha 130 gives 26000, then 26127 / 255 = 102,
    // where plain division would give 101.
    tile[i] = static_cast<uint8_t>(((pixel & 0xFF) * (pixel >> 24) + 127) / 255);
  }
  return true;
}

}  // namespace stroke
}  // namespace quillora
