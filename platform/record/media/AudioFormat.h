// A capture format as the audio framer reads it, and its reading from the bytes of a
// WAVEFORMATEX or WAVEFORMATEXTENSIBLE (plain PCM or float, or the extensible form of
// either), as a mix format arrives. Portable: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace quillora::media {

enum class SampleType { Float32, Int16, Int24, Int32 };

struct AudioFormat {
  SampleType type = SampleType::Int16;
  uint32_t rate = 0;        // frames per second
  uint16_t channels = 0;    // 1..8
  uint16_t blockAlign = 0;  // bytes of one frame, all channels
};

// Bytes of one sample of the type.
uint32_t sampleBytes(SampleType type);

// The format of a WAVEFORMATEX (tag 1 PCM or 3 IEEE float) or WAVEFORMATEXTENSIBLE (tag
// 0xFFFE, sub-format PCM or IEEE float) of `size` bytes. Nothing for any other tag or
// sub-format, bits other than 16/24/32 PCM or 32 float, 0 or more than 8 channels, a rate
// of 0 or above 384 kHz, a block that is not channels x sample bytes, or bytes short of
// the form the tag names.
std::optional<AudioFormat> readWaveFormat(const uint8_t* bytes, size_t size);

// Whether the framer takes the format (the same limits as readWaveFormat).
bool isUsable(const AudioFormat& format);

}  // namespace quillora::media
