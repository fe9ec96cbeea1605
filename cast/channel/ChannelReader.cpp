/*
 * Collects fed bytes in one buffer and cuts whole messages from its front, moving an offset that
 * the following feed turns into an erase. Feeding and cutting judge a header by the same rule. A
 * header that fails it empties the buffer and leaves the reader broken.
 */
#include "cast/channel/ChannelReader.h"

#include <cstring>

namespace quillora::cast::channel {

namespace {

uint32_t lengthAt(const uint8_t* p) {
  return static_cast<uint32_t>(p[1]) | static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]) << 16 |
         static_cast<uint32_t>(p[4]) << 24;
}

}  // namespace

ChannelReader::ChannelReader(End end) : end_(end) {}

bool ChannelReader::takes(uint8_t kind, uint32_t length) const {
  if (end_ == End::kServer) {
    if (kind == static_cast<uint8_t>(Kind::kHello)) return length <= kMaxHelloBytes;
    if (kind == static_cast<uint8_t>(Kind::kFrame)) return admitted_ && length <= kMaxFrameBytes;
    return false;
  }
  return kind == static_cast<uint8_t>(Kind::kKeyFrame) && length == 0;
}

bool ChannelReader::feed(const uint8_t* data, size_t length) {
  if (broken_) return false;
  if (length == 0 || !data) return true;
  // Handed-out bytes are dropped before new ones are kept, so the buffer holds at most
  // one message and what arrived behind it.
  if (start_ > 0) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
  }
  buffer_.insert(buffer_.end(), data, data + length);
  // Only the front header is judged here. Those behind it wait for next, because a frame that
  // arrived together with the hello is acceptable only once the caller has admitted the client.
  if (buffer_.size() >= kHeaderSize && !takes(buffer_[0], lengthAt(buffer_.data()))) {
    broken_ = true;
    buffer_.clear();
  }
  return !broken_;
}

bool ChannelReader::next(Kind& kind, std::vector<uint8_t>& bytes) {
  if (broken_) return false;
  const size_t left = buffer_.size() - start_;
  if (left < kHeaderSize) return false;
  const uint8_t* head = buffer_.data() + start_;
  const uint32_t length = lengthAt(head);
  if (!takes(head[0], length)) {
    broken_ = true;
    buffer_.clear();
    start_ = 0;
    return false;
  }
  // left is at least kHeaderSize here, so the subtraction cannot wrap.
  if (left - kHeaderSize < length) return false;
  kind = static_cast<Kind>(head[0]);
  bytes.assign(head + kHeaderSize, head + kHeaderSize + length);
  start_ += kHeaderSize + length;
  return true;
}

}  // namespace quillora::cast::channel
