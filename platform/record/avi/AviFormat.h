// The streams an AVI file carries, as the writer needs them described: one video stream
// (uncompressed or a codec's frames) and an optional PCM sound stream.
#pragma once

#include <cstdint>
#include <vector>

namespace quillora::avi {

constexpr uint32_t fourCC(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

struct VideoFormat {
  int32_t width = 0;
  int32_t height = 0;      // positive: rows from the bottom, as BITMAPINFOHEADER has it
  uint16_t bitCount = 0;
  uint32_t compression = 0;  // 0: RGB; else the codec's four characters
  uint32_t imageSize = 0;    // bytes of one uncompressed frame (0 for compressed video)
  int64_t frameDuration = 0; // 100 ns units
  // After the header: the RGBQUADs of an 8-bit (or RLE8) stream, or the three masks of a
  // BI_BITFIELDS one.
  std::vector<uint32_t> palette;
};

struct AudioFormat {
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint16_t bitsPerSample = 0;
  uint16_t blockAlign() const { return static_cast<uint16_t>(channels * (bitsPerSample / 8)); }
  uint32_t bytesPerSec() const { return samplesPerSec * blockAlign(); }
};

}  // namespace quillora::avi
