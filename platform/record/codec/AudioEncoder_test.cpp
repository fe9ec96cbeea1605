// The AAC encoder against ffmpeg: a 1 kHz tone on the left and 500 Hz on the right,
// framed from a 44.1 kHz float capture by the real audio framer, encoded, written with
// ADTS headers, decoded, and each channel's tone found again (Goertzel).
#include "platform/record/codec/AudioEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/record/codec/CodecTestSupport.h"
#include "platform/record/media/AudioFramer.h"

namespace quillora::codec {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A raw AAC-LC frame behind its 7-byte ADTS header (48 kHz, stereo).
void appendAdts(std::vector<uint8_t>& out, const std::vector<uint8_t>& frame) {
  const size_t n = frame.size() + 7;
  const uint8_t header[7] = {0xFF, 0xF1, (1 << 6) | (3 << 2) | (2 >> 2), static_cast<uint8_t>((2 & 3) << 6 | n >> 11),
                             static_cast<uint8_t>(n >> 3), static_cast<uint8_t>((n & 7) << 5 | 0x1F), 0xFC};
  out.insert(out.end(), header, header + 7);
  out.insert(out.end(), frame.begin(), frame.end());
}

// The power of one frequency in every `step`-th sample from `first` (Goertzel).
double power(const std::vector<int16_t>& samples, size_t first, size_t step, double frequency, double rate) {
  const double k = 2 * std::cos(2 * kPi * frequency / rate);
  double s1 = 0, s2 = 0;
  for (size_t i = first; i < samples.size(); i += step) {
    const double s = samples[i] + k * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  return s1 * s1 + s2 * s2 - k * s1 * s2;
}

TEST(AudioEncoder, AudioSpecificConfigIsLc48kHzStereo) {
  EXPECT_EQ(AudioEncoder::audioSpecificConfig(), (std::array<uint8_t, 2>{0x11, 0x90}));
}

TEST(AudioEncoder, RoundTripThroughFfmpegKeepsEachChannelsTone) {
  AudioEncoder encoder;
  ASSERT_TRUE(encoder.open());
  std::vector<uint8_t> stream;
  int frames = 0;
  bool failed = false;
  media::AudioFramer framer({media::SampleType::Float32, 44100, 2, 8}, [&](const int16_t* s, int64_t, int64_t) {
    std::vector<uint8_t> aac;
    if (!encoder.encode(s, aac)) failed = true;
    if (!aac.empty()) appendAdts(stream, aac);
    ++frames;
  });
  // Two seconds in 10 ms packets.
  std::vector<float> packet(2 * 441);
  for (int p = 0; p < 200; ++p) {
    for (int i = 0; i < 441; ++i) {
      const double t = (p * 441 + i) / 44100.0;
      packet[2 * i] = static_cast<float>(0.4 * std::sin(2 * kPi * 1000 * t));
      packet[2 * i + 1] = static_cast<float>(0.4 * std::sin(2 * kPi * 500 * t));
    }
    ASSERT_TRUE(framer.push(reinterpret_cast<const uint8_t*>(packet.data()), packet.size() * 4, 441, p * 100'000LL));
  }
  framer.flush();
  EXPECT_FALSE(failed);
  EXPECT_EQ(frames, 94);  // 96,000 samples in frames of 1024, the last one filled

  const test::TempFolder folder;
  test::writeFile(folder / "tone.aac", stream);
  ASSERT_TRUE(test::ffmpeg("-f aac -i " + folder / "tone.aac" + " -f s16le -ac 2 -ar 48000 " + folder / "tone.raw"));
  const std::vector<uint8_t> raw = test::readFile(folder / "tone.raw");
  std::vector<int16_t> decoded(raw.size() / 2);
  std::memcpy(decoded.data(), raw.data(), decoded.size() * 2);
  EXPECT_NEAR(static_cast<double>(decoded.size() / 2), 94 * 1024, 2048) << "decoded samples per channel";
  // Each channel: its own tone dominates the other's and a neighbour's by far.
  struct Channel {
    size_t first;
    double tone, other;
  };
  for (const Channel& c : {Channel{0, 1000, 500}, Channel{1, 500, 1000}}) {
    const double own = power(decoded, c.first, 2, c.tone, 48000);
    EXPECT_GT(own, 100 * power(decoded, c.first, 2, c.other, 48000)) << c.tone;
    EXPECT_GT(own, 100 * power(decoded, c.first, 2, c.tone * 1.5, 48000)) << c.tone;
  }
}

// The priming a file must cut: decoded, a tone that starts at sample 5760 rises at
// 5760 + kPrimingSamples (half its height within a quarter period).
TEST(AudioEncoder, DecodedSoundIsLateByItsPriming) {
  AudioEncoder encoder;
  ASSERT_TRUE(encoder.open());
  constexpr int64_t kOnset = 5760;
  std::vector<int16_t> frame(AudioEncoder::kFrameSamples * 2);
  std::vector<uint8_t> aac;
  std::vector<uint8_t> stream;
  for (int64_t f = 0; f < 20; ++f) {
    for (int64_t s = 0; s < AudioEncoder::kFrameSamples; ++s) {
      const int64_t k = f * AudioEncoder::kFrameSamples + s - kOnset;
      frame[2 * s] = frame[2 * s + 1] = k < 0 ? 0 : static_cast<int16_t>(8000 * std::sin(2 * kPi * 1000 * k / 48000.0));
    }
    ASSERT_TRUE(encoder.encode(frame.data(), aac));
    appendAdts(stream, aac);
  }
  const test::TempFolder folder;
  test::writeFile(folder / "onset.aac", stream);
  ASSERT_TRUE(test::ffmpeg("-f aac -i " + folder / "onset.aac" + " -f s16le -ac 1 " + folder / "onset.raw"));
  const std::vector<uint8_t> raw = test::readFile(folder / "onset.raw");
  std::vector<int16_t> decoded(raw.size() / 2);
  std::memcpy(decoded.data(), raw.data(), decoded.size() * 2);
  const auto rise = std::find_if(decoded.begin(), decoded.end(), [](int16_t v) { return std::abs(v) >= 4000; });
  ASSERT_NE(rise, decoded.end());
  EXPECT_NEAR(static_cast<double>(rise - decoded.begin()), kOnset + AudioEncoder::kPrimingSamples + 6, 6);
}

TEST(AudioEncoder, RefusesWorkWhenNotOpen) {
  AudioEncoder encoder;
  std::vector<int16_t> silence(2048);
  std::vector<uint8_t> out = {1, 2, 3};
  EXPECT_FALSE(encoder.encode(silence.data(), out));
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3}));
  ASSERT_TRUE(encoder.open());
  EXPECT_FALSE(encoder.encode(nullptr, out));
  EXPECT_TRUE(encoder.encode(silence.data(), out));
  encoder.close();
  EXPECT_FALSE(encoder.encode(silence.data(), out));
}

}  // namespace
}  // namespace quillora::codec
