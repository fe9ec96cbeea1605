// A 1080p frame's way from the screen copy to the encoder's input, natively: the rows
// turned bottom first into the frame's buffer, then converted to I420 for the encoder.
// Once with fresh buffers for every frame (an 8 MB and a 3 MB one, and a copy of the I420
// picture into the second), once with buffers used again; a memcpy of the frame beside
// them as the yardstick on a shared machine.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/record/media/Rgb32ToI420.h"

namespace quillora::media {
namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr size_t kRow = size_t{kWidth} * 4;
constexpr size_t kFrame = kRow * kHeight;

std::vector<uint8_t> screen() {
  std::vector<uint8_t> p(kFrame);
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i * 7 + i / 4093);
  return p;
}

void bottomFirst(const uint8_t* top, uint8_t* out) {
  for (int32_t i = 0; i < kHeight; ++i) std::memcpy(out + i * kRow, top + (kHeight - 1 - i) * kRow, kRow);
}

void convert(const uint8_t* frame, uint8_t* out, size_t size) {
  const Rgb32Picture source{frame, kFrame, kWidth, kHeight, kWidth * 4, true};
  rgb32ToI420(source, kWidth, kHeight, out, size);
}

void FrameWorkFreshBuffers1080p(benchmark::State& state) {
  const auto top = screen();
  const size_t pictureSize = i420Size(kWidth, kHeight);
  std::vector<uint8_t> picture;
  for (auto _ : state) {
    std::unique_ptr<uint8_t[]> frame(new uint8_t[kFrame]);
    bottomFirst(top.data(), frame.get());
    picture.resize(pictureSize);
    convert(frame.get(), picture.data(), picture.size());
    std::unique_ptr<uint8_t[]> input(new uint8_t[pictureSize]);
    std::memcpy(input.get(), picture.data(), pictureSize);
    benchmark::DoNotOptimize(input.get());
    benchmark::ClobberMemory();
  }
}

void FrameWorkReusedBuffers1080p(benchmark::State& state) {
  const auto top = screen();
  std::vector<uint8_t> frame(kFrame);
  std::vector<uint8_t> input(i420Size(kWidth, kHeight));
  for (auto _ : state) {
    bottomFirst(top.data(), frame.data());
    convert(frame.data(), input.data(), input.size());
    benchmark::DoNotOptimize(input.data());
    benchmark::ClobberMemory();
  }
}

void FrameRowsFreshBuffer1080p(benchmark::State& state) {
  const auto top = screen();
  for (auto _ : state) {
    std::unique_ptr<uint8_t[]> frame(new uint8_t[kFrame]);
    bottomFirst(top.data(), frame.get());
    benchmark::DoNotOptimize(frame.get());
    benchmark::ClobberMemory();
  }
}

void FrameRowsReusedBuffer1080p(benchmark::State& state) {
  const auto top = screen();
  std::vector<uint8_t> frame(kFrame);
  for (auto _ : state) {
    bottomFirst(top.data(), frame.data());
    benchmark::ClobberMemory();
  }
}

void FrameMemcpy1080p(benchmark::State& state) {
  const auto top = screen();
  std::vector<uint8_t> frame(kFrame);
  for (auto _ : state) {
    std::memcpy(frame.data(), top.data(), kFrame);
    benchmark::ClobberMemory();
  }
}

BENCHMARK(FrameMemcpy1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameRowsFreshBuffer1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameRowsReusedBuffer1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameWorkFreshBuffers1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameWorkReusedBuffers1080p)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillora::media
