// The software road's encode as the recorder runs it, in real time, natively or under
// Wine: a capture thread copies screen-like frames (a page of text scrolling, a pen stroke
// growing over it; RGB32, bottom row first) on the recording's 30 fps slots and hands them
// through the recorder's frame queue to an encoding thread, which converts them to I420
// and encodes them. Prints the frames encoded and dropped, the rate kept, the encode's
// time a frame and the processor time per recorded second. Figures only, for a run by
// hand; CTest runs it briefly so that it keeps building and working.
// Usage: EncodeRoadTiming [seconds] [width height] [threads]   (10 1920 1080 and the
// recorder's own choice of threads unless given)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#endif

#include "platform/record/codec/VideoEncoder.h"
#include "platform/record/media/FrameQueue.h"
#include "platform/record/media/FrameSlots.h"
#include "platform/record/media/Rgb32ToI420.h"

namespace {

using quillora::codec::EncodedPicture;
using quillora::codec::VideoEncoder;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kFps = 30;
constexpr int kScroll = 3;  // rows a frame: a page read at 90 pixels a second

// Processor time of the whole process (every thread), in seconds.
double processSeconds() {
#ifdef _WIN32
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  const auto value = [](FILETIME t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  return static_cast<double>(value(kernel) + value(user)) / 1e7;
#else
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
#endif
}

int processors() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

// A page twice the picture's height of dark "words" on a light ground, in three columns,
// with a header band: what a scrolled document looks like to an encoder.
std::vector<uint32_t> makePage(int32_t w, int32_t h) {
  const int32_t rows = h * 2;
  std::vector<uint32_t> page(static_cast<size_t>(w) * rows, 0xFFF4F4F4u);
  uint32_t seed = 7;
  for (int32_t line = 0; line * 22 + 18 < rows; ++line) {
    for (int32_t column = 0; column < 3; ++column) {
      int32_t x = column * (w / 3) + 24;
      const int32_t end = (column + 1) * (w / 3) - 24;
      while (x < end) {
        seed = seed * 1103515245u + 12345u;
        const int32_t word = 12 + static_cast<int32_t>((seed >> 16) % 70);
        for (int32_t y = line * 22 + 4; y < line * 22 + 17; ++y) {
          for (int32_t i = x; i < std::min(x + word, end); ++i) {
            // Letters: strokes two pixels wide, one in three columns left light.
            if ((i - x) % 7 < 2 || (y + i) % 11 == 0) page[static_cast<size_t>(y) * w + i] = 0xFF202020u;
          }
        }
        x += word + 9;
      }
    }
  }
  return page;
}

// Frame n: the page scrolled by n x kScroll rows, a header band that stays, and a red
// stroke drawn up to n's share of the width. Bottom row first, as the recorder's copies.
void makeFrame(const std::vector<uint32_t>& page, int32_t w, int32_t h, int n, uint32_t* out) {
  const int32_t pageRows = h * 2;
  const int32_t offset = (n * kScroll) % (pageRows - h);
  const int32_t header = h / 18;
  for (int32_t y = 0; y < h; ++y) {
    uint32_t* row = out + static_cast<size_t>(h - 1 - y) * w;
    if (y < header) {
      std::fill(row, row + w, 0xFF2B3A55u);
    } else {
      std::memcpy(row, &page[static_cast<size_t>(y + offset) * w], static_cast<size_t>(w) * 4);
    }
  }
  const int32_t reach = std::min(w, (n * 8) % (w + 1));
  for (int32_t x = 0; x < reach; ++x) {
    const int32_t centre = h / 2 + static_cast<int32_t>(h / 7 * std::sin(x / 90.0));
    for (int32_t y = centre - 3; y <= centre + 3; ++y) out[static_cast<size_t>(h - 1 - y) * w + x] = 0xFFD21E28u;
  }
}

struct Frame {
  std::vector<uint32_t> pixels;
  uint64_t slot = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::max(0.1, std::atof(argv[1])) : 10.0;
  const int32_t w = argc > 3 ? std::atoi(argv[2]) : 1920;
  const int32_t h = argc > 3 ? std::atoi(argv[3]) : 1080;
  const int threads = argc > 4 ? std::atoi(argv[4]) : quillora::codec::encoderThreadsFor(w, h, processors());
  if (quillora::media::i420Size(w, h) == 0) {
    std::printf("%dx%d is no picture size the recorder takes\n", w, h);
    return 1;
  }
  const std::vector<uint32_t> page = makePage(w, h);
  const size_t pixels = static_cast<size_t>(w) * h;

  // As the recorder: an encoder ready before the first slot, a queue of 6 frames (what it
  // holds up to 1080p), buffers used again (the queued ones, the one encoded, the one made).
  VideoEncoder encoder;
  if (!encoder.open(w, h, 50, threads) || !encoder.prepare()) {
    std::printf("the encoder does not open at %dx%d\n", w, h);
    return 1;
  }
  quillora::media::FrameQueue<std::unique_ptr<Frame>> queue(6);
  quillora::media::FrameQueue<std::unique_ptr<Frame>> spare(8);
  for (int i = 0; i < 8; ++i) {
    auto frame = std::make_unique<Frame>();
    frame->pixels.resize(pixels);
    spare.push(std::move(frame));
  }

  std::atomic<uint64_t> encoded{0};
  std::atomic<uint64_t> bytes{0};
  double encodeMs = 0;
  double encodeMostMs = 0;
  std::thread writer([&] {
    std::vector<uint8_t> i420(quillora::media::i420Size(w, h));
    while (auto frame = queue.pop()) {
      const auto start = Clock::now();
      const quillora::media::Rgb32Picture source{reinterpret_cast<const uint8_t*>((*frame)->pixels.data()),
                                                 pixels * 4, w, h, w * 4, true};
      EncodedPicture out;
      if (quillora::media::rgb32ToI420(source, w, h, i420.data(), i420.size()) &&
          encoder.encode(i420.data(), i420.size(), static_cast<int64_t>((*frame)->slot) * 333'334, out)) {
        ++encoded;
        bytes += out.sample.size();
      }
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      encodeMs += ms;
      encodeMostMs = std::max(encodeMostMs, ms);
      spare.push(std::move(*frame));
    }
  });

  const double cpuBefore = processSeconds();
  const auto begin = Clock::now();
  const auto tick = [&] { return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - begin).count(); };
  quillora::media::FrameSlots slots(1'000'000, kFps);
  const uint64_t lastSlot = static_cast<uint64_t>(seconds * kFps);
  uint64_t offered = 0;
  double copyMs = 0;
  for (;;) {
    const int64_t due = slots.due(0);
    if (due > tick()) std::this_thread::sleep_for(std::chrono::microseconds(due - tick()));
    const uint64_t slot = slots.take(tick(), 0);
    if (slot >= lastSlot) break;
    ++offered;
    if (!queue.hasRoom()) {
      queue.countDropped();
      continue;
    }
    auto frame = spare.pop();
    const auto copyStart = Clock::now();
    makeFrame(page, w, h, static_cast<int>(slot), (*frame)->pixels.data());
    copyMs += std::chrono::duration<double, std::milli>(Clock::now() - copyStart).count();
    (*frame)->slot = slot;
    queue.push(std::move(*frame));
  }
  queue.close();
  writer.join();
  spare.close();
  const double wall = std::chrono::duration<double>(Clock::now() - begin).count();
  const double cpu = processSeconds() - cpuBefore;
  const double recorded = static_cast<double>(lastSlot) / kFps;
  const uint64_t frames = encoded.load();
  const uint64_t missed = slots.missed();
  std::printf("%dx%d, %.1f s recorded (%.1f s wall), %d encoder thread(s) on %d processors\n", w, h, recorded, wall,
              threads, processors());
  std::printf("  frames: %llu of %llu slots encoded (%.2f fps kept); dropped: %llu slots the copy ran past, %llu "
              "with the queue full\n",
              static_cast<unsigned long long>(frames), static_cast<unsigned long long>(lastSlot),
              static_cast<double>(frames) / recorded, static_cast<unsigned long long>(missed),
              static_cast<unsigned long long>(queue.dropped()));
  std::printf("  copy %.2f ms a frame; convert and encode %.2f ms a frame (most %.1f); %.0f kbit/s\n",
              offered ? copyMs / static_cast<double>(offered) : 0.0, frames ? encodeMs / static_cast<double>(frames) : 0.0,
              encodeMostMs, static_cast<double>(bytes.load()) * 8 / recorded / 1000);
  std::printf("  %.2f core-seconds per recorded second\n", cpu / recorded);
  return frames > 0 ? 0 : 1;
}
