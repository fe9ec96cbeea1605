// Times a 1080p key frame of the synthetic slide encoded and decoded, turn about, for a
// run by hand under Wine (or natively): the least, median and most of each and the
// decode's median against the encode's. Prints figures only.
// Usage: TileCodecTiming [frames]   (default 25; CTest runs it with 2 to keep it working)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "cast/tiles/SyntheticSlide.h"
#include "cast/tiles/TileDecoder.h"
#include "cast/tiles/TileEncoder.h"

namespace {

using namespace quillora::cast::tiles;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void print(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%-24s least %7.2f ms  median %7.2f ms  most %7.2f ms\n", what, ms.front(), ms[ms.size() / 2], ms.back());
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 25;
  constexpr int32_t kWidth = 1920, kHeight = 1080;
  SyntheticSlide slide(kWidth, kHeight, 40);
  std::vector<uint32_t> pixels;
  int32_t w = 0, h = 0;
  if (!slide.capture(pixels, w, h)) return 1;
  TileEncoder encoder(0);
  TileDecoder decoder;
  std::vector<uint8_t> key;
  std::vector<double> encodeMs, decodeMs, freshEncodeMs, freshDecodeMs;
  for (int i = 0; i < frames; ++i) {
    key.clear();
    encoder.requestKeyFrame();
    Clock::time_point start = Clock::now();
    if (!encoder.encode(FrameView{pixels.data(), w, h, w}, 0, key)) return 1;
    encodeMs.push_back(msSince(start));
    start = Clock::now();
    if (decoder.decode(key.data(), key.size()) != TileDecoder::Result::kDrawn) return 1;
    decodeMs.push_back(msSince(start));
    if (decoder.picture() != pixels) return 1;
    // The first frame of a new sender and of a viewer who joins.
    start = Clock::now();
    {
      TileEncoder fresh(0);
      std::vector<uint8_t> out;
      if (!fresh.encode(FrameView{pixels.data(), w, h, w}, 0, out)) return 1;
    }
    freshEncodeMs.push_back(msSince(start));
    start = Clock::now();
    {
      TileDecoder fresh;
      if (fresh.decode(key.data(), key.size()) != TileDecoder::Result::kDrawn) return 1;
    }
    freshDecodeMs.push_back(msSince(start));
  }
  std::printf("1080p key frame, %zu bytes, %d frames\n", key.size(), frames);
  print("encode", encodeMs);
  print("decode", decodeMs);
  print("first encode", freshEncodeMs);
  print("first decode", freshDecodeMs);
  const auto median = [](std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
  };
  std::printf("decode / encode (medians) %.2f, first decode / first encode %.2f\n",
              median(decodeMs) / median(encodeMs), median(freshDecodeMs) / median(freshEncodeMs));
  return 0;
}
