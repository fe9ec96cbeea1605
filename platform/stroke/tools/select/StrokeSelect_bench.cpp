// How busy the UI thread is while a selection is shown: the dashed outline is redrawn for
// as long as anything is selected. A real dispatcher loop (wakes and a timer) runs on this
// thread for a window of wall time, with the select worker, a real archive on a memory
// store and a full-HD view redrawing its screen; the UI thread's CPU time over the window
// is its busy share. Paced (a frame every 50 ms) against the loop that asks for the next
// redraw at once.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>

#include "os/AutoResetEvent.h"
#include "os/TickCount.h"
#include "platform/Handler.h"
#include "platform/dataspace/DirectBinaryIO.h"
#include "platform/dataspace/StorageMemory.h"
#include "platform/archive/QuilloraArchive.h"
#include "platform/document/QuilloraBitmapObject.h"
#include "platform/document/QuilloraResourceBitmap.h"
#include "platform/document/ZlibPngCodec.h"
#include "platform/stroke/tools/select/SelectPaint.h"
#include "platform/stroke/tools/select/SelectTestSupport.h"

namespace quillora {
namespace stroke {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The UI thread's loop as a dispatcher window runs it: sleeps until a wake or the timer,
// delivers the delayed messages at each timer tick and the wakes as they come.
class LoopDispatcher : public Handler::HandlerDispatcher {
 public:
  LoopDispatcher() { setCurrent(this); }
  ~LoopDispatcher() override { resetCurrent(); }

  BOOL wake(Handler* handler) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      wakes_.push_back(handler);
    }
    woken_.set();
    return TRUE;
  }
  void setTimer(int ms) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      timerMs_ = std::max(ms, 0);
      armedAt_ = os::tickCount();
    }
    woken_.set();
  }
  void killTimer() override {
    std::lock_guard<std::mutex> lock(mutex_);
    timerMs_ = -1;
  }

  // Runs the loop for ms of wall time, or until done() holds (checked after each turn).
  void runFor(uint32_t ms, const std::function<bool()>& done = nullptr) {
    const uint32_t start = os::tickCount();
    for (;;) {
      uint32_t now = os::tickCount();
      const uint32_t spent = now - start;
      if (spent >= ms) return;
      uint32_t wait = ms - spent;
      bool tick = false;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (timerMs_ >= 0) {
          const int32_t left = os::tickDifference(armedAt_ + static_cast<uint32_t>(timerMs_), now);
          wait = std::min(wait, static_cast<uint32_t>(std::max(left, 0)));
        }
      }
      woken_.wait(wait);
      now = os::tickCount();
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (timerMs_ >= 0 && os::tickDifference(now, armedAt_ + static_cast<uint32_t>(timerMs_)) >= 0) {
          armedAt_ = now;
          tick = true;
        }
      }
      if (tick) onTimer();
      std::deque<Handler*> wakes;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        wakes.swap(wakes_);
      }
      for (Handler* handler : wakes) dispatch(handler);
      if (done && done()) return;
    }
  }

 private:
  std::mutex mutex_;
  std::deque<Handler*> wakes_;  // mutex_
  int timerMs_ = -1;            // mutex_
  uint32_t armedAt_ = 0;        // mutex_
  os::AutoResetEvent woken_{false};
};

class Listener : public document::QuilloraArchive::Notify {
 public:
  int onDocumentChanged(int, const void*) override { return 1; }
};

Ptr<document::QuilloraResourceBitmap> picture(uint32_t argb) {
  Ptr<bitmap::wBitmap32> pixels = bitmap::wBitmap32::create(100, 100);
  pixels->FillRect(0, 0, 100, 100, argb);
  return document::QuilloraResourceBitmap::create(*pixels);
}

