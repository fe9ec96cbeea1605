// The bytes a sound capture thread hands to a streaming thread: whole frames only, so a
// full buffer drops the newest frames and never half of one (which would swap the
// channels of everything after it). Not locked: the owner holds its lock around each call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillora::avi {

class SoundBuffer {
 public:
  static constexpr size_t kCapacity = 0x100000;  // 1 MiB

  explicit SoundBuffer(uint32_t blockAlign = 4, size_t capacity = kCapacity);

  void setBlockAlign(uint32_t blockAlign) { blockAlign_ = blockAlign == 0 ? 1 : blockAlign; }
  // Appends as many of frames as fit whole; returns the frames appended.
  uint32_t append(const uint8_t* data, uint32_t frames);
  // Moves up to room bytes (whole frames) into out and empties the buffer of them.
  size_t take(uint8_t* out, size_t room);
  void clear() { fill_ = 0; }
  size_t size() const { return fill_; }

 private:
  std::vector<uint8_t> bytes_;
  size_t fill_ = 0;
  uint32_t blockAlign_;
};

}  // namespace quillora::avi
