// RGB32 to I420 at screen sizes, 1:1 and 2:1, beside a memcpy of the same RGB32 frame
// (the yardstick on a shared machine: compare the ratio, not the figure).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/record/media/Rgb32ToI420.h"

namespace quillora::media {
namespace {

// The i / 4093 term shifts the pattern, which would otherwise repeat every 256 bytes. The data is
// the same on every run.
std::vector<uint8_t> frame(int32_t w, int32_t h) {
  std::vector<uint8_t> p(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i * 7 + i / 4093);
  return p;
}

// Divisor 1 takes the direct rows and 2 the box average. The divided sides must be even: i420Size
// gives 0 for odd ones, and the loop would then time only a refusal.
void convert(benchmark::State& state, int32_t w, int32_t h, int divisor) {
  const auto p = frame(w, h);
  // The picture only points into p, so p has to outlive the loop. Its rows are read from the last
  // one in memory to the first.
  const Rgb32Picture source{p.data(), p.size(), w, h, w * 4, true};
  std::vector<uint8_t> out(i420Size(w / divisor, h / divisor));
  for (auto _ : state) {
    benchmark::DoNotOptimize(rgb32ToI420(source, w / divisor, h / divisor, out.data(), out.size()));
    // Makes the compiler treat the bytes written to out as used, so the writes stay in the loop.
    benchmark::ClobberMemory();
  }
}

void copy(benchmark::State& state, int32_t w, int32_t h) {
  const auto p = frame(w, h);
  std::vector<uint8_t> out(p.size());
  for (auto _ : state) {
    std::memcpy(out.data(), p.data(), p.size());
    benchmark::ClobberMemory();
  }
}

void Memcpy1080p(benchmark::State& s) { copy(s, 1920, 1080); }
void Rgb32ToI420_1080p_1to1(benchmark::State& s) { convert(s, 1920, 1080, 1); }
void Rgb32ToI420_1080p_2to1(benchmark::State& s) { convert(s, 1920, 1080, 2); }
// 1280 x 720 is neither the full nor the half size, so this times the bilinear road. The scaler is
// built inside each call, so its row buffers and column table are part of the time.
void Rgb32ToI420_1080p_to720p(benchmark::State& s) {
  const auto p = frame(1920, 1080);
  const Rgb32Picture source{p.data(), p.size(), 1920, 1080, 1920 * 4, true};
  std::vector<uint8_t> out(i420Size(1280, 720));
  for (auto _ : s) benchmark::DoNotOptimize(rgb32ToI420(source, 1280, 720, out.data(), out.size()));
}
void Memcpy4K(benchmark::State& s) { copy(s, 3840, 2160); }
void Rgb32ToI420_4K_1to1(benchmark::State& s) { convert(s, 3840, 2160, 1); }
void Rgb32ToI420_4K_2to1(benchmark::State& s) { convert(s, 3840, 2160, 2); }

BENCHMARK(Memcpy1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(Rgb32ToI420_1080p_1to1)->Unit(benchmark::kMillisecond);
BENCHMARK(Rgb32ToI420_1080p_2to1)->Unit(benchmark::kMillisecond);
BENCHMARK(Rgb32ToI420_1080p_to720p)->Unit(benchmark::kMillisecond);
BENCHMARK(Memcpy4K)->Unit(benchmark::kMillisecond);
BENCHMARK(Rgb32ToI420_4K_1to1)->Unit(benchmark::kMillisecond);
BENCHMARK(Rgb32ToI420_4K_2to1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillora::media
