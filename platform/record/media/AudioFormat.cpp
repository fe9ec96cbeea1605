/*
 * Turns the raw bytes of a wave format header into a checked AudioFormat, or nothing.
 * readWaveFormat reads the fields at fixed offsets, reduces an extensible header to the plain tag
 * of its sub-format, picks the sample type from tag and bits, and lets isUsable judge the result.
 * No state is kept between calls.
 */
#include "platform/record/media/AudioFormat.h"

namespace quillora::media {
namespace {

constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagExtensible = 0xFFFE;
constexpr size_t kPlainSize = 18;       // WAVEFORMATEX with cbSize
constexpr size_t kExtensibleSize = 40;  // WAVEFORMATEXTENSIBLE
constexpr uint32_t kMaxRate = 384000;

// The sub-format GUIDs of PCM and IEEE float share their last 14 bytes.
constexpr uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Built byte by byte, low byte first, so the header needs no alignment and the host's byte order
// does not matter.
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t u32(const uint8_t* p) { return u16(p) | static_cast<uint32_t>(u16(p + 2)) << 16; }

}  // namespace

uint32_t sampleBytes(SampleType type) {
  switch (type) {
    case SampleType::Int16:
      return 2;
    case SampleType::Int24:
      return 3;
    case SampleType::Float32:
    case SampleType::Int32:
      break;
  }
  return 4;
}

// The block must be tightly packed: stereo Int24 needs 2 x 3 = 6, so 24-bit samples in 4-byte
// slots (block 8) are refused.
bool isUsable(const AudioFormat& f) {
  return f.channels >= 1 && f.channels <= 8 && f.rate >= 1 && f.rate <= kMaxRate &&
         f.blockAlign == f.channels * sampleBytes(f.type);
}

std::optional<AudioFormat> readWaveFormat(const uint8_t* bytes, size_t size) {
  // A plain PCM format may come without its cbSize field (16 bytes).
  if (bytes == nullptr || size < 16) return std::nullopt;
  uint16_t tag = u16(bytes);
  const uint16_t channels = u16(bytes + 2);
  const uint32_t rate = u32(bytes + 4);
  const uint16_t blockAlign = u16(bytes + 12);
  const uint16_t bits = u16(bytes + 14);
  if (tag == kTagExtensible) {
    // The size test comes first because the extension length at offset 16 may lie past a 16-byte
    // header; it must be at least 40 - 18 = 22.
    if (size < kExtensibleSize || u16(bytes + 16) < kExtensibleSize - kPlainSize) return std::nullopt;
    const uint8_t* subFormat = bytes + 24;
    if (subFormat[1] != 0 || subFormat[2] != 0 || subFormat[3] != 0) return std::nullopt;
    for (size_t i = 0; i < sizeof kSubFormatTail; ++i) {
      if (subFormat[2 + i] != kSubFormatTail[i]) return std::nullopt;
    }
    // Bytes 1 to 15 are verified by now, so byte 0 alone tells the sub-formats apart.
    tag = subFormat[0];
  }
  AudioFormat f;
  if (tag == kTagFloat && bits == 32) {
    f.type = SampleType::Float32;
  } else if (tag == kTagPcm && bits == 16) {
    f.type = SampleType::Int16;
  } else if (tag == kTagPcm && bits == 24) {
    f.type = SampleType::Int24;
  } else if (tag == kTagPcm && bits == 32) {
    f.type = SampleType::Int32;
  } else {
    return std::nullopt;
  }
  f.rate = rate;
  f.channels = channels;
  f.blockAlign = blockAlign;
  if (!isUsable(f)) return std::nullopt;
  return f;
}

}  // namespace quillora::media
