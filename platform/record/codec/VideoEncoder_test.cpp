// The H.264 encoder against ffmpeg: a moving test pattern, converted by the real
// rgb32ToI420, encoded on one thread or several, written back as Annex B with the
// parameter sets before each key frame, decoded, and compared with its source; key frames
// at most 150 apart; the quality rule reaching the library; refused sizes.
#include "platform/record/codec/VideoEncoder.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/record/codec/CodecTestSupport.h"
#include "platform/record/media/Rgb32ToI420.h"

namespace quillora::codec {
namespace {

constexpr int32_t kW = 320, kH = 176;

// Frame n of the pattern: eight colour bars, a grey ramp below them, a box moving across.
std::vector<uint8_t> patternI420(int n, int32_t w = kW, int32_t h = kH) {
  static const uint8_t bars[8][3] = {{255, 255, 255}, {0, 255, 255}, {255, 255, 0}, {0, 255, 0},
                                     {255, 0, 255},   {0, 0, 255},   {255, 0, 0},   {0, 0, 0}};
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 4);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 4];
      if (y < h * 2 / 3) {
        const uint8_t* c = bars[x * 8 / w];
        p[0] = c[0], p[1] = c[1], p[2] = c[2];
      } else {
        p[0] = p[1] = p[2] = static_cast<uint8_t>(x * 255 / (w - 1));
      }
      const int32_t boxX = (n * 4) % (w - 32);
      if (x >= boxX && x < boxX + 32 && y >= h / 3 && y < h / 3 + 32) p[0] = 40, p[1] = 120, p[2] = 200;
    }
  }
  std::vector<uint8_t> i420(media::i420Size(w, h));
  const media::Rgb32Picture source{rgb.data(), rgb.size(), w, h, w * 4, false};
  EXPECT_TRUE(media::rgb32ToI420(source, w, h, i420.data(), i420.size()));
  return i420;
}

double psnr(const uint8_t* a, const uint8_t* b, size_t n) {
  double sum = 0;
  for (size_t i = 0; i < n; ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * n / sum);
}

// Length-prefixed units back into Annex B.
void appendAnnexB(std::vector<uint8_t>& out, const std::vector<uint8_t>& unit) {
  out.insert(out.end(), {0, 0, 0, 1});
  out.insert(out.end(), unit.begin(), unit.end());
}
void appendSample(std::vector<uint8_t>& out, const std::vector<uint8_t>& sample) {
  for (size_t at = 0; at + 4 <= sample.size();) {
    const size_t n = size_t{sample[at]} << 24 | size_t{sample[at + 1]} << 16 | size_t{sample[at + 2]} << 8 |
                     sample[at + 3];
    ASSERT_LE(at + 4 + n, sample.size());
    appendAnnexB(out, std::vector<uint8_t>(sample.begin() + at + 4, sample.begin() + at + 4 + n));
    at += 4 + n;
  }
}

