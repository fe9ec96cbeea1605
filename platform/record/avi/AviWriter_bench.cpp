// The AVI writer's own cost besides the disk: a frame's chunk and index entry, and a
// second of frames with the header patch that ends it, on a sink that drops the bytes.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/record/avi/AviWriter.h"

namespace quillora::avi {
namespace {

class NullSink : public AviSink {
 public:
  bool writeAt(uint64_t, const void*, uint32_t) override { return true; }
  bool truncate(uint64_t) override { return true; }
};

VideoFormat format() {
  VideoFormat video;
  video.width = 1920;
  video.height = 1080;
  video.bitCount = 8;
  video.compression = 1;  // RLE8: frames of varying size
  video.frameDuration = 333333;
  return video;
}

// Memory copies of the same size, for comparison on a shared machine.
void BM_CopyFrameBaseline(benchmark::State& state) {
  std::vector<uint8_t> frame(static_cast<size_t>(state.range(0)), 7);
  std::vector<uint8_t> target(frame.size());
  for (auto _ : state) {
    std::copy(frame.begin(), frame.end(), target.begin());
    benchmark::DoNotOptimize(target.data());
  }
}
BENCHMARK(BM_CopyFrameBaseline)->Arg(64 * 1024);

void BM_WriteFrame(benchmark::State& state) {
  NullSink sink;
  AviWriter writer(sink, format(), nullptr);
  writer.start();
  std::vector<uint8_t> frame(static_cast<size_t>(state.range(0)), 7);
  for (auto _ : state) benchmark::DoNotOptimize(writer.writeVideo(frame.data(), static_cast<uint32_t>(frame.size()), true));
}
BENCHMARK(BM_WriteFrame)->Arg(64 * 1024);

// Thirty frames: one second, ended by the patch of the sizes and counts.
void BM_WriteSecondWithPatch(benchmark::State& state) {
  NullSink sink;
  AviWriter writer(sink, format(), nullptr);
  writer.start();
  std::vector<uint8_t> frame(1024, 7);
  for (auto _ : state) {
    for (int i = 0; i < 30; ++i) writer.writeVideo(frame.data(), static_cast<uint32_t>(frame.size()), true);
  }
}
BENCHMARK(BM_WriteSecondWithPatch);

}  // namespace
}  // namespace quillora::avi
