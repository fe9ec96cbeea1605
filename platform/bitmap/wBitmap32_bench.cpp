// The ink path's hot loops against plain memory copies of the same bytes: the full-screen
// layer composite and the three display transfers, and one soft eraser dab. The full-screen
// figures take the screen's height as their last argument: 1080 (1920x1080) or 2160
// (3840x2160, the classroom panel). pixman's composite of the same layers gives a second
// yardstick.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/bitmap/BackgroundSpans.h"
#include "platform/bitmap/PixelRows.h"
#include "platform/bitmap/wBitmap32.h"

namespace quillora {
namespace bitmap {
namespace {

constexpr int kHeight = 1080;

// A 16:9 screen of the given height.
struct Screen {
  int width, height;
  explicit Screen(int64_t h) : width(static_cast<int>(h * 16 / 9)), height(static_cast<int>(h)) {}
  int64_t bytes() const { return int64_t{width} * height * 4; }
  size_t pixels() const { return static_cast<size_t>(width) * static_cast<size_t>(height); }
};
const std::vector<int64_t> kHeights = {1080, 2160};

enum Content { kTransparent, kOpaque, kTranslucent, kInk, kTranslucentVaried };

// A full-screen layer: all alpha 0, all alpha 255, all alpha 128 in one colour, ink:
// mostly transparent with opaque strokes and their anti-aliased edges (about 12% covered),
// or alpha 128 in a colour of its own at every pixel (a translucent picture).
Ptr<wBitmap32> layer(Content content, const Screen& screen = Screen(kHeight)) {
  const int width = screen.width, height = screen.height;
  Ptr<wBitmap32> b = wBitmap32::create(width, height);
  const uint32_t fill[] = {0x00000000u, 0xFF2060A0u, 0x802060A0u, 0x00000000u, 0x80000000u};
  b->FillRect(0, 0, width, height, fill[content]);
  if (content == kTranslucentVaried) {
    for (int y = 0; y < height; ++y) {
      uint32_t* row = b->row(y);
      for (int x = 0; x < width; ++x) {
        row[x] = 0x80000000u | ((static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u) >> 8);
      }
    }
  }
  if (content == kInk) {
    for (int y = 0; y < height; ++y) {
      uint32_t* row = b->row(y);
      for (int band = (y * 7) % 160; band < width; band += 160) {
        for (int x = band; x < band + 20 && x < width; ++x) {
          const int edge = std::min(x - band, band + 19 - x);
          row[x] = edge >= 3 ? 0xFF2060A0u : (static_cast<uint32_t>(60 + 60 * edge) << 24) | 0x2060A0u;
        }
      }
    }
  }
  return b;
}

using DrawOver = int (*)(wBitmap32*, wBitmap32*, int, int, int, int, int, int);

// A full-screen layer of one content composited by draw onto an opaque one.
void drawOverFullScreen(benchmark::State& state, DrawOver draw) {
  const Screen screen(state.range(1));
  Ptr<wBitmap32> source = layer(static_cast<Content>(state.range(0)), screen);
  Ptr<wBitmap32> destination = layer(kOpaque, screen);
  for (auto _ : state) {
    draw(source.get(), destination.get(), 0, 0, screen.width, screen.height, 0, 0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * screen.bytes());
}

void BM_DrawOverFullScreen(benchmark::State& state) { drawOverFullScreen(state, wBitmap32::drawOver); }
BENCHMARK(BM_DrawOverFullScreen)
    ->ArgNames({"content", "height"})
    ->ArgsProduct({{kTransparent, kOpaque, kTranslucent, kInk, kTranslucentVaried}, kHeights})
    ->Unit(benchmark::kMicrosecond);

// The same onto paper known to be opaque, as the page view draws its layer.
void BM_DrawOverOpaqueFullScreen(benchmark::State& state) { drawOverFullScreen(state, wBitmap32::drawOverOpaque); }
BENCHMARK(BM_DrawOverOpaqueFullScreen)
    ->ArgNames({"content", "height"})
    ->ArgsProduct({{kTransparent, kOpaque, kTranslucent, kInk, kTranslucentVaried}, kHeights})
    ->Unit(benchmark::kMicrosecond);

// The same composite by pixman (premultiplied pixels, as pixman holds them).
void BM_PixmanOverFullScreen(benchmark::State& state) {
  const Screen screen(state.range(1));
  const int width = screen.width, height = screen.height;
  Ptr<wBitmap32> source = layer(static_cast<Content>(state.range(0)), screen);
  Ptr<wBitmap32> destination = layer(kOpaque, screen);
  for (int y = 0; y < height; ++y) pixelRows().premultiply(source->row(y), source->row(y), width);
  pixman_image_t* from = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, source->row(0), width * 4);
  pixman_image_t* to = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, destination->row(0), width * 4);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, from, nullptr, to, 0, 0, 0, 0, 0, 0, width, height);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(from);
  pixman_image_unref(to);
  state.SetBytesProcessed(state.iterations() * screen.bytes());
}
BENCHMARK(BM_PixmanOverFullScreen)
    ->ArgNames({"content", "height"})
    ->ArgsProduct({{kTransparent, kOpaque, kTranslucent, kInk, kTranslucentVaried}, kHeights})
    ->Unit(benchmark::kMicrosecond);

// The three transfers into a bottom-up display bitmap: premultiplied, over an opaque
// colour (the page colour), and over an opaque background layer (the page picture); the
// last again with the record of the display's blocks that hold the background, as the
// annotation's paints use it (the display already holds the same layer's transfer).
enum Transfer { kPremultiplied, kOverColour, kOverBackground, kOverBackgroundRecorded };

void BM_DrawToVkBitmapFullScreen(benchmark::State& state) {
  const Screen screen(state.range(2));
  const int width = screen.width, height = screen.height;
  Ptr<wBitmap32> source = layer(static_cast<Content>(state.range(0)), screen);
  Ptr<wBitmap32> background = layer(kOpaque, screen);
  std::vector<uint32_t> display(screen.pixels());
  const DisplayTarget target = {reinterpret_cast<uint8_t*>(display.data()), width, height, width * 4, 32, true};
  const Transfer transfer = static_cast<Transfer>(state.range(1));
  BackgroundSpans spans;
  if (transfer == kOverBackgroundRecorded) {
    source->drawToVkBitmapWithBackground(0, 0, width, height, target, 0, 0, background.get(), &spans);
  }
  for (auto _ : state) {
    switch (transfer) {
      case kPremultiplied:
        source->drawToVkBitmap(0, 0, width, height, target, 0, 0, 0);
        break;
      case kOverColour:
        source->drawToVkBitmapOver(0, 0, width, height, target, 0, 0, 0xFFF8F4E8u);
        break;
      case kOverBackground:
        source->drawToVkBitmapWithBackground(0, 0, width, height, target, 0, 0, background.get());
        break;
      case kOverBackgroundRecorded:
        source->drawToVkBitmapWithBackground(0, 0, width, height, target, 0, 0, background.get(), &spans);
        break;
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * screen.bytes());
}
BENCHMARK(BM_DrawToVkBitmapFullScreen)
    ->ArgNames({"content", "transfer", "height"})
    ->ArgsProduct(
        {{kTransparent, kOpaque, kTranslucent, kInk, kTranslucentVaried}, {kPremultiplied, kOverColour, kOverBackground, kOverBackgroundRecorded},
         kHeights})
    ->Unit(benchmark::kMicrosecond);

// The same composites through the rows of each form (path 0 scalar, 1 SSE2, 2 AVX2) for a
// transparent, a translucent (alpha 128) and an ink layer, over an opaque one: path 1 gives the
// figures of a processor without AVX2. A form this machine cannot run is skipped.
enum RowComposite {
  kRowsOver,
  kRowsPremultiplied,
  kRowsOverColour,
  kRowsOverBackground,
  kRowsOverBackgroundStreamed,
  kRowsOverOpaque  // onto the opaque layer, the form that passes clear sources over
};

void BM_PixelRowsFullScreen(benchmark::State& state) {
  const PixelRows* rows = pixelRows(static_cast<PixelPath>(state.range(2)));
  if (!rows) {
    state.SkipWithError("this processor lacks the instructions");
    return;
  }
  const Screen screen(state.range(3));
  const int width = screen.width, height = screen.height;
  Ptr<wBitmap32> source = layer(static_cast<Content>(state.range(0)), screen);
  Ptr<wBitmap32> background = layer(kOpaque, screen);
  std::vector<uint32_t> display(screen.pixels());
  const RowComposite composite = static_cast<RowComposite>(state.range(1));
  for (auto _ : state) {
    for (int y = 0; y < height; ++y) {
      uint32_t* to = display.data() + static_cast<size_t>(height - 1 - y) * width;
      switch (composite) {
        case kRowsOver:
          rows->sourceOver(background->row(y), source->row(y), width);
          break;
        case kRowsPremultiplied:
          rows->premultiply(to, source->row(y), width);
          break;
        case kRowsOverColour:
          rows->overColour(to, source->row(y), width, 0xFFF8F4E8u);
          break;
        case kRowsOverBackground:
          rows->overBackground(to, source->row(y), background->row(y), width);
          break;
        case kRowsOverBackgroundStreamed:
          rows->overBackgroundStreamed(to, source->row(y), background->row(y), width);
          break;
        case kRowsOverOpaque:
          rows->sourceOverOpaque(background->row(y), source->row(y), width);
          break;
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * screen.bytes());
}
BENCHMARK(BM_PixelRowsFullScreen)
    ->ArgNames({"content", "composite", "path", "height"})
    ->ArgsProduct({{kTransparent, kTranslucent, kInk, kTranslucentVaried},
                   {kRowsOver, kRowsPremultiplied, kRowsOverColour, kRowsOverBackground, kRowsOverBackgroundStreamed,
                    kRowsOverOpaque},
                   {0, 1, 2},
                   kHeights})
    ->Unit(benchmark::kMicrosecond);

void BM_MemcpyFullScreen(benchmark::State& state) {
  const Screen screen(state.range(0));
  std::vector<uint32_t> from(screen.pixels(), 0x802060A0u);
  std::vector<uint32_t> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), static_cast<size_t>(screen.bytes()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * screen.bytes());
}
BENCHMARK(BM_MemcpyFullScreen)->ArgName("height")->ArgsProduct({kHeights})->Unit(benchmark::kMicrosecond);

// One eraser dab 64 pixels across (radius 28 and a soft margin of 4) on an ink layer.
void BM_EraseCircleDab64(benchmark::State& state) {
  Ptr<wBitmap32> b = layer(kOpaque);
  for (auto _ : state) {
    benchmark::DoNotOptimize(b->EraseCircle(960.3f, 540.6f, 28.0f, 4.0f));
  }
  state.SetBytesProcessed(state.iterations() * 64 * 64 * 4);
}
BENCHMARK(BM_EraseCircleDab64);

// One eraser step: a band 64 pixels across and 16 long, with its end dab.
void BM_EraseLineToStep64(benchmark::State& state) {
  Ptr<wBitmap32> b = layer(kOpaque);
  for (auto _ : state) {
    benchmark::DoNotOptimize(b->EraseLineTo(950.2f, 530.7f, 28.0f, 962.9f, 540.4f, 28.0f, 4.0f));
  }
  state.SetBytesProcessed(state.iterations() * 64 * 64 * 4);
}
BENCHMARK(BM_EraseLineToStep64);

// The dab's 64 x 64 pixels copied row by row within a full-screen layer.
void BM_MemcpyDab64(benchmark::State& state) {
  Ptr<wBitmap32> from = layer(kOpaque);
  Ptr<wBitmap32> to = layer(kTransparent);
  for (auto _ : state) {
    for (int y = 508; y < 572; ++y) std::memcpy(to->row(y) + 928, from->row(y) + 928, 64 * 4);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 64 * 64 * 4);
}
BENCHMARK(BM_MemcpyDab64);

}  // namespace
}  // namespace bitmap
}  // namespace quillora
