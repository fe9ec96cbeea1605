// A picture file for a note's background page: read with GDI+ into 32-bit ARGB. GDI+ must
// be running. UI thread.
#pragma once

#include "platform/JObject.h"
#include "platform/bitmap/wBitmap32.h"

namespace main {
namespace view {

// Null (traced) when the file cannot be read or locked, or when the picture is empty or
// outside the note's picture limits: it could not be stored, and a forged size must not
// make the board allocate for it.
quillora::Ptr<quillora::bitmap::wBitmap32> readBackgroundPicture(const wchar_t* path);

}  // namespace view
}  // namespace main
