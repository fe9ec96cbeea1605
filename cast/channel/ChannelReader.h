// Cuts a byte stream into channel messages, whatever the TCP segments: bytes go in as
// they arrive, whole messages come out. Each kind has its own size limit, checked from
// the header before any room is made; an unknown kind or a size beyond its limit breaks
// the stream for good (the connection is then dropped).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cast/channel/ChannelMessage.h"

namespace quillora::cast::channel {

class ChannelReader {
 public:
  // Which kinds this end takes: the server takes a hello and frames, the client only
  // key-frame requests.
  enum class End { kServer, kClient };

  explicit ChannelReader(End end);

  // Feeds bytes; false once the stream is broken (then and after, nothing comes out).
  bool feed(const uint8_t* data, size_t length);
  // The next whole message, if any: true and kind and bytes filled.
  bool next(Kind& kind, std::vector<uint8_t>& bytes);
  bool broken() const { return broken_; }
  // Server end: until the client is admitted only a hello is taken, so a stranger
  // cannot make the server hold a frame's worth of bytes.
  void admit() { admitted_ = true; }

 private:
  bool takes(uint8_t kind, uint32_t length) const;

  const End end_;
  std::vector<uint8_t> buffer_;  // bytes not yet handed out
  size_t start_ = 0;             // where the next message begins in buffer_
  bool broken_ = false;
  bool admitted_ = false;
};

}  // namespace quillora::cast::channel
