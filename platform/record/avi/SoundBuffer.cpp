/*
 * Keeps the waiting bytes at the front of a fixed store, with fill_ as their count: append writes
 * behind them and take removes the oldest.
 */
#include "platform/record/avi/SoundBuffer.h"

#include <algorithm>
#include <cstring>

namespace quillora::avi {

SoundBuffer::SoundBuffer(uint32_t blockAlign, size_t capacity) : bytes_(capacity), blockAlign_(1) {
  setBlockAlign(blockAlign);
}

uint32_t SoundBuffer::append(const uint8_t* data, uint32_t frames) {
  // Rounds down to whole frames: 2 free bytes with frames of 4 give 0.
  const size_t room = (bytes_.size() - fill_) / blockAlign_;
  const uint32_t taken = static_cast<uint32_t>(std::min<size_t>(frames, room));
  const size_t bytes = static_cast<size_t>(taken) * blockAlign_;
  if (bytes == 0) return 0;
  if (data == nullptr) {
    std::memset(bytes_.data() + fill_, 0, bytes);
  } else {
    std::memcpy(bytes_.data() + fill_, data, bytes);
  }
  fill_ += bytes;
  return taken;
}

size_t SoundBuffer::take(uint8_t* out, size_t room) {
  const size_t bytes = std::min(fill_, room - room % blockAlign_);
  std::memcpy(out, bytes_.data(), bytes);
  // The two ranges can overlap, which memcpy does not allow.
  std::memmove(bytes_.data(), bytes_.data() + bytes, fill_ - bytes);
  fill_ -= bytes;
  return bytes;
}

}  // namespace quillora::avi
