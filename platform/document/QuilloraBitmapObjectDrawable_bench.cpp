// Drawing a placed picture: a full-screen redraw against the small dirty box a stroke
// update asks for, in colour and as the grey selection silhouette.
#include <benchmark/benchmark.h>

#include "platform/bitmap/wBitmap16.h"
#include "platform/bitmap/wBitmap32.h"
#include "platform/document/QuilloraBitmapObject.h"
#include "platform/document/QuilloraResourceBitmap.h"
#include "platform/document/ZlibPngCodec.h"
#include "platform/bitmap/DrawBitmapCache.h"

namespace quillora {
namespace document {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A 1024 x 768 picture placed at scale 1.5, slightly turned, over most of the screen.
Ptr<QuilloraBitmapObject> screenPicture() {
  static ZlibPngCodec codec;
  ScopedPngCodec use(&codec);
  Ptr<bitmap::wBitmap32> source = bitmap::wBitmap32::create(1024, 768);
  for (int y = 0; y < 768; ++y) {
    for (int x = 0; x < 1024; ++x) source->row(y)[x] = 0xFF000000u | uint32_t(x * 251 + y * 13);
  }
  return QuilloraBitmapObject::create(QuilloraResourceBitmap::create(*source), 0, 1.49f, 0.1f, 960, 540);
}

void BM_DrawColour(benchmark::State& state) {
  Ptr<QuilloraBitmapObject> picture = screenPicture();
  Ptr<bitmap::wBitmap32> target = bitmap::wBitmap32::create(kWidth, kHeight);
  target->Clear();
  bitmap::DrawBitmapCache cache;
  const int side = static_cast<int>(state.range(0));
  for (auto _ : state) {
    IRect area(900, 500, 900 + side, 500 + side);
    picture->Draw(target.get(), -1, Matrix23(), area, &cache);
    benchmark::DoNotOptimize(area);
  }
  state.SetItemsProcessed(state.iterations() * int64_t{side} * side);
}
BENCHMARK(BM_DrawColour)->Arg(64)->Arg(1080)->Unit(benchmark::kMicrosecond);

void BM_DrawGrey(benchmark::State& state) {
  Ptr<QuilloraBitmapObject> picture = screenPicture();
  picture->selectInPolygon(nullptr, nullptr, 0, 1);
  Ptr<bitmap::wBitmap16> target = bitmap::wBitmap16::create(kWidth, kHeight);
  target->Clear();
  bitmap::DrawBitmapCache cache;
  const int side = static_cast<int>(state.range(0));
  for (auto _ : state) {
    IRect area(900, 500, 900 + side, 500 + side);
    picture->Draw(target.get(), 1, Matrix23(), area, &cache);
    benchmark::DoNotOptimize(area);
  }
  state.SetItemsProcessed(state.iterations() * int64_t{side} * side);
}
BENCHMARK(BM_DrawGrey)->Arg(64)->Arg(1080)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace document
}  // namespace quillora
