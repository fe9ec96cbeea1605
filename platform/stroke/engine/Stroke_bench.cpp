// The stroke pipeline's own cost, with a renderer that draws nothing: points per second
// from the UI thread's queue through the worker thread to the dirty box the view takes,
// and the latency from one point being queued to its box being taken (median and 99th
// percentile, in microseconds).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/stroke/engine/StrokeTestSupport.h"

namespace quillora {
namespace stroke {
namespace {

using Clock = std::chrono::steady_clock;

// Grows the contact's box by the point's pixel and asks for its update, as a pen does
// around its drawing.
class NoOpStroke : public Stroke {
 public:
  NoOpStroke(StrokeWorker* worker) : Stroke(worker, 4096, 4096, -1) {}
  void commit(document::QuilloraArchive*) override {}
  int control(int, JObject*) override { return 0; }

 protected:
  int process() override {
    while (isBound()) {
      os::MutexLock lock(renderMutex());
      InputPt p;
      if (!popPoint(p)) return 1;
      const int32_t x = static_cast<int32_t>(p.x), y = static_cast<int32_t>(p.y);
      growDirty(p.id, IRect(x, y, x + 1, y + 1));
      requestUpdate(p.id);
    }
    return 1;
  }
  void onDraw(bitmap::wSingleBufferBitmap*, int, document::QuilloraArchive*, IRect&, int, int) override {}
};

// Takes each updated box; remembers the leftmost column taken since it was reset.
class TakingView : public StrokeNotifyHandler {
 public:
  int Stroke_OnUpdate(Stroke* stroke, int level) override {
    const IRect box = stroke->takeDirtyRect(level);
    if (!box.isEmpty()) leftmost = std::min(leftmost, box.left);
    return 0;
  }
  void Stroke_OnStroke(Stroke*, BOOL) override {}
  int32_t leftmost = IRect::kEmptyLow;
};

struct Pipeline {
  Pipeline() : worker(new StrokeWorker(&view, StrokeWorker::kPenWorker)) {
    stroke = Stroke::make<NoOpStroke>(worker.get());
    stroke->down(1, 2000, 10, -1, 0);
    runUntilTaken(2000);
  }
  ~Pipeline() {
    stroke->free();
    worker->detachNotify();
  }
  // The UI thread's loop: dispatches wakes until a box reaching column x was taken.
  bool runUntilTaken(int32_t x) {
    while (view.leftmost > x) {
      if (!dispatcher.awaitWakes(1)) return false;
      dispatcher.runWakes();
    }
    view.leftmost = IRect::kEmptyLow;
    return true;
  }

  testsupport::UiDispatcher dispatcher;
  TakingView view;
  Ptr<StrokeWorker> worker;
  Ptr<NoOpStroke> stroke;
};

// A batch of moves queued at once; the batch ends when the box of its last point (the
// leftmost column) is taken.
void BM_PointsThroughThePipeline(benchmark::State& state) {
  Pipeline pipeline;
  const int batch = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) {
      pipeline.stroke->move(1, static_cast<float>(batch + 100 - i), 10, -1, 0);
    }
    if (!pipeline.runUntilTaken(101)) state.SkipWithError("the pipeline stalled");
  }
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_PointsThroughThePipeline)->Arg(1)->Arg(16)->Arg(1000)->UseRealTime();

// One point at a time: queued, rendered, posted, dispatched, its box taken.
void BM_PointLatency(benchmark::State& state) {
  Pipeline pipeline;
  std::vector<double> micros;
  micros.reserve(100000);
  int n = 0;
  for (auto _ : state) {
    const int32_t x = 100 + (n++ % 1000);
    const Clock::time_point queued = Clock::now();
    pipeline.stroke->move(1, static_cast<float>(x), 10, -1, 0);
    if (!pipeline.runUntilTaken(x)) state.SkipWithError("the pipeline stalled");
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - queued).count());
  }
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}
BENCHMARK(BM_PointLatency)->UseRealTime();

}  // namespace
}  // namespace stroke
}  // namespace quillora
