// The camera renderer's conversion of a YUY2 frame (Y0 U Y1 V per two pixels, rows from
// the top) into a 32-bit buffer of the target, upright on the bottom-up rows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/video/SafeDib.h"

namespace quillora::video {

enum class FrameResult : int32_t {
  Converted = 0,
  NoBuffer = 1,     // the target had no buffer free: dropped
  ShortSample = 2,  // fewer than width x height x 2 bytes: dropped
  BadSize = 3,      // a width or height below 1: dropped
};

// BT.601 studio range to 0x00RRGGBB (alpha byte 0).
uint32_t yuvToRgb(int32_t y, int32_t u, int32_t v);

// length: the bytes the sample holds. Each source row is width x 2 bytes; for an odd
// width the last pixel has no V of its own and borrows its row's previous one.
FrameResult convertYuy2Frame(const uint8_t* data, size_t length, int32_t width, int32_t height,
                             SafeDib& target);

}  // namespace quillora::video
