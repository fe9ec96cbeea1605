// Times the screen source's frame at 1080p, for a run by hand under Wine on an Xvfb of at
// least 1920 x 1080: for each of its six types, straight and stretched to half size, the
// whole frame as FillBuffer takes it (captureFrame: the blit, the read of the pixels, the
// conversion), its blit, and the rest: the work besides the blit. Prints figures only; the
// goal is in the README.
// Usage: ScreenSourceTiming [frames]   (default 30; CTest runs it with 2 to keep it working)
#include <windows.h>
#include <uuids.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/record/media/Rgb32ToI420.h"
#include "platform_windows/avirecord/ScreenSource.h"
#include "platform_windows/directshow/MediaType.h"

namespace {

using quillora::directshow::CMediaType;
using quillora::record::CScreenSource;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
const char* const kTypeNames[] = {"", "RGB32", "RGB24", "RGB565", "RGB555", "RGB8", "I420"};

double ticksToMs(int64_t ticks) {
  static const double msPerTick = [] {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 / static_cast<double>(frequency.QuadPart);
  }();
  return static_cast<double>(ticks) * msPerTick;
}

double nowMs() {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return ticksToMs(counter.QuadPart);
}

struct Figures {
  double median;
  double mean;
};

Figures summary(std::vector<double> times) {
  double sum = 0;
  for (double t : times) sum += t;
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], sum / static_cast<double>(times.size())};
}

// Per frame: the whole, its blit, the rest.
struct FrameFigures {
  Figures frame;
  Figures blit;
  Figures rest;
};

// The source's frames for the type at position, at the output size.
bool timeFrames(int frames, int position, SIZE output, FrameFigures* figures) {
  HRESULT result = E_FAIL;
  CScreenSource* source = CScreenSource::create(&result, nullptr, 0, 0, kWidth, kHeight, output);
  auto* pin = source->pin();
  CMediaType type;
  bool ok = SUCCEEDED(result) && pin->GetMediaType(position, &type) == S_OK && pin->SetMediaType(&type) == S_OK;
  IMemAllocator* allocator = nullptr;
  ok = ok && SUCCEEDED(CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                                        reinterpret_cast<void**>(&allocator)));
  ALLOCATOR_PROPERTIES request = {};
  ok = ok && pin->DecideBufferSize(allocator, &request) == S_OK;
  if (allocator != nullptr) allocator->Release();
  if (ok) {
    const BITMAPINFOHEADER header = reinterpret_cast<VIDEOINFOHEADER*>(type.pbFormat)->bmiHeader;
    std::vector<BYTE> frame(static_cast<size_t>(output.cx) * output.cy * 4 + 1024);
    pin->captureFrame(frame.data(), header);  // first touch of the buffers outside the figures
    std::vector<double> whole, blit, rest;
    for (int i = 0; i < frames; ++i) {
      const double start = nowMs();
      pin->captureFrame(frame.data(), header);
      whole.push_back(nowMs() - start);
      blit.push_back(ticksToMs(pin->lastBlitTicks()));
      rest.push_back(whole.back() - blit.back());
    }
    *figures = {summary(whole), summary(blit), summary(rest)};
  }
  source->Release();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  if (FAILED(CoInitialize(nullptr))) return 1;
  std::printf("Screen source frame of %d x %d, %d frames each (ms: median / mean)\n", kWidth, kHeight, frames);
  const SIZE sizes[] = {{kWidth, kHeight}, {kWidth / 2, kHeight / 2}};
  int failures = 0;
  for (const SIZE& output : sizes) {
    std::printf("output %ld x %ld\n", output.cx, output.cy);
    for (int position = 1; position <= 6; ++position) {
      FrameFigures f = {};
      if (!timeFrames(frames, position, output, &f)) {
        std::printf("  %-7s could not be set up\n", kTypeNames[position]);
        ++failures;
        continue;
      }
      std::printf("  %-7s frame %7.2f / %7.2f   blit %7.2f / %7.2f   besides the blit %6.2f / %6.2f\n",
                  kTypeNames[position], f.frame.median, f.frame.mean, f.blit.median, f.blit.mean, f.rest.median,
                  f.rest.mean);
    }
  }
  // The conversion alone, the largest part of the I420 frame besides the blit.
  std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * kHeight * 4, 0x80);
  std::vector<uint8_t> i420(quillora::media::i420SizeOddEdges(kWidth, kHeight));
  const quillora::media::Rgb32Picture picture = {rgb.data(), rgb.size(), kWidth, kHeight, kWidth * 4, false};
  std::vector<double> times;
  for (int i = 0; i < frames; ++i) {
    const double start = nowMs();
    quillora::media::rgb32ToI420(picture, kWidth, kHeight, i420.data(), i420.size());
    times.push_back(nowMs() - start);
  }
  const Figures convert = summary(times);
  std::printf("rgb32ToI420 alone %.2f / %.2f\n", convert.median, convert.mean);
  CoUninitialize();
  return failures == 0 ? 0 : 1;
}
