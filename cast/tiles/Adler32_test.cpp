// The decoder's own Adler-32 against zlib's: every length around the 16-byte chunks and
// the blocks between reductions, every start offset, and bytes of 0xFF (the largest sums).
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "cast/tiles/Adler32.h"

namespace quillora::cast::tiles {
namespace {

uint32_t zlibSum(const uint8_t* data, size_t size) {
  return static_cast<uint32_t>(adler32(adler32(0L, Z_NULL, 0), data, static_cast<uInt>(size)));
}

TEST(Adler32, MatchesZlibAtEveryLengthOffsetAndFill) {
  std::vector<uint8_t> bytesOfNoise(3 * 5552 + 64);
  uint32_t x = 99;
  for (uint8_t& b : bytesOfNoise) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
  const std::vector<uint8_t> noise = bytesOfNoise, full(noise.size(), 0xFF);
  for (const std::vector<uint8_t>* bytes : {&noise, &full}) {
    for (size_t offset = 0; offset < 16; ++offset) {
      for (size_t size = 0; size + offset <= bytes->size(); size += (size < 80 || size % 5552 < 40 || size % 5552 > 5512) ? 1 : 97) {
        ASSERT_EQ(adler32Of(bytes->data() + offset, size), zlibSum(bytes->data() + offset, size))
            << (bytes == &full ? "0xFF" : "noise") << " offset " << offset << " size " << size;
      }
    }
  }
  // A sum carried on from the bytes before, split anywhere.
  for (size_t split : {size_t{1}, size_t{15}, size_t{16}, size_t{5551}, size_t{5553}, size_t{9000}}) {
    EXPECT_EQ(adler32Of(full.data() + split, full.size() - split, adler32Of(full.data(), split)),
              zlibSum(full.data(), full.size()))
        << "split " << split;
  }
  // A whole 4K frame of 0xFF: many blocks between reductions.
  const std::vector<uint8_t> frame(size_t{3840} * 2160 * 4, 0xFF);
  EXPECT_EQ(adler32Of(frame.data(), frame.size()), zlibSum(frame.data(), frame.size()));
}

}  // namespace
}  // namespace quillora::cast::tiles
