// The full-screen page view's ink road without its window: the normal pen on its real
// worker, the input in client pixels mapped onto an A4 landscape page fitted between the
// side buttons and above the bar (as the page view lays it out), its pixels drawn through
// the page matrix and composited into a client-sized 32-bit screen at the page's place.
// - BM_PageInkLatency240Hz: a 240 Hz stroke of 1,000 points at 1280 x 800 and at
//   3840 x 2160, each point timed from being queued to its box composited into the screen
//   (median and 99th percentile in microseconds), alone and beside a load of busy threads,
//   with the CPU time a second of drawing costs.
// - BM_PageStrokeReleaseToDisk: strokes drawn into a real archive on a disk store of files
//   (a scratch folder); each is timed from its release (the view's commit) to its object
//   record file being in the workspace's folder (median and 99th percentile in ms).
#include <benchmark/benchmark.h>

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "os/FileSystem.h"
#include "os/FileSystemTestSupport.h"
#include "os/TickCount.h"
#include "platform/archive/QuilloraArchive.h"
#include "platform/bitmap/wBitmap32.h"
#include "platform/dataspace/DirectBinaryIO.h"
#include "platform/dataspace/StorageFile.h"
#include "platform/dataspace/StorageFileTestSupport.h"
#include "platform/document/PageMatrix.h"
#include "platform/stroke/engine/StrokeTestSupport.h"
#include "platform/stroke/pens/normal/InkBenchSupport.h"
#include "platform/stroke/pens/normal/StrokeDrawNormal.h"

namespace quillora {
namespace stroke {
namespace {

using Clock = std::chrono::steady_clock;
using benchsupport::cpuSeconds;
using benchsupport::Load;
using benchsupport::reportLatency;

constexpr float kPageW = 297.0f, kPageH = 210.0f;  // A4 landscape, page units
constexpr float kBarScale = 0.075f;

// The page's rectangle in a client of w x h: the page fitted into the band between the
// side buttons (0.64 of the bar scale of the height each) and above the bar, centred.
struct Place {
  int32_t x0, y0, x1, y1;
};
Place fitPage(int32_t w, int32_t h) {
  const int32_t side = static_cast<int32_t>(static_cast<float>(h) * kBarScale * 0.64f);
  const int32_t availW = w - 2 * side;
  const int32_t top = static_cast<int32_t>(static_cast<float>(h) * 0.004f);
  const int32_t availH = static_cast<int32_t>(static_cast<float>(h) * (1.0f - 0.004f - kBarScale));
  const float s = std::min(static_cast<float>(availW) / kPageW, static_cast<float>(availH) / kPageH);
  const int32_t pw = static_cast<int32_t>(s * kPageW), ph = static_cast<int32_t>(s * kPageH);
  const int32_t x0 = side + (availW - pw) / 2, y0 = top + (availH - ph) / 2;
  return Place{x0, y0, x0 + pw, y0 + ph};
}

// The page view's compositing of a stroke update: the box of the page layer copied into
// the screen at the page's place, the live stroke drawn over it there.
class PageView : public StrokeNotifyHandler, public document::QuilloraArchive::Notify {
 public:
  PageView(int32_t w, int32_t h) : place(fitPage(w, h)) {
    page = bitmap::wBitmap32::create(place.x1 - place.x0, place.y1 - place.y0);
    page->FillRect(0, 0, page->width(), page->height(), 0xFFFFFFFFu);
    screen = bitmap::wBitmap32::create(w, h);
    screen->FillRect(0, 0, w, h, 0xFFC0C0C0u);
    bitmap::wBitmap::copy(screen.get(), place.x0, place.y0, page->width(), page->height(), page.get(), 0, 0);
    document::makePageMatrix(page->height(), page->width(), matrix, kPageW, kPageH, 0, 0, 0.0f);
  }

  int Stroke_OnUpdate(Stroke* stroke, int level) override {
    IRect box = stroke->takeDirtyRect(level);
    if (box.isEmpty()) return 0;
    bitmap::wBitmap::copy(screen.get(), place.x0 + box.left, place.y0 + box.top, box.right - box.left,
                          box.bottom - box.top, page.get(), box.left, box.top);
    stroke->draw(screen.get(), Stroke::kInkLayer, archive, box, place.x0, place.y0);
    ++composited;
    return 0;
  }
  void Stroke_OnStroke(Stroke* stroke, BOOL released) override {
    if (released) releasedAt = Clock::now();
    Ptr<Stroke> held(stroke);
    stroke->commit(archive);
    IRect box = stroke->takeDirtyRect(Stroke::kOverallLevel);
    if (!box.isEmpty()) stroke->draw(page.get(), Stroke::kInkLayer, archive, box, 0, 0);
    if (released) {
      stroke->free();
      ++releases;
    }
  }
  int onDocumentChanged(int, const void*) override { return 1; }

