/*
 * Builds a message at the end of the caller's buffer, so several can follow one another; text goes
 * through the byte overload.
 */
#include "cast/channel/ChannelMessage.h"

namespace quillora::cast::channel {

void appendMessage(std::vector<uint8_t>& out, Kind kind, const uint8_t* data, size_t length) {
  out.push_back(static_cast<uint8_t>(kind));
  const uint32_t n = static_cast<uint32_t>(length);
  // Length 300 goes out as 2C 01 00 00.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(n >> (8 * i)));
  if (length > 0) out.insert(out.end(), data, data + length);
}

void appendMessage(std::vector<uint8_t>& out, Kind kind, std::string_view text) {
  appendMessage(out, kind, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace quillora::cast::channel
