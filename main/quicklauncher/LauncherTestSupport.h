// The pinned checksum of a composed bar, shared by the composer's tests and the window's:
// the same pixels whether the pictures come from the files or through GDI+ from the
// library's resources. Test code only.
#pragma once

#include <cstdint>

#include "platform/bitmap/wBitmap32.h"

namespace main::quicklauncher::testsupport {

// FNV-1a over the pixel words, row by row, low byte first.
inline uint32_t barChecksum(const quillora::bitmap::wBitmap32& picture) {
  uint32_t hash = 2166136261u;
  for (int32_t y = 0; y < picture.height(); ++y) {
    for (int32_t x = 0; x < picture.width(); ++x) {
      uint32_t word = picture.row(y)[x];
      for (int i = 0; i < 4; ++i, word >>= 8) hash = (hash ^ (word & 0xFF)) * 16777619u;
    }
  }
  return hash;
}

// The left bar with no extra buttons, expanded, at scale 1.
constexpr uint32_t kPlainBarChecksum = 0x8B24C22Bu;

}  // namespace main::quicklauncher::testsupport
