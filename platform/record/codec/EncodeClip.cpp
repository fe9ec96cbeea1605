// Encodes a raw I420 clip (a .yuv file of whole pictures) as the recorder does, into an
// H.264 elementary stream (Annex B, the parameter sets before each key frame), and prints
// its size, the encode's time a picture and its processor time: the project's side of
// scripts/bench-recording-quality, which holds x264 to the same size and compares what
// ffmpeg's psnr and ssim filters say of both.
// Usage: EncodeClip in.yuv width height out.h264 [quality] [threads]   (50 and 1 unless given)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/record/codec/VideoEncoder.h"
#include "platform/record/media/Rgb32ToI420.h"

namespace {

void appendUnit(std::vector<uint8_t>& out, const uint8_t* data, size_t size) {
  out.insert(out.end(), {0, 0, 0, 1});
  out.insert(out.end(), data, data + size);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: EncodeClip in.yuv width height out.h264 [quality] [threads]\n");
    return 2;
  }
  const int32_t w = std::atoi(argv[2]);
  const int32_t h = std::atoi(argv[3]);
  const int quality = argc > 5 ? std::atoi(argv[5]) : 50;
  const int threads = argc > 6 ? std::atoi(argv[6]) : 1;
  const size_t pictureBytes = quillora::media::i420Size(w, h);
  FILE* in = std::fopen(argv[1], "rb");
  FILE* out = std::fopen(argv[4], "wb");
  quillora::codec::VideoEncoder encoder;
  if (pictureBytes == 0 || in == nullptr || out == nullptr || !encoder.open(w, h, quality, threads)) {
    std::fprintf(stderr, "EncodeClip: cannot read %s, write %s or encode %dx%d\n", argv[1], argv[4], w, h);
    return 1;
  }
  std::vector<uint8_t> picture(pictureBytes);
  std::vector<uint8_t> stream;
  size_t pictures = 0;
  size_t total = 0;
  double ms = 0;
  const std::clock_t cpuStart = std::clock();
  while (std::fread(picture.data(), 1, picture.size(), in) == picture.size()) {
    quillora::codec::EncodedPicture encoded;
    const auto start = std::chrono::steady_clock::now();
    if (!encoder.encode(picture.data(), picture.size(), static_cast<int64_t>(pictures) * 333'334, encoded)) {
      std::fprintf(stderr, "EncodeClip: picture %zu fails\n", pictures);
      return 1;
    }
    ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    stream.clear();
    if (encoded.keyFrame) {
      appendUnit(stream, encoder.sps().data(), encoder.sps().size());
      appendUnit(stream, encoder.pps().data(), encoder.pps().size());
    }
    const std::vector<uint8_t>& s = encoded.sample;
    for (size_t at = 0; at + 4 <= s.size();) {
      const size_t n = size_t{s[at]} << 24 | size_t{s[at + 1]} << 16 | size_t{s[at + 2]} << 8 | s[at + 3];
      if (n > s.size() - at - 4) break;
      appendUnit(stream, s.data() + at + 4, n);
      at += 4 + n;
    }
    std::fwrite(stream.data(), 1, stream.size(), out);
    total += stream.size();
    ++pictures;
  }
  // Natively clock() is the process's processor time, all threads together.
  const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  std::fclose(in);
  std::fclose(out);
  std::printf("pictures=%zu bytes=%zu ms_per_picture=%.2f cpu_seconds=%.2f\n", pictures, total,
              pictures ? ms / static_cast<double>(pictures) : 0.0, cpu);
  return pictures > 0 ? 0 : 1;
}
