// The PNG screen of the note model's codecs: readPngHeader (classlib/PngHeader.h) with
// the refusal of a picture too large traced.
#pragma once

#include <cstdint>

#include "classlib/PngHeader.h"

namespace quillora {
namespace document {

using quillora::kMaxPictureSide;
using quillora::kMaxPicturePixels;
using quillora::pictureSizeAllowed;
using quillora::PngHeader;
using quillora::PngHeaderCheck;
using quillora::readPngHeader;

// readPngHeader, tracing a picture refused for its size (category "QX"; codec names
// the codec in the trace). True when the file may go to the decoder.
bool screenPngFile(const uint8_t* data, int32_t size, const char* codec, PngHeader& out);

}  // namespace document
}  // namespace quillora
