/*
 * Checks that message boundaries do not depend on how the bytes were cut, and that a refused
 * header ends the stream. One stream of a hello and two frames is replayed at each piece size. A
 * table of single messages then covers both ends and admission.
 */
#include "cast/channel/ChannelReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillora::cast::channel {
namespace {

std::vector<uint8_t> stream() {
  std::vector<uint8_t> s;
  appendMessage(s, Kind::kHello, "00112233445566778899aabbccddeeff");
  const std::vector<uint8_t> frame(300, 7);
  appendMessage(s, Kind::kFrame, frame.data(), frame.size());
  // An empty frame is complete with its five header bytes; the reader judges its size, not its
  // contents.
  appendMessage(s, Kind::kFrame, nullptr, 0);
  return s;
}

// Feeds in pieces of `piece` bytes and collects what comes out, admitting after a hello.
std::vector<std::pair<Kind, size_t>> readAll(const std::vector<uint8_t>& s, size_t piece) {
  ChannelReader reader(ChannelReader::End::kServer);
  std::vector<std::pair<Kind, size_t>> got;
  Kind kind;
  std::vector<uint8_t> bytes;
  for (size_t at = 0; at < s.size(); at += piece) {
    EXPECT_TRUE(reader.feed(s.data() + at, std::min(piece, s.size() - at)));
    while (reader.next(kind, bytes)) {
      got.emplace_back(kind, bytes.size());
      // Admitting between two calls of next matters: the first frame may already be buffered, and
      // next would break the stream on it.
      if (kind == Kind::kHello) reader.admit();
    }
  }
  return got;
}

TEST(ChannelReader, EverySplitOfTheStreamGivesTheSameMessages) {
  const std::vector<uint8_t> s = stream();
  const std::vector<std::pair<Kind, size_t>> want = {{Kind::kHello, 32}, {Kind::kFrame, 300}, {Kind::kFrame, 0}};
  // The stream is 37 + 305 + 5 = 347 bytes, so the pieces run from single bytes to everything in
  // one feed.
  for (size_t piece = 1; piece <= s.size(); ++piece) EXPECT_EQ(readAll(s, piece), want) << piece;
}

TEST(ChannelReader, KindsAndSizesBeyondAnEndsLimitBreakTheStream) {
  struct Case {
    const char* what;
    ChannelReader::End end;
    bool admitted;
    std::vector<uint8_t> bytes;
    bool ok;
  };
  // The bytes {2, 1, 0, 0, 0, 9} are a frame of length 1 holding 9. A refused row can stop after
  // its header, which alone decides.
  const Case cases[] = {
      {"a frame before the hello", ChannelReader::End::kServer, false, {2, 1, 0, 0, 0, 9}, false},
      {"a frame after it", ChannelReader::End::kServer, true, {2, 1, 0, 0, 0, 9}, true},
      {"a hello of 65 bytes", ChannelReader::End::kServer, false, {1, 65, 0, 0, 0}, false},
      {"a frame of 4 GiB", ChannelReader::End::kServer, true, {2, 0xFF, 0xFF, 0xFF, 0xFF}, false},
      {"unknown kind", ChannelReader::End::kServer, true, {9, 0, 0, 0, 0}, false},
      {"a key-frame ask at the server", ChannelReader::End::kServer, true, {3, 0, 0, 0, 0}, false},
      {"a key-frame ask at the client", ChannelReader::End::kClient, false, {3, 0, 0, 0, 0}, true},
      {"a key-frame ask with bytes", ChannelReader::End::kClient, false, {3, 1, 0, 0, 0, 0}, false},
      {"a frame at the client", ChannelReader::End::kClient, true, {2, 0, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    ChannelReader reader(c.end);
    if (c.admitted) reader.admit();
    reader.feed(c.bytes.data(), c.bytes.size());
    Kind kind;
    std::vector<uint8_t> bytes;
    EXPECT_EQ(reader.next(kind, bytes), c.ok) << c.what;
    // next also returns false for a message still waiting for bytes, so broken tells a refusal
    // from that.
    EXPECT_EQ(reader.broken(), !c.ok) << c.what;
  }
}

}  // namespace
}  // namespace quillora::cast::channel
