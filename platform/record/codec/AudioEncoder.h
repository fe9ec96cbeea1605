// The recorder's AAC encoder: frames of 1024 samples of 48 kHz 16-bit stereo in, raw
// AAC-LC frames out (no ADTS headers: the MP4 track's AudioSpecificConfig describes them).
// vo-aacenc underneath, at 192 kbit/s.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace quillora::codec {

class AudioEncoder {
 public:
  static constexpr uint32_t kRate = 48000;
  static constexpr uint32_t kChannels = 2;
  static constexpr uint32_t kFrameSamples = 1024;
  static constexpr int kBitRate = 192000;  // 24,000 bytes a second
  // The library's delay: decoded, the first sample given comes out this many samples in
  // (a frame of priming and its 576-sample look-ahead). A file must tell players to drop them.
  static constexpr uint32_t kPrimingSamples = 1600;

  AudioEncoder();
  ~AudioEncoder();
  AudioEncoder(const AudioEncoder&) = delete;
  AudioEncoder& operator=(const AudioEncoder&) = delete;

  bool open();
  void close();
  bool isOpen() const { return handle_ != nullptr; }

  // One frame: kFrameSamples x kChannels interleaved samples. Its AAC frame replaces
  // out's bytes. False when the encoder is not open or the library fails.
  bool encode(const int16_t* samples, std::vector<uint8_t>& out);

  // The track's AudioSpecificConfig: AAC-LC, 48 kHz, two channels (11 90).
  static std::array<uint8_t, 2> audioSpecificConfig();

 private:
  void* handle_ = nullptr;  // the library's codec handle, owned
  void* api_ = nullptr;     // its function table, owned
  void* memory_ = nullptr;  // its memory operator, owned
};

}  // namespace quillora::codec
