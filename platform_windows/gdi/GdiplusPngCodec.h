// PNG coding through GDI+'s image codecs: the codec of the Windows modes. Needs a
// running GDI+ (GdiplusSession.h); without one, decoding reports the decoder as
// unavailable and encoding fails with GDI+'s status. Only files that pass the shared
// header check (PngHeader.h) reach GDI+, so it reads the files the native codec reads
// and none of its other image formats. Any thread.
#pragma once

#include <windows.h>

#include "platform/document/PngCodec.h"

namespace platform_windows {

class GdiplusPngCodec : public quillora::document::PngCodec {
 public:
  // A PNG file within the picture limits into 32-bit straight ARGB.
  Decoded decode(const uint8_t* data, int32_t size, quillora::document::PngPicture& out) override;
  // With the installed encoder whose MIME type is "image/png", from a 32-bit ARGB bitmap
  // within the picture limits.
  EncodeStatus encode(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch,
                      quillora::Bytes& out) override;
};

// Finds the first installed image encoder whose MIME type is exactly "image/png":
// returns its index and copies its class id to out; -1 when there is none or the list
// cannot be had (GDI+ not running, say).
int getPngEncoderClsid(CLSID* out);

}  // namespace platform_windows