  const Place place;
  Matrix23 matrix;  // page units to page layer pixels
  Ptr<bitmap::wBitmap32> page, screen;
  document::QuilloraArchive* archive = nullptr;  // not owned
  int composited = 0;
  int releases = 0;
  Clock::time_point releasedAt;
};

// A pen moving at about 700 pixels a second of a 1080-line screen over the page, sampled
// at 240 Hz, in client pixels.
std::vector<std::pair<float, float>> penPath(const Place& p, int points) {
  std::vector<std::pair<float, float>> out;
  const float w = static_cast<float>(p.x1 - p.x0), h = static_cast<float>(p.y1 - p.y0);
  const float scale = h / 700.0f;
  for (int i = 0; i < points; ++i) {
    const float t = static_cast<float>(i);
    const float x = std::fmod(40.0f + scale * (1.5f * t + 60.0f * std::sin(t * 0.05f)), w - 80.0f) + 40.0f;
    const float y = h * 0.5f + h * 0.4f * std::sin(t * 0.006f);
    out.emplace_back(static_cast<float>(p.x0) + x, static_cast<float>(p.y0) + y);
  }
  return out;
}

struct PageInkRoad {
  PageInkRoad(int32_t w, int32_t h, int16_t releaseDelay)
      : view(w, h), worker(new StrokeWorker(&view, StrokeWorker::kPenWorker)) {
    const Place& p = view.place;
    worker->setViewMapping(p.x0, p.y0, p.x1, p.y1, kPageW, kPageH);
    tool = StrokeDrawNormal::createToolInfo(releaseDelay);
    tool->prepare(worker.get(), view.page->width(), view.page->height());
    line = LineInfo::fromBytes(SolidLineInfo::toBytes(0.5f, 0xFFFF0000u));
  }
  ~PageInkRoad() { worker->detachNotify(); }
  Ptr<Stroke> newStroke() { return tool->createStroke(worker.get(), line, view.matrix); }
  bool runUntil(const std::function<bool()>& done) {
    while (!done()) {
      if (!dispatcher.awaitWakes(1)) return false;
      dispatcher.runWakes();
    }
    return true;
  }

