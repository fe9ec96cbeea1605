// Times the encoders as the recorder runs them, for a run by hand under Wine (or
// natively): H.264 per picture at 720p and 1080p, full motion and slides, and 4K, and the
// AAC encoder's CPU per second of sound. Prints figures only; the goals are in the README.
// Usage: EncoderTiming [pictures]   (default 60; CTest runs it with 2 to keep it working)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/record/codec/AudioEncoder.h"
#include "platform/record/codec/VideoEncoder.h"
#include "platform/record/media/Rgb32ToI420.h"

namespace {

using quillora::codec::AudioEncoder;
using quillora::codec::EncodedPicture;
using quillora::codec::VideoEncoder;
using Clock = std::chrono::steady_clock;

// Picture n: full motion moves a textured gradient across the whole picture each time;
// slides keep a page of "text" rows and change one line every 30 pictures.
std::vector<uint8_t> picture(int32_t w, int32_t h, int n, bool fullMotion) {
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 4);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 4];
      if (fullMotion) {
        const int u = x + n * 7, v = y + n * 3;
        p[0] = static_cast<uint8_t>(u ^ v);
        p[1] = static_cast<uint8_t>(u * 2 + (v >> 2));
        p[2] = static_cast<uint8_t>(v * 3 - u);
      } else {
        const bool ink = (y / 24) % 2 == 1 && ((x / 9 + y / 24 + (y / 24 == (n / 30) % 40 ? n / 30 : 0)) % 5) != 0 &&
                         (y % 24) > 6 && (x % 9) < 7;
        p[0] = p[1] = p[2] = ink ? 30 : 245;
      }
    }
  }
  std::vector<uint8_t> i420(quillora::media::i420Size(w, h));
  const quillora::media::Rgb32Picture source{rgb.data(), rgb.size(), w, h, w * 4, false};
  quillora::media::rgb32ToI420(source, w, h, i420.data(), i420.size());
  return i420;
}

bool timeVideo(const char* what, int32_t w, int32_t h, bool fullMotion, int count) {
  // The pictures are made first: only the encoder is timed.
  std::vector<std::vector<uint8_t>> pictures;
  for (int n = 0; n < count; ++n) pictures.push_back(picture(w, h, n, fullMotion));
  VideoEncoder encoder;
  if (!encoder.open(w, h, 50)) {
    std::printf("%s: the encoder does not open\n", what);
    return false;
  }
  size_t bytes = 0;
  const auto start = Clock::now();
  for (int n = 0; n < count; ++n) {
    EncodedPicture out;
    if (!encoder.encode(pictures[n].data(), pictures[n].size(), n * 333'333LL, out)) {
      std::printf("%s: picture %d fails\n", what, n);
      return false;
    }
    bytes += out.sample.size();
  }
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  std::printf("%-24s %8.2f ms per picture  %7.1f encoded pictures/s  %8zu bytes per picture\n", what, ms / count,
              1000.0 * count / ms, bytes / static_cast<size_t>(count));
  return true;
}

bool timeAudio(int seconds) {
  AudioEncoder encoder;
  if (!encoder.open()) {
    std::printf("AAC: the encoder does not open\n");
    return false;
  }
  std::vector<int16_t> frame(AudioEncoder::kFrameSamples * AudioEncoder::kChannels);
  const int frames = seconds * 48000 / 1024;
  std::vector<uint8_t> out;
  const auto start = Clock::now();
  for (int f = 0; f < frames; ++f) {
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<int16_t>(((f * 1024 + i / 2) % 48) * 500 - 12000);
    if (!encoder.encode(frame.data(), out)) {
      std::printf("AAC: frame %d fails\n", f);
      return false;
    }
  }
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  std::printf("%-24s %8.2f ms per second of sound\n", "AAC 48 kHz stereo", ms / seconds);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  bool ok = timeVideo("720p full motion", 1280, 720, true, count);
  ok = timeVideo("1080p full motion", 1920, 1080, true, count) && ok;
  ok = timeVideo("1080p slides", 1920, 1080, false, count) && ok;
  ok = timeVideo("4K full motion", 3840, 2160, true, std::max(1, count / 4)) && ok;
  ok = timeAudio(std::max(1, count / 6)) && ok;
  return ok ? 0 : 1;
}
