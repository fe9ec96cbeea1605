// The portable part of a page view frame at 1920 x 1080: one motion step of a running
// fling, the placement of the current row, the rows in view with their page rectangles
// and render areas, and a hit test, on a 2000-page document.
#include <benchmark/benchmark.h>

#include <vector>

#include "reader/model/PageMotion.h"

namespace {

using namespace reader::model;

class BenchView : public PageMotion {
 public:
  BenchView() : PageMotion(model) {
    model.pageSizes.assign(2000, PageSize{612, 792});
    model.setZoom(0.8f);
    model.buildRows();
    setClient(Rect{0, 0, 1920, 1080});
    clock = [this] { return tick; };
  }
  RowModel model;
  uint32_t tick = 1000;
};

void BM_FrameLayout(benchmark::State& state) {
  BenchView view;
  view.selectRow(1000);
  const Rect client = view.client();
  for (auto _ : state) {
    // A fling that never ends: each frame a step of its sine.
    view.motionState = PageMotion::kAnimating;
    view.motionFlags = PageMotion::kFlingY;
    view.velocityY = -1;
    view.dragRow = 1000;
    view.motionTick = view.tick;
    view.tick += 16;
    Point origin;
    const float zoom = view.computeZoom(&client, &origin);
    const VisibleRows rows = view.visibleRows(client, origin, zoom);
    int64_t top = rows.firstTop;
    for (int32_t row = rows.first; row <= rows.last; ++row) {
      Rect page;
      const RowInfo& info = view.model.rowList[static_cast<size_t>(row)];
      if (view.singlePageRect(static_cast<int32_t>(info.page), page, client, origin.x, static_cast<int32_t>(top), zoom)) {
        benchmark::DoNotOptimize(view.renderRect(page, client));
      }
      top += static_cast<int64_t>(info.height * zoom) + view.pageGap;
    }
    Rect hit;
    float value = 0;
    benchmark::DoNotOptimize(view.hitTestPage(client, hit, value, 960, 1000));
  }
}
BENCHMARK(BM_FrameLayout);

}  // namespace
