// Reads the whole HTTP/1.1 response of one update exchange, as collected until the
// server closed the connection: the status line, Content-Length, a chunked body (decoded
// in place) and the installer name of a Content-Disposition line. The bytes come from
// the network; every length is checked against the bytes that are there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quillora::update {

struct HttpReply {
  static constexpr size_t kMaxHeader = 64 * 1024;
  static constexpr int64_t kMaxContentLength = 256 * 1024 * 1024;
  // What a receiver keeps at most: the largest body with its header and chunk lines.
  static constexpr size_t kMaxReceived = static_cast<size_t>(kMaxContentLength) + 2 * kMaxHeader;

  enum class Fault {
    kNone,
    kBrokenPacket,   // no end of header, or no byte after it
    kServerStatus,   // a status other than 200 (status says which; 0 when none came)
    kUnknownLength,  // neither Content-Length nor chunked
    kBrokenChunk,    // a chunk size that is malformed, runs past the data, or no last chunk
    kShortData,      // fewer body bytes than Content-Length
    kTooLarge,       // header, Content-Length or data beyond the limits above
  };

  int32_t status = 0;
  size_t body = 0;    // offset of the body in the buffer
  size_t length = 0;  // bytes of the body
  // The name of a Content-Disposition "filename=", quotes and blanks dropped at both ends;
  // empty when none came. Unchecked: the caller checks it as an installer name.
  std::string dispositionName;

  // Reads received (a chunked body is decoded in place, so the buffer changes).
  static Fault parse(std::vector<uint8_t>& received, HttpReply& out);
  static const char* faultName(Fault fault);
};

}  // namespace quillora::update
