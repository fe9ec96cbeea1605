// The normal pen's costs: its record written and parsed for a page of 1,000 objects of
// 50 points (MB/s); one eraser path across 100 objects; and the ink latency of a 240 Hz
// pen stroke of 1,000 points on a 1920 x 1080 and a 3840 x 2160 view through the real
// worker thread, from a point being queued to its pixels composited into the view's 32-bit
// layer (median and 99th percentile in microseconds), alone and beside a load of busy
// threads, with the CPU time the drawing costs, and the points per second the road takes
// when the points come as fast as they can.
#include <benchmark/benchmark.h>

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/bitmap/wBitmap32.h"
#include "platform/bitmap/wBitmap8.h"
#include "platform/stroke/pens/normal/StrokeDrawNormal.h"
#include "platform/stroke/engine/StrokeTestSupport.h"
#include "platform/stroke/pens/normal/InkBenchSupport.h"

namespace quillora {
namespace stroke {
namespace {

using Clock = std::chrono::steady_clock;
using benchsupport::cpuSeconds;
using benchsupport::Load;
using benchsupport::reportLatency;
using document::QuilloraPoint;
using Object = StrokeDrawNormal::MyObject;

constexpr int kViewWidth = 1920;
constexpr int kViewHeight = 1080;

// A page of 1,000 objects of 50 points, wavy lines spread over the page, each with a few
// eraser points as after some erasing.
std::vector<Ptr<Object>> page() {
  std::vector<Ptr<Object>> objects;
  for (int n = 0; n < 1000; ++n) {
    Ptr<Object> o = new Object(0, 3.0f, 0xFF203040, 0);
    o->setId(1000 + n);
    const float x0 = static_cast<float>(n % 25) * 75.0f, y0 = static_cast<float>(n / 25) * 26.0f;
    for (int i = 0; i < 50; ++i) {
      const float t = static_cast<float>(i);
      o->addPoint(QuilloraPoint{i == 49 ? 1 : 0, x0 + 1.4f * t, y0 + 8.0f * std::sin(t * 0.3f)});
    }
    objects.push_back(o);
  }
  return objects;
}

void BM_RecordWrite(benchmark::State& state) {
  const std::vector<Ptr<Object>> objects = page();
  int64_t bytes = 0;
  for (auto _ : state) {
    for (const Ptr<Object>& o : objects) {
      const Bytes record = o->toBin();
      bytes += record.size();
      benchmark::DoNotOptimize(record.data());
    }
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_RecordWrite)->Unit(benchmark::kMillisecond);

void BM_RecordParse(benchmark::State& state) {
  std::vector<Bytes> records;
  for (const Ptr<Object>& o : page()) records.push_back(o->toBin());
  int64_t bytes = 0;
  for (auto _ : state) {
    for (const Bytes& record : records) {
      Ptr<document::QuilloraObject> o = Object::fromBytes(0x2010, record);
      benchmark::DoNotOptimize(o.get());
      bytes += record.size();
    }
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_RecordParse)->Unit(benchmark::kMillisecond);

// One eraser path of 60 points, 24 page units wide, down across 100 objects of the view,
// as the eraser applies it to each unlocked object of the page with one work bitmap.
void BM_EraseAcross100Objects(benchmark::State& state) {
  std::vector<Ptr<Object>> objects;
  for (int n = 0; n < 100; ++n) {
    Ptr<Object> o = new Object(0, 4.0f, 0xFF000000, 0);
    const float y = 10.0f + 10.5f * n;
    for (int i = 0; i < 50; ++i) o->addPoint(QuilloraPoint{i == 49 ? 1 : 0, 600.0f + 14.0f * i, y + 3.0f * std::sin(i * 0.5f)});
    objects.push_back(o);
  }
  CArray<document::QuilloraWidthPoint> path;
  for (int i = 0; i < 60; ++i) {
    path.Add(document::QuilloraWidthPoint{i == 59 ? 1 : 0, 700.0f + 8.0f * i, 18.0f * i, 24.0f});
  }
  Ptr<bitmap::wBitmap8> work = bitmap::wBitmap8::create(kViewWidth, kViewHeight);
  int cut = 0;
  for (auto _ : state) {
    cut = 0;
    for (const Ptr<Object>& o : objects) {
      Ptr<document::QuilloraObject> result = o->erase(path, Matrix23(), work.get());
      cut += result != o ? 1 : 0;
    }
  }
  state.counters["objects_cut"] = cut;
}
BENCHMARK(BM_EraseAcross100Objects)->Unit(benchmark::kMillisecond);

// A view that composites each update's box into its 32-bit layer, as the board views do.
class CompositingView : public StrokeNotifyHandler {
 public:
  CompositingView(int width, int height) : layer(bitmap::wBitmap32::create(width, height)) { layer->Clear(); }
  int Stroke_OnUpdate(Stroke* stroke, int level) override {
    IRect box = stroke->takeDirtyRect(level);
    if (box.isEmpty()) return 0;
    stroke->draw(layer.get(), Stroke::kInkLayer, nullptr, box, 0, 0);
    ++composited;
    return 0;
  }
  void Stroke_OnStroke(Stroke*, BOOL) override {}

  Ptr<bitmap::wBitmap32> layer;
  int composited = 0;
};

// The path of a pen moving at about 700 view pixels a second, sampled at 240 Hz.
std::vector<std::pair<float, float>> penPath() {
  std::vector<std::pair<float, float>> points;
  for (int i = 0; i <= 1000; ++i) {
    const float t = static_cast<float>(i);
    points.emplace_back(200.0f + 1.5f * t + 60.0f * std::sin(t * 0.05f), 540.0f + 380.0f * std::sin(t * 0.006f));
  }
  return points;
}

struct InkRoad {
  InkRoad(int width = kViewWidth, int height = kViewHeight)
      : view(width, height), worker(new StrokeWorker(&view, StrokeWorker::kPenWorker)) {
    Ptr<ToolInfo> tool = StrokeDrawNormal::createToolInfo(500);
    tool->prepare(worker.get(), width, height);
    stroke = tool->createStroke(worker.get(), LineInfo::fromBytes(SolidLineInfo::toBytes(4.0f, 0xFF000000)), Matrix23());
  }
  ~InkRoad() {
    stroke->free();
    worker->detachNotify();
  }
  // The UI thread's loop: dispatches until n composites have been made in all.
  bool runUntilComposited(int n) {
    while (view.composited < n) {
      if (!dispatcher.awaitWakes(1)) return false;
      dispatcher.runWakes();
    }
    return true;
  }

  testsupport::UiDispatcher dispatcher;
  CompositingView view;
  Ptr<StrokeWorker> worker;
  Ptr<Stroke> stroke;
};

// Each point queued at its 240 Hz time; its latency ends when the view has composited
// its box. Arguments: the view's height (1080 or 2160, 16:9) and the number of busy
// threads beside it (the core count for a loaded machine).
// cpu_ms_per_s: the CPU time of the process but for the load, per second of drawing.
void BM_InkLatency240Hz(benchmark::State& state) {
  const std::vector<std::pair<float, float>> points = penPath();
  const int height = static_cast<int>(state.range(0));
  std::vector<double> micros;
  double cpuPerSecond = 0;
  for (auto _ : state) {
    InkRoad road(height * 16 / 9, height);
    micros.clear();
    Load load(static_cast<int>(state.range(1)));
    const double cpuBefore = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - load.cpu();
    const Clock::time_point start = Clock::now();
    for (size_t i = 0; i < points.size(); ++i) {
      std::this_thread::sleep_until(start + std::chrono::microseconds(static_cast<int64_t>(i) * 1000000 / 240));
      const Clock::time_point queued = Clock::now();
      if (i == 0) {
        road.stroke->down(1, points[i].first, points[i].second, -1, 0);
      } else {
        road.stroke->move(1, points[i].first, points[i].second, -1, 0);
      }
      if (!road.runUntilComposited(static_cast<int>(i) + 1)) {
        state.SkipWithError("the road stalled");
        return;
      }
      micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - queued).count());
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpuAfter = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - load.cpu();
    cpuPerSecond = (cpuAfter - cpuBefore) * 1000.0 / seconds;
  }
  reportLatency(state, micros, cpuPerSecond);
}
void inkLatencyArgs(benchmark::internal::Benchmark* b) {
  const int64_t cores = std::max(1u, std::thread::hardware_concurrency());
  for (int64_t height : {1080, 2160}) {
    for (int64_t load : {int64_t{0}, cores}) b->Args({height, load});
  }
}
BENCHMARK(BM_InkLatency240Hz)
    ->ArgNames({"height", "load"})
    ->Apply(inkLatencyArgs)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same stroke queued at once: how many points a second the road renders and
// composites.
void BM_InkThroughput(benchmark::State& state) {
  const std::vector<std::pair<float, float>> points = penPath();
  int64_t done = 0;
  for (auto _ : state) {
    InkRoad road;
    road.stroke->down(1, points[0].first, points[0].second, -1, 0);
    for (size_t i = 1; i < points.size(); ++i) road.stroke->move(1, points[i].first, points[i].second, -1, 0);
    // Updates collapse while the UI thread is busy: run them until the last point is
    // rendered, then once more for its composite.
    auto* pen = static_cast<StrokeDrawNormal*>(road.stroke.get());
    while (pen->pointsOf(1).GetSize() < static_cast<int>(points.size())) {
      if (!road.dispatcher.awaitWakes(1)) {
        state.SkipWithError("the road stalled");
        return;
      }
      road.dispatcher.runWakes();
    }
    road.dispatcher.runWakes();
    done += static_cast<int64_t>(points.size());
  }
  state.counters["points/s"] = benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InkThroughput)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace stroke
}  // namespace quillora
