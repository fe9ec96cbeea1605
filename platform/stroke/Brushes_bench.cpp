// The brushes' costs beside the normal pen's: the airbrush's dab rate (its renderer laying
// the dabs of a 1,000-point stroke into a 1920 x 1080 coverage bitmap), and the points per
// second of a 1,000-point stroke of width 32 through the real worker thread, rendered and
// composited into the view's 32-bit layer, for the watercolour brush (whose young points
// grow, so each point redraws the last 250 ms of the stroke), the airbrush and the normal
// pen. The points come at once with 240 Hz time stamps.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/bitmap/wBitmap32.h"
#include "platform/stroke/Pens.h"
#include "platform/stroke/pens/airbrush/StrokeDrawAirbrush.h"
#include "platform/stroke/pens/normal/StrokeDrawNormal.h"
#include "platform/stroke/pens/watercolor/StrokeDrawWatercolorBrush.h"
#include "platform/stroke/engine/StrokeTestSupport.h"

namespace quillora {
namespace stroke {
namespace {

constexpr int kViewWidth = 1920;
constexpr int kViewHeight = 1080;
constexpr uint32_t kTicksPerPoint = 4;  // about 240 Hz

// The path of a pen moving at about 700 view pixels a second, sampled at 240 Hz.
std::vector<std::pair<float, float>> penPath() {
  std::vector<std::pair<float, float>> points;
  for (int i = 0; i <= 1000; ++i) {
    const float t = static_cast<float>(i);
    points.emplace_back(200.0f + 1.5f * t + 60.0f * std::sin(t * 0.05f), 540.0f + 380.0f * std::sin(t * 0.006f));
  }
  return points;
}

// Dabs of the airbrush's renderer, state.range(0) wide: the stroke's points with the
// opacities of a moderate flow; dabs/s counts the dabs laid, as the renderer spaces them.
void BM_AirbrushDabs(benchmark::State& state) {
  const float width = static_cast<float>(state.range(0));
  Ptr<StrokeDrawAirbrush::Drawable> drawable =
      StrokeDrawAirbrush::createDrawable(nullptr, width, 0xFF2050C0, kViewWidth, kViewHeight, Matrix23());
  CArray<StrokeDrawAirbrush::Point> points;
  int64_t dabsPerStroke = 0;
  const std::vector<std::pair<float, float>> path = penPath();
  for (size_t i = 0; i < path.size(); ++i) {
    points.Add(StrokeDrawAirbrush::Point{i + 1 == path.size() ? 1 : 0, path[i].first, path[i].second, 24});
    if (i > 0) {
      const float d = std::hypot(path[i].first - path[i - 1].first, path[i].second - path[i - 1].second);
      dabsPerStroke += std::max<int64_t>(1, static_cast<int64_t>(std::ceil(d / (drawable->radius() * 0.5f))));
    }
  }
  int64_t dabs = 0;
  for (auto _ : state) {
    IRect box(0, 0, kViewWidth, kViewHeight);
    drawable->renderPoints(points, 0, -1, box);
    benchmark::DoNotOptimize(box);
    dabs += dabsPerStroke;
  }
  state.counters["dabs/s"] = benchmark::Counter(static_cast<double>(dabs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AirbrushDabs)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

// A view that composites each update's box into its 32-bit layer, as the board views do.
class CompositingView : public StrokeNotifyHandler {
 public:
  CompositingView() : layer(bitmap::wBitmap32::create(kViewWidth, kViewHeight)) { layer->Clear(); }
  int Stroke_OnUpdate(Stroke* stroke, int level) override {
    IRect box = stroke->takeDirtyRect(level);
    if (box.isEmpty()) return 0;
    stroke->draw(layer.get(), Stroke::kInkLayer, nullptr, box, 0, 0);
    return 0;
  }
  void Stroke_OnStroke(Stroke*, BOOL) override {}

  Ptr<bitmap::wBitmap32> layer;
};

// The stroke of the tool and style, queued at once; the UI thread runs the updates until
// the worker has taken every point (stored is how many points it keeps of them), then once
// more for the last composite.
template <class Pen>
void inkThroughput(benchmark::State& state, const Bytes& toolId, const Bytes& style, int stored) {
  installPens();
  const std::vector<std::pair<float, float>> path = penPath();
  int64_t done = 0;
  for (auto _ : state) {
    testsupport::UiDispatcher dispatcher;
    CompositingView view;
    Ptr<StrokeWorker> worker = new StrokeWorker(&view, StrokeWorker::kPenWorker);
    Ptr<ToolInfo> tool = ToolInfo::create(toolId);
    tool->prepare(worker.get(), kViewWidth, kViewHeight);
    Ptr<Stroke> stroke = tool->createStroke(worker.get(), LineInfo::fromBytes(style), Matrix23());
    auto* pen = static_cast<Pen*>(stroke.get());
    stroke->down(1, path[0].first, path[0].second, -1, 0);
    for (size_t i = 1; i < path.size(); ++i) {
      stroke->move(1, path[i].first, path[i].second, -1, static_cast<uint32_t>(i) * kTicksPerPoint);
    }
    bool stalled = false;
    while (pen->pointsOf(1).GetSize() < stored) {
      if (!dispatcher.awaitWakes(1)) {
        stalled = true;
        break;
      }
      dispatcher.runWakes();
    }
    dispatcher.runWakes();
    stroke->free();
    worker->detachNotify();
    if (stalled) {
      state.SkipWithError("the road stalled");
      return;
    }
    done += static_cast<int64_t>(path.size());
  }
  state.counters["points/s"] = benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
}

void BM_WatercolourThroughputWidth32(benchmark::State& state) {
  inkThroughput<StrokeDrawWatercolorBrush>(state, StrokeDrawWatercolorBrush::toolBytes(),
                                           SolidLineInfo::toBytes(32.0f, 0xFF2080C0), 1001);
}
BENCHMARK(BM_WatercolourThroughputWidth32)->Unit(benchmark::kMillisecond)->UseRealTime();

// The touch's first sample lays no point.
void BM_AirbrushThroughputWidth32(benchmark::State& state) {
  inkThroughput<StrokeDrawAirbrush>(state, StrokeDrawAirbrush::toolBytes(),
                                    FogLineInfo::toBytes(32.0f, 0xFF2050C0, 128), 1000);
}
BENCHMARK(BM_AirbrushThroughputWidth32)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NormalThroughputWidth32(benchmark::State& state) {
  inkThroughput<StrokeDrawNormal>(state, StrokeDrawNormal::toolBytes(500), SolidLineInfo::toBytes(32.0f, 0xFF000000),
                                  1001);
}
BENCHMARK(BM_NormalThroughputWidth32)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace stroke
}  // namespace quillora