// range(0): 1 for the loop that asks for the next redraw at once; range(1): the window in ms.
void BM_UiBusyShareWhileASelectionIsShown(benchmark::State& state) {
  document::ZlibPngCodec codec;
  document::ScopedPngCodec useCodec(&codec);
  LoopDispatcher dispatcher;
  Ptr<dataspace::StorageMemory> store = new dataspace::StorageMemory(nullptr, kWidth, kHeight, 0, 0, 0, 0, 0, 1, 0);
  Ptr<document::QuilloraArchive> archive = new document::QuilloraArchive(new dataspace::DirectBinaryIO(store));
  Listener listener;
  archive->setNotify(&listener);
  dispatcher.runFor(10000, [&] { return archive->page() && archive->isPageComplete(); });
  if (!archive->page()) {
    state.SkipWithError("no page");
    return;
  }
  // Three pictures of 200 x 200 across the page, all selected.
  Ptr<document::QuilloraPage> page = archive->getEditPage(false);
  Ptr<document::QuilloraDocument> doc = archive->getEditDocument(false);
  const float centres[3][2] = {{400, 400}, {960, 540}, {1500, 700}};
  const uint32_t colours[3] = {0xFFE04848, 0xFF3CB44B, 0xFF4363D8};
  for (int i = 0; i < 3; ++i) {
    Ptr<document::QuilloraResourceBitmap> p = picture(colours[i]);
    archive->addResource(p);
    Ptr<document::QuilloraObject> object =
        document::QuilloraBitmapObject::create(p, 0, 2.0f, 0.0f, centres[i][0], centres[i][1]);
    archive->addObject(object);
    page->insert(page->count(), object);
  }
  archive->commitPageEdit(page, doc);
  {
    testsupport::PageView view(archive.get(), kWidth, kHeight, Matrix23(), nullptr);
    view.repaintAll();
    testsupport::ProbeSelect* stroke = view.select();
    stroke->repostAtOnce = state.range(0) != 0;
    stroke->control(StrokeSelect::kSelectAll, archive.get());
    dispatcher.runFor(200);
    const uint32_t window = static_cast<uint32_t>(state.range(1));
    double busy = 0, frames = 0;
    for (auto _ : state) {
      view.calls.clear();
      const double cpu = threadCpuSeconds();
      const auto wall = std::chrono::steady_clock::now();
      dispatcher.runFor(window);
      const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
      busy = (threadCpuSeconds() - cpu) / wallSeconds;
      frames = static_cast<double>(std::count(view.calls.begin(), view.calls.end(), "update 0")) / wallSeconds;
    }
    state.counters["ui_busy_percent"] = busy * 100.0;
    state.counters["frames_per_s"] = frames;
    state.counters["frame_box_kpx"] = [&] {
      const IRect b = stroke->drawable()->selectionFrameBox();
      return b.isEmpty() ? 0.0 : static_cast<double>(b.right - b.left) * (b.bottom - b.top) / 1000.0;
    }();
  }
  archive->setNotify(nullptr);
}
BENCHMARK(BM_UiBusyShareWhileASelectionIsShown)
    ->ArgNames({"at_once", "window_ms"})
    ->Args({0, 1000})
    ->Args({1, 1000})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The select tool's own share of one frame: the selection image composited with its dashes
// over the frame box of three 200 x 200 pictures on a full-HD view, at rest (range(0) 0) and
// during a zoom (1: the image resampled through a scaling).
void BM_SelectionFrameComposite(benchmark::State& state) {
  Ptr<bitmap::wBitmap16> image = bitmap::wBitmap16::create(kWidth, kHeight);
  image->Clear();
  auto* pixels = reinterpret_cast<uint16_t*>(image->pixels());
  const int corners[3][2] = {{300, 300}, {860, 440}, {1400, 600}};
  for (const auto& c : corners) {
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 200; ++x) {
        const int rim = std::min(std::min(x, y), std::min(199 - x, 199 - y));
        pixels[(c[1] + y) * image->pitch() + c[0] + x] = static_cast<uint16_t>(rim < 3 ? (rim * 85 + 40) << 8 : 0xFF80);
      }
    }
  }
  Ptr<bitmap::wBitmap32> target = bitmap::wBitmap32::create(kWidth, kHeight);
  target->FillRect(0, 0, kWidth, kHeight, 0xFFFFFFFF);
  const IRect box(300, 300, 1600, 800);
  const Matrix23 inverse = state.range(0) ? Matrix23(0.77f, 0, 0, 0.77f, 220.0f, 125.0f) : Matrix23();
  int phase = 0;
  for (auto _ : state) {
    SelectPaint::drawSelection(target.get(), box, 0, 0, *image, inverse, SelectPaint::kOrdinary, phase++ & 15);
    benchmark::DoNotOptimize(target->row(400)[400]);
  }
  state.counters["box_kpx"] = static_cast<double>(box.right - box.left) * (box.bottom - box.top) / 1000.0;
}
BENCHMARK(BM_SelectionFrameComposite)->ArgName("zoom")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace stroke
}  // namespace quillora
