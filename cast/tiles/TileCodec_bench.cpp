// The sender's and the receiver's work per frame at 1080p, beside a plain copy of the
// frame: a still slide (compare only), a stroke update, a key frame, and the receiver's
// unpacking of a key frame and of a stroke update.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "cast/tiles/SyntheticSlide.h"
#include "cast/tiles/TileDecoder.h"
#include "cast/tiles/TileEncoder.h"

namespace quillora::cast::tiles {
namespace {

constexpr int32_t kWidth = 1920, kHeight = 1080;

// Each call moves the slide's stroke on by one step, so the order of calls decides which frame is
// which.
std::vector<uint32_t> frameOf(SyntheticSlide& slide) {
  std::vector<uint32_t> p;
  int32_t w = 0, h = 0;
  slide.capture(p, w, h);
  return p;
}

void BM_CopyFrame(benchmark::State& state) {
  SyntheticSlide slide(kWidth, kHeight, 0);
  const std::vector<uint32_t> a = frameOf(slide);
  std::vector<uint32_t> b(a.size());
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size() * 4);
    // Makes the compiler treat the copy as read; otherwise it could drop the memcpy.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(a.size()) * 4);
}
BENCHMARK(BM_CopyFrame);

void BM_EncodeStillSlide(benchmark::State& state) {
  SyntheticSlide slide(kWidth, kHeight, 0);
  const std::vector<uint32_t> a = frameOf(slide);
  TileEncoder encoder(0);
  std::vector<uint8_t> out;
  // The first frame is a key frame and stays outside the timing. The timed ones are stamped 1 ms,
  // so the ten-second key frame never falls due.
  encoder.encode(FrameView{a.data(), kWidth, kHeight, kWidth}, 0, out);
  for (auto _ : state) {
    out.clear();
    encoder.encode(FrameView{a.data(), kWidth, kHeight, kWidth}, 1, out);
  }
  // Counts the pixels looked at, not the bytes put out, so the rate stands beside that of
  // BM_CopyFrame.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(a.size()) * 4);
}
BENCHMARK(BM_EncodeStillSlide);

// Two frames that differ by a stroke grown 40 px, encoded one after the other.
void BM_EncodeStrokeUpdate(benchmark::State& state) {
  SyntheticSlide slide(kWidth, kHeight, 40);
  // Ten frames are passed over, so a has a stroke of 400 px and b one of 440. They differ in x 420
  // to 459, which crosses a tile edge at 448.
  for (int i = 0; i < 10; ++i) frameOf(slide);
  const std::vector<uint32_t> a = frameOf(slide), b = frameOf(slide);
  TileEncoder encoder(0);
  std::vector<uint8_t> out;
  encoder.encode(FrameView{a.data(), kWidth, kHeight, kWidth}, 0, out);
  int64_t tiles = 0;
  bool even = true;
  for (auto _ : state) {
    out.clear();
    // The encoder has just seen a, so b comes first. Taking turns keeps each frame different from
    // the last; the same one twice would send no tiles.
    encoder.encode(FrameView{(even ? b : a).data(), kWidth, kHeight, kWidth}, 1, out);
    tiles += encoder.lastTileCount();
    even = !even;
  }
  // The sum over the run, divided by the iterations; the bytes below are those of the last frame
  // alone.
  state.counters["tiles/frame"] = benchmark::Counter(static_cast<double>(tiles), benchmark::Counter::kAvgIterations);
  state.counters["bytes/frame"] = static_cast<double>(out.size());
}
BENCHMARK(BM_EncodeStrokeUpdate);

void BM_EncodeKeyFrame(benchmark::State& state) {
  SyntheticSlide slide(kWidth, kHeight, 40);
  const std::vector<uint32_t> a = frameOf(slide);
  TileEncoder encoder(0);
  std::vector<uint8_t> out;
  for (auto _ : state) {
    out.clear();
    // Without the request only the first pass would make a key frame, and the rest would time a
    // still slide.
    encoder.requestKeyFrame();
    encoder.encode(FrameView{a.data(), kWidth, kHeight, kWidth}, 0, out);
  }
  state.counters["bytes/frame"] = static_cast<double>(out.size());
  state.counters["tiles/frame"] = static_cast<double>(tilesAcross(kWidth) * tilesAcross(kHeight));
}
BENCHMARK(BM_EncodeKeyFrame)->Unit(benchmark::kMillisecond);

void BM_DecodeKeyFrame(benchmark::State& state) {
  SyntheticSlide slide(kWidth, kHeight, 40);
  const std::vector<uint32_t> a = frameOf(slide);
  TileEncoder encoder(0);
  std::vector<uint8_t> key;
  encoder.encode(FrameView{a.data(), kWidth, kHeight, kWidth}, 0, key);
  TileDecoder decoder;
  // A key frame needs no earlier picture, so the same bytes can be decoded on each pass.
  for (auto _ : state) benchmark::DoNotOptimize(decoder.decode(key.data(), key.size()));
}
BENCHMARK(BM_DecodeKeyFrame)->Unit(benchmark::kMillisecond);

void BM_DecodeStrokeUpdate(benchmark::State& state) {
  SyntheticSlide slide(kWidth, kHeight, 40);
  const std::vector<uint32_t> a = frameOf(slide), b = frameOf(slide);
  TileEncoder encoder(0);
  std::vector<uint8_t> key, delta;
  encoder.encode(FrameView{a.data(), kWidth, kHeight, kWidth}, 0, key);
  encoder.encode(FrameView{b.data(), kWidth, kHeight, kWidth}, 1, delta);
  TileDecoder decoder;
  // A delta is drawn only over a picture of its own size, so the key frame goes in first, untimed.
  decoder.decode(key.data(), key.size());
  for (auto _ : state) benchmark::DoNotOptimize(decoder.decode(delta.data(), delta.size()));
}
BENCHMARK(BM_DecodeStrokeUpdate);

}  // namespace
}  // namespace quillora::cast::tiles
