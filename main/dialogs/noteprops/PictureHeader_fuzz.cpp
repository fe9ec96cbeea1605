// Any bytes as the start of a file in the background folder: the header check reads
// inside them only, and what it accepts lies within the picture limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "classlib/PngHeader.h"
#include "main/dialogs/noteprops/PictureHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  main::noteinfor::PictureSize picture;
  if (main::noteinfor::checkPictureHeader(data, size, picture) == main::noteinfor::PictureCheck::kOk &&
      !quillora::pictureSizeAllowed(picture.width, picture.height)) {
    abort();
  }
  return 0;
}