  testsupport::UiDispatcher dispatcher;
  PageView view;
  Ptr<StrokeWorker> worker;
  Ptr<ToolInfo> tool;
  Ptr<LineInfo> line;
};

// Arguments: client width, height, busy threads beside it (the core count for a loaded
// machine).
void BM_PageInkLatency240Hz(benchmark::State& state) {
  const int32_t w = static_cast<int32_t>(state.range(0)), h = static_cast<int32_t>(state.range(1));
  std::vector<double> micros;
  double cpuPerSecond = 0;
  for (auto _ : state) {
    PageInkRoad road(w, h, StrokeDrawNormal::kDefaultReleaseDelay);
    const std::vector<std::pair<float, float>> points = penPath(road.view.place, 1001);
    Ptr<Stroke> stroke = road.newStroke();
    micros.clear();
    Load load(static_cast<int>(state.range(2)));
    const double cpuBefore = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - load.cpu();
    const Clock::time_point start = Clock::now();
    for (size_t i = 0; i < points.size(); ++i) {
      std::this_thread::sleep_until(start + std::chrono::microseconds(static_cast<int64_t>(i) * 1000000 / 240));
      const Clock::time_point queued = Clock::now();
      const int before = road.view.composited;
      if (i == 0) {
        stroke->down(1, points[i].first, points[i].second, -1, os::tickCount());
      } else {
        stroke->move(1, points[i].first, points[i].second, -1, os::tickCount());
      }
      if (!road.runUntil([&] { return road.view.composited > before; })) {
        state.SkipWithError("the road stalled");
        return;
      }
      micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - queued).count());
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    cpuPerSecond = (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - load.cpu() - cpuBefore) * 1000.0 / seconds;
    stroke->free();
  }
  reportLatency(state, micros, cpuPerSecond);
}
void pageInkArgs(benchmark::internal::Benchmark* b) {
  const int64_t cores = std::max(1u, std::thread::hardware_concurrency());
  for (const auto& size : {std::pair<int64_t, int64_t>{1280, 800}, {3840, 2160}}) {
    for (int64_t load : {int64_t{0}, cores}) b->Args({size.first, size.second, load});
  }
}
BENCHMARK(BM_PageInkLatency240Hz)
    ->ArgNames({"width", "height", "load"})
    ->Apply(pageInkArgs)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int objectFiles(const os::Utf16String& folder) {
  std::vector<os::FolderEntry> entries;
  os::nativeFileSystem().list(folder, entries);
  int n = 0;
  for (const os::FolderEntry& entry : entries) {
    const std::string name(entry.name.begin(), entry.name.end());
    n += name.size() > 11 && name.compare(name.size() - 11, 11, ".object.bin") == 0;
  }
  return n;
}

// Argument: the number of strokes, each of 60 points at 240 Hz (a quarter-second line).
// The pen's release delay is the page view's; it comes before the release and is not
// counted. up_to_disk_ms adds it: the time from the pen's lift.
void BM_PageStrokeReleaseToDisk(benchmark::State& state) {
  const int strokes = static_cast<int>(state.range(0));
  std::vector<double> toDisk, upToDisk;
  for (auto _ : state) {
    os::testsupport::TempFolder temp;
    dataspace::testsupport::RecordingUserInfo user;
    PageInkRoad road(1280, 800, StrokeDrawNormal::kDefaultReleaseDelay);
    Ptr<dataspace::StorageFile> store = new dataspace::StorageFile(
        &user, CString(temp / "W"), kPageW, kPageH, 0, 0, 0, 0, 0,
        dataspace::StorageFile::Environment{&os::nativeFileSystem(), CString(temp / "Documents"),
                                            &dataspace::testsupport::fixedClock});
    Ptr<document::QuilloraArchive> archive = new document::QuilloraArchive(new dataspace::DirectBinaryIO(store));
    road.view.archive = archive.get();
    archive->setNotify(&road.view);
    if (!road.dispatcher.pumpUntil([&] { return archive->page() && archive->isPageComplete(); })) {
      state.SkipWithError("the page never came");
      return;
    }
    const os::Utf16String folder = temp / "W\\doc_edit";
    const Place& p = road.view.place;
    for (int s = 0; s < strokes; ++s) {
      const int before = objectFiles(folder);
      Ptr<Stroke> stroke = road.newStroke();
      const float y = static_cast<float>(p.y0 + 20 + (s * 7) % (p.y1 - p.y0 - 40));
      const Clock::time_point start = Clock::now();
      for (int i = 0; i < 60; ++i) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(static_cast<int64_t>(i) * 1000000 / 240));
        const float x = static_cast<float>(p.x0 + 40 + i * 8);
        if (i == 0) {
          stroke->down(1, x, y, -1, os::tickCount());
        } else if (i < 59) {
          stroke->move(1, x, y, -1, os::tickCount());
        } else {
          stroke->up(1, x, y, -1, os::tickCount());
        }
        road.dispatcher.runWakes();
      }
      const Clock::time_point lifted = Clock::now();
      if (!road.runUntil([&] { return road.view.releases > s; })) {
        state.SkipWithError("the stroke was never released");
        return;
      }
      stroke = nullptr;
      // The channel and the store work on their own threads; the UI thread waits here.
      const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
      while (objectFiles(folder) == before) {
        if (Clock::now() > deadline) {
          state.SkipWithError("the record never reached the disk");
          return;
        }
        road.dispatcher.runWakes();
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
      const Clock::time_point onDisk = Clock::now();
      toDisk.push_back(std::chrono::duration<double, std::milli>(onDisk - road.view.releasedAt).count());
      upToDisk.push_back(std::chrono::duration<double, std::milli>(onDisk - lifted).count());
    }
    archive->setNotify(nullptr);
    road.dispatcher.pumpUntil([] { return true; });
  }
  auto report = [&](std::vector<double>& v, const char* median, const char* p99) {
    std::sort(v.begin(), v.end());
    state.counters[median] = v[v.size() / 2];
    state.counters[p99] = v[std::min(v.size() - 1, v.size() * 99 / 100)];
  };
  report(toDisk, "release_to_disk_p50_ms", "release_to_disk_p99_ms");
  report(upToDisk, "up_to_disk_p50_ms", "up_to_disk_p99_ms");
}
BENCHMARK(BM_PageStrokeReleaseToDisk)->Arg(10)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace stroke
}  // namespace quillora
