// The pens' rendering into the coverage mask: a stroke of 1000 line pieces through
// DrawLineTo (changing radius, as under pressure) and DrawLine with equal radii, at widths
// 2, 8 and 32, reported in points per second; the soft discs and dabs of radius 32. The
// strokes take the screen's height as their last argument: 1080 (1920x1080) or 2160
// (3840x2160).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/bitmap/wBitmap8.h"

namespace quillora {
namespace bitmap {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kSegments = 1000;

struct StrokePoint {
  float x, y, r;
};

// A wavy stroke across the screen with points about 3 pixels apart, as a touch screen
// reports them, its radius swinging by 10% around width / 2.
std::vector<StrokePoint> stroke(float width) {
  std::vector<StrokePoint> points;
  for (int i = 0; i <= kSegments; ++i) {
    const float t = static_cast<float>(i);
    points.push_back({100.0f + 1.7f * t, 540.0f + 300.0f * std::sin(t * 0.01f) + 40.0f * std::sin(t * 0.07f),
                      width * 0.5f * (1.0f + 0.1f * std::sin(t * 0.05f))});
  }
  return points;
}

Ptr<wBitmap8> screen(int64_t height = kHeight) {
  Ptr<wBitmap8> b = wBitmap8::create(static_cast<int>(height * 16 / 9), static_cast<int>(height));
  b->Clear();
  return b;
}

void setPointsPerSecond(benchmark::State& state) {
  state.counters["points/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kSegments), benchmark::Counter::kIsRate);
}

void BM_DrawLineToStroke(benchmark::State& state) {
  const std::vector<StrokePoint> points = stroke(static_cast<float>(state.range(0)));
  Ptr<wBitmap8> b = screen(state.range(1));
  IRect dirty;
  for (auto _ : state) {
    for (int i = 1; i <= kSegments; ++i) {
      const StrokePoint& p = points[static_cast<size_t>(i - 1)];
      const StrokePoint& q = points[static_cast<size_t>(i)];
      b->DrawLineTo(dirty, p.x, p.y, p.r, q.x, q.y, q.r, 1.0f);
    }
    benchmark::DoNotOptimize(dirty);
  }
  setPointsPerSecond(state);
}
BENCHMARK(BM_DrawLineToStroke)
    ->ArgNames({"width", "height"})
    ->ArgsProduct({{2, 8, 32}, {1080, 2160}})
    ->Unit(benchmark::kMillisecond);

void BM_DrawLineEqualRadiiStroke(benchmark::State& state) {
  const std::vector<StrokePoint> points = stroke(static_cast<float>(state.range(0)));
  const float r = static_cast<float>(state.range(0)) * 0.5f;
  Ptr<wBitmap8> b = screen(state.range(1));
  IRect dirty;
  for (auto _ : state) {
    for (int i = 1; i <= kSegments; ++i) {
      const StrokePoint& p = points[static_cast<size_t>(i - 1)];
      const StrokePoint& q = points[static_cast<size_t>(i)];
      b->DrawLine(dirty, p.x, p.y, r, q.x, q.y, r, 1.0f, nullptr);
    }
    benchmark::DoNotOptimize(dirty);
  }
  setPointsPerSecond(state);
}
BENCHMARK(BM_DrawLineEqualRadiiStroke)
    ->ArgNames({"width", "height"})
    ->ArgsProduct({{2, 8, 32}, {1080, 2160}})
    ->Unit(benchmark::kMillisecond);

// The eraser's path: the same stroke erased from a full mask.
void BM_EraseLineToStroke(benchmark::State& state) {
  const std::vector<StrokePoint> points = stroke(static_cast<float>(state.range(0)));
  Ptr<wBitmap8> b = screen(state.range(1));
  b->FillRect(0, 0, static_cast<int>(state.range(1) * 16 / 9), static_cast<int>(state.range(1)), 255);
  for (auto _ : state) {
    for (int i = 1; i <= kSegments; ++i) {
      const StrokePoint& p = points[static_cast<size_t>(i - 1)];
      const StrokePoint& q = points[static_cast<size_t>(i)];
      benchmark::DoNotOptimize(b->EraseLineTo(p.x, p.y, p.r, q.x, q.y, q.r, 1.0f));
    }
  }
  setPointsPerSecond(state);
}
BENCHMARK(BM_EraseLineToStroke)
    ->ArgNames({"width", "height"})
    ->ArgsProduct({{8}, {1080, 2160}})
    ->Unit(benchmark::kMillisecond);

// A soft disc of radius 32: solid to 28, a rim of 4 (the select tool's and the shadows'
// size), plain and through a profile.
void BM_DrawGradationalCircle32(benchmark::State& state) {
  const bool withProfile = state.range(0) != 0;
  uint8_t profile[1024];
  for (int i = 0; i < 1024; ++i) profile[i] = static_cast<uint8_t>(i / 4);
  Ptr<wBitmap8> b = screen();
  IRect dirty;
  for (auto _ : state) {
    b->DrawGradationalCircle(960.3f, 540.6f, 28.0f, 32.0f, withProfile ? profile : nullptr, &dirty);
    benchmark::DoNotOptimize(dirty);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawGradationalCircle32)->ArgName("profile")->Arg(0)->Arg(1);

// A disc that is all rim: radius 32 soft from the centre.
void BM_FillGradationalCircle32(benchmark::State& state) {
  Ptr<wBitmap8> b = screen();
  for (auto _ : state) {
    IRect clip(0, 0, kWidth, kHeight);
    b->FillGradationalCircle(960.3f, 540.6f, 0.0f, 32.0f, &clip);
    benchmark::DoNotOptimize(clip);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FillGradationalCircle32);

// An airbrush dab of radius 32 through a square-root deposit table.
void BM_AddGradationalCircle32(benchmark::State& state) {
  std::vector<uint8_t> deposit(65536);
  for (int i = 0; i < 65536; ++i) deposit[static_cast<size_t>(i)] = static_cast<uint8_t>(std::sqrt(i));
  Ptr<wBitmap8> b = screen();
  IRect dirty;
  for (auto _ : state) {
    b->addGradationalCircle(960.3f, 540.6f, 32.0f, 40, deposit.data(), &dirty);
    benchmark::DoNotOptimize(dirty);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddGradationalCircle32);

}  // namespace
}  // namespace bitmap
}  // namespace quillora
