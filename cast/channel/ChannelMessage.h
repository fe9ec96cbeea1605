// The messages of a cast's picture channel, one TCP connection per accepted client:
// u8 kind, u32 little-endian length, then that many bytes. The client speaks first with
// its session token; the server answers nothing until the token and the client's
// address match an accepted peer, and then only asks for key frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quillora::cast::channel {

enum class Kind : uint8_t {
  kHello = 1,     // client: the 32-character session token
  kFrame = 2,     // client: one frame of the tile format
  kKeyFrame = 3,  // server: send a key frame next (no bytes)
};

constexpr size_t kHeaderSize = 5;
constexpr uint32_t kMaxHelloBytes = 64;
// A key frame of 8192 x 8192 that zlib could not shrink, with its records: nothing a
// client sends may be larger.
constexpr uint32_t kMaxFrameBytes = 8192u * 8192u * 4u + 8192u * 160u + 64u;

// Appends one message.
void appendMessage(std::vector<uint8_t>& out, Kind kind, const uint8_t* data, size_t length);
void appendMessage(std::vector<uint8_t>& out, Kind kind, std::string_view text);

}  // namespace quillora::cast::channel