// Encodes `frames` pictures of the pattern, decodes them with ffmpeg and compares.
void roundTrip(VideoEncoder& encoder, int32_t w, int32_t h, int frames) {
  std::vector<std::vector<uint8_t>> sources;
  std::vector<uint8_t> stream;
  std::vector<int> keys;
  for (int n = 0; n < frames; ++n) {
    sources.push_back(patternI420(n, w, h));
    EncodedPicture picture;
    ASSERT_TRUE(encoder.encode(sources.back().data(), sources.back().size(), n * 333'333LL, picture));
    ASSERT_FALSE(picture.sample.empty()) << "frame " << n << " skipped";
    EXPECT_EQ(picture.time, n * 333'333LL);
    if (picture.keyFrame) {
      keys.push_back(n);
      appendAnnexB(stream, encoder.sps());
      appendAnnexB(stream, encoder.pps());
    }
    appendSample(stream, picture.sample);
  }
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys.front(), 0) << "the stream starts with a key frame";
  if (frames > 150) {
    EXPECT_EQ(keys, (std::vector<int>{0, 150}));
  }
  // Main profile (CABAC): profile 77.
  ASSERT_GE(encoder.sps().size(), 4u);
  EXPECT_EQ(encoder.sps()[0] & 0x1F, 7);
  EXPECT_EQ(encoder.sps()[1], 77);
  ASSERT_GE(encoder.pps().size(), 2u);
  EXPECT_EQ(encoder.pps()[0] & 0x1F, 8);

  const test::TempFolder folder;
  test::writeFile(folder / "pattern.h264", stream);
  ASSERT_TRUE(test::ffmpeg("-f h264 -i " + folder / "pattern.h264" + " -f rawvideo -pix_fmt yuv420p " +
                           folder / "decoded.yuv"));
  const std::vector<uint8_t> decoded = test::readFile(folder / "decoded.yuv");
  const size_t frameSize = media::i420Size(w, h);
  ASSERT_EQ(decoded.size(), frameSize * frames);
  double worst = 99;
  for (int n = 0; n < frames; ++n) {
    worst = std::min(worst, psnr(sources[n].data(), decoded.data() + frameSize * n, frameSize));
  }
  EXPECT_GE(worst, 40.0) << "the worst frame's PSNR in dB";
}

// An I420 picture of noise of +-amplitude around mid-grey.
std::vector<uint8_t> noise(int amplitude, uint32_t seed = 1) {
  std::vector<uint8_t> picture(media::i420Size(kW, kH));
  for (uint8_t& b : picture) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(128 + static_cast<int>(seed >> 16) % (2 * amplitude + 1) - amplitude);
  }
  return picture;
}

TEST(VideoEncoder, RoundTripThroughFfmpegKeepsThePicture) {
  VideoEncoder encoder;
  ASSERT_TRUE(encoder.open(kW, kH, 50));
  roundTrip(encoder, kW, kH, 160);
}

// A prepared encoder has coded a picture of its own already; the first real picture is
// still a key frame and the stream from it decodes whole.
TEST(VideoEncoder, PreparedEncoderStillStartsWithAKeyFrame) {
  VideoEncoder encoder;
  EXPECT_FALSE(encoder.prepare()) << "not open";
  ASSERT_TRUE(encoder.open(kW, kH, 50));
  ASSERT_TRUE(encoder.prepare());
  roundTrip(encoder, kW, kH, 10);
}

// Several threads share each picture by its slices; ffmpeg reads the pictures back as one.
TEST(VideoEncoder, ThreadsShareThePictureBySlices) {
  VideoEncoder sliced;
  ASSERT_TRUE(sliced.open(1280, 720, 50, 3));
  const auto first = patternI420(0, 1280, 720);
  EncodedPicture picture;
  ASSERT_TRUE(sliced.encode(first.data(), first.size(), 0, picture));
  int slices = 0;
  for (size_t at = 0; at + 4 < picture.sample.size();) {
    const size_t n = size_t{picture.sample[at]} << 24 | size_t{picture.sample[at + 1]} << 16 |
                     size_t{picture.sample[at + 2]} << 8 | picture.sample[at + 3];
    const int type = picture.sample[at + 4] & 0x1F;
    if (type == 1 || type == 5) ++slices;
    at += 4 + n;
  }
  EXPECT_EQ(slices, 3);

  VideoEncoder encoder;
  ASSERT_TRUE(encoder.open(1280, 720, 50, 3));
  roundTrip(encoder, 1280, 720, 20);
}

TEST(VideoEncoder, ThreadsFollowThePictureAndTheProcessors) {
  struct Case {
    int32_t w, h;
    int processors, threads;
  };
  const Case cases[] = {{640, 480, 8, 1},  {1280, 720, 2, 1},  {1280, 720, 3, 1}, {1280, 720, 4, 2},
                        {1920, 1080, 8, 4}, {3840, 2160, 64, 4}, {1920, 1080, 0, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(encoderThreadsFor(c.w, c.h, c.processors), c.threads) << c.w << "x" << c.h << " on " << c.processors;
  }
}

TEST(VideoEncoder, QualityMapsToAQp) {
  struct Case {
    int quality, qp;
  };
  const Case cases[] = {{10, 38}, {50, 28}, {100, 15}, {0, 40}, {-1, 40}, {1000, 15}};
  for (const Case& c : cases) EXPECT_EQ(qpForQuality(c.quality), c.qp) << c.quality;
  // The QP reaches the library: a lower quality gives a much smaller key frame of a
  // detailed picture.
  size_t bytes[2] = {};
  const int qualities[2] = {10, 100};
  const auto picture = noise(16);
  for (int i = 0; i < 2; ++i) {
    VideoEncoder encoder;
    ASSERT_TRUE(encoder.open(kW, kH, qualities[i]));
    EncodedPicture out;
    ASSERT_TRUE(encoder.encode(picture.data(), picture.size(), 0, out));
    bytes[i] = out.sample.size();
  }
  EXPECT_LT(bytes[0] * 4, bytes[1]) << bytes[0] << " bytes at quality 10, " << bytes[1] << " at 100";
}

TEST(VideoEncoder, APictureTooDetailedForTheLibrarysBufferIsStillEncoded) {
  // Full-range noise at quality 100 codes larger than the raw picture, which ends the
  // library's encoder; the wrapper starts it again coarser, and the pictures decode.
  VideoEncoder encoder;
  ASSERT_TRUE(encoder.open(kW, kH, 100));
  std::vector<uint8_t> stream;
  for (uint32_t n = 0; n < 3; ++n) {
    const auto picture = noise(127, n + 1);
    EncodedPicture out;
    ASSERT_TRUE(encoder.encode(picture.data(), picture.size(), n * 333'333LL, out)) << n;
    ASSERT_FALSE(out.sample.empty()) << n;
    EXPECT_TRUE(out.keyFrame) << n;
    appendAnnexB(stream, encoder.sps());
    appendAnnexB(stream, encoder.pps());
    appendSample(stream, out.sample);
  }
  const auto flat = patternI420(0);
  EncodedPicture out;
  ASSERT_TRUE(encoder.encode(flat.data(), flat.size(), 1'000'000, out));
  appendAnnexB(stream, encoder.sps());
  appendAnnexB(stream, encoder.pps());
  appendSample(stream, out.sample);
  const test::TempFolder folder;
  test::writeFile(folder / "noise.h264", stream);
  ASSERT_TRUE(test::ffmpeg("-f h264 -i " + folder / "noise.h264" + " -f rawvideo -pix_fmt yuv420p " +
                           folder / "decoded.yuv"));
  const auto decoded = test::readFile(folder / "decoded.yuv");
  const size_t frameSize = media::i420Size(kW, kH);
  ASSERT_EQ(decoded.size(), 4 * frameSize);
  EXPECT_GE(psnr(flat.data(), decoded.data() + 3 * frameSize, frameSize), 40.0) << "the quality's QP again";
}

TEST(VideoEncoder, RefusesSizesAndPicturesItCannotTake) {
  VideoEncoder encoder;
  const std::pair<int32_t, int32_t> badSizes[] = {{0, 0}, {-16, 16}, {17, 16}, {16, 15}, {14, 16}, {32768, 16384}};
  for (const auto& size : badSizes) {
    EXPECT_FALSE(encoder.open(size.first, size.second, 50)) << size.first << " x " << size.second;
    EXPECT_FALSE(encoder.isOpen());
  }
  const auto picture = patternI420(0, 16, 16);
  EncodedPicture out;
  EXPECT_FALSE(encoder.encode(picture.data(), picture.size(), 0, out)) << "not open";
  ASSERT_TRUE(encoder.open(16, 16, 50));
  EXPECT_FALSE(encoder.encode(picture.data(), picture.size() - 1, 0, out)) << "short picture";
  EXPECT_FALSE(encoder.encode(nullptr, picture.size(), 0, out)) << "no picture";
  EXPECT_TRUE(encoder.encode(picture.data(), picture.size(), 0, out));
  EXPECT_TRUE(out.keyFrame);
}

}  // namespace
}  // namespace quillora::codec
