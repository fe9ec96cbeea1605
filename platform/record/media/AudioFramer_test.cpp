// The audio framer: capture formats read from their Windows bytes, every sample type and
// channel count to 16-bit stereo, resampling to 48 kHz, whole frames with their times,
// and the packets' times steering the count (gaps, a drifting device clock, times that go
// backwards).
#include "platform/record/media/AudioFramer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace quillora::media {
namespace {

// WAVEFORMATEX(TENSIBLE) bytes.
std::vector<uint8_t> waveFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                                uint16_t subTag = 0, size_t size = 0) {
  const uint16_t block = static_cast<uint16_t>(channels * bits / 8);
  // The plain form is 18 bytes, its last two (cbSize) left at 0; the extensible form adds 22
  // bytes, which is the cbSize written below.
  std::vector<uint8_t> b(tag == 0xFFFE ? 40 : 18);
  auto put16 = [&](size_t at, uint32_t v) { b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8); };
  auto put32 = [&](size_t at, uint32_t v) { put16(at, v & 0xFFFF), put16(at + 2, v >> 16); };
  put16(0, tag), put16(2, channels), put32(4, rate), put32(8, rate * block), put16(12, block), put16(14, bits);
  if (tag == 0xFFFE) {
    put16(16, 22), put16(18, bits), put32(20, 3);
    // subTag becomes the first byte of the sub-format GUID; the other bytes are the same for every
    // extensible case, so the cases differ in that byte alone.
    const uint8_t guid[16] = {uint8_t(subTag), 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    std::memcpy(&b[24], guid, 16);
  }
  // A nonzero size cuts the finished header short, so the fields before the cut stay valid and
  // only the length is wrong.
  if (size != 0) b.resize(size);
  return b;
}

TEST(AudioFormat, ReadsPlainAndExtensibleFormatsAndRefusesTheRest) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool ok;
    SampleType type;
  };
  const Case cases[] = {
      {"PCM 16-bit stereo", waveFormat(1, 2, 48000, 16), true, SampleType::Int16},
      {"PCM 16-bit without cbSize", waveFormat(1, 2, 44100, 16, 0, 16), true, SampleType::Int16},
      {"float", waveFormat(3, 2, 48000, 32), true, SampleType::Float32},
      {"PCM 24-bit", waveFormat(1, 1, 96000, 24), true, SampleType::Int24},
      {"extensible float 7.1", waveFormat(0xFFFE, 8, 48000, 32, 3), true, SampleType::Float32},
      {"extensible PCM 32-bit", waveFormat(0xFFFE, 2, 48000, 32, 1), true, SampleType::Int32},
      {"0 channels", waveFormat(1, 0, 48000, 16), false, {}},
      {"9 channels", waveFormat(1, 9, 48000, 16), false, {}},
      {"0 Hz", waveFormat(3, 2, 0, 32), false, {}},
      {"MP3 tag 0x55", waveFormat(0x55, 2, 48000, 16), false, {}},
      {"8-bit PCM", waveFormat(1, 2, 48000, 8), false, {}},
      {"64-bit float", waveFormat(3, 2, 48000, 64), false, {}},
      {"extensible of another sub-format", waveFormat(0xFFFE, 2, 48000, 16, 2), false, {}},
      {"extensible cut short", waveFormat(0xFFFE, 2, 48000, 32, 3, 39), false, {}},
      {"cut short", waveFormat(1, 2, 48000, 16, 0, 15), false, {}},
  };
  for (const Case& c : cases) {
    const auto f = readWaveFormat(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(f.has_value(), c.ok) << c.what;
    // A refused format has no type to compare; the {} in those rows is a filler that is not looked
    // at.
    if (f && c.ok) {
      EXPECT_EQ(f->type, c.type) << c.what;
    }
  }
  std::vector<uint8_t> badBlock = waveFormat(1, 2, 48000, 16);
  // Byte 12 is the low byte of the block size, which is 4 for 16-bit stereo; 3 contradicts the
  // channels and bits while the rest of the header stays valid.
  badBlock[12] = 3;
  EXPECT_FALSE(readWaveFormat(badBlock.data(), badBlock.size())) << "block not channels x sample bytes";
  EXPECT_FALSE(readWaveFormat(nullptr, 40));
}

// The block size is channels x sample bytes with no padding, so 6 channels of Int16 give 12 bytes
// a frame.
AudioFormat format(SampleType type, uint16_t channels, uint32_t rate) {
  return {type, rate, channels, static_cast<uint16_t>(channels * sampleBytes(type))};
}

// Collects the framer's output.
struct Collected {
  std::vector<int16_t> samples;
  std::vector<int64_t> times;
  std::vector<int64_t> durations;
  // The callback holds `this`, so the Collected object must stay in place and outlive the framer's
  // last call. It copies the samples because the framer clears and reuses its buffer after the
  // call.
  AudioFramer::FrameSink sink() {
    return [this](const int16_t* s, int64_t time, int64_t duration) {
      samples.insert(samples.end(), s, s + AudioFramer::kFrameSamples * AudioFramer::kChannels);
      times.push_back(time);
      durations.push_back(duration);
    };
  }
};

template <typename T>
std::vector<uint8_t> bytesOf(const std::vector<T>& v) {
  // The copy keeps the machine's own byte order, while the framer reads the low byte first, so the
  // expected values hold on a little-endian machine.
  std::vector<uint8_t> b(v.size() * sizeof(T));
  std::memcpy(b.data(), v.data(), b.size());
  return b;
}

TEST(AudioFramer, EverySampleTypeAndChannelCountBecomes16BitStereo) {
  // One frame of each input, its first two output samples (left, right).
  auto s24 = [](int32_t v) {
    return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16)};
  };
  std::vector<uint8_t> s24Stereo = s24(0x123456);
  const auto right24 = s24(-0x400000);
  s24Stereo.insert(s24Stereo.end(), right24.begin(), right24.end());
  struct Case {
    const char* what;
    AudioFormat format;
    std::vector<uint8_t> frame;
    int16_t left, right;
  };
  // Float 0.5 scales to 16383.5 and rounds away from zero to 16384; -2.0 is clamped to -1.0 first
  // and gives -32767, not -32768. The 24-bit and 32-bit inputs keep their top 16 bits.
  const Case cases[] = {
      {"s16 stereo", format(SampleType::Int16, 2, 48000), bytesOf(std::vector<int16_t>{1234, -4321}), 1234, -4321},
      {"s16 mono doubled", format(SampleType::Int16, 1, 48000), bytesOf(std::vector<int16_t>{-7}), -7, -7},
      {"s16 5.1: the first two", format(SampleType::Int16, 6, 48000),
       bytesOf(std::vector<int16_t>{10, 20, 30, 40, 50, 60}), 10, 20},
      {"float, clipped", format(SampleType::Float32, 2, 48000), bytesOf(std::vector<float>{0.5f, -2.0f}), 16384,
       -32767},
      {"float NaN is silence", format(SampleType::Float32, 2, 48000), bytesOf(std::vector<float>{NAN, 1.0f}), 0,
       32767},
      {"s24", format(SampleType::Int24, 2, 48000), s24Stereo, 0x1234, -0x4000},
      {"s32", format(SampleType::Int32, 2, 48000), bytesOf(std::vector<int32_t>{0x7FFF0000, -0x10000}), 32767,
       -1},
  };
  for (const Case& c : cases) {
    Collected out;
    AudioFramer framer(c.format, out.sink());
    ASSERT_TRUE(framer.push(c.frame.data(), c.frame.size(), 1, 0)) << c.what;
    // One input frame gives one output sample at 48 kHz, so flush adds the other 1023 and the sink
    // gets 1024 x 2 = 2048 values.
    framer.flush();
    ASSERT_EQ(out.samples.size(), 2048u) << c.what;
    EXPECT_EQ(out.samples[0], c.left) << c.what;
    EXPECT_EQ(out.samples[1], c.right) << c.what;
    EXPECT_EQ(out.samples[2], 0) << c.what << ": the rest of the frame is silence";
  }
}

TEST(AudioFramer, WholeFramesWithTimesFromTheFirstPacket) {
  Collected out;
  AudioFramer framer(format(SampleType::Int16, 2, 48000), out.sink());
  // 1500 stereo samples last 31.25 ms, or 312'500 units, which is the step between the two
  // packets' times below. The length is no multiple of 1024, so a frame has to span both packets.
  std::vector<int16_t> ramp(2 * 1500);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i);
  const auto bytes = bytesOf(ramp);
  // An empty packet returns before the start is set, so its time of 5 must not become the first
  // frame's time.
  EXPECT_TRUE(framer.push(bytes.data(), bytes.size(), 0, 5)) << "a packet of 0 frames is nothing";
  EXPECT_TRUE(out.times.empty());
  ASSERT_TRUE(framer.push(bytes.data(), bytes.size(), 1500, 1'200'000));
  ASSERT_TRUE(framer.push(bytes.data(), bytes.size(), 1500, 1'200'000 + 312'500));
  // One byte less leaves 1499 whole blocks for 1500 frames. The refusal comes before any state
  // changes, so the frames checked below are those of the two good packets.
  EXPECT_FALSE(framer.push(bytes.data(), bytes.size() - 1, 1500, 1'200'000 + 625'000)) << "bytes short";
  framer.flush();
  // 3000 samples fill two frames and leave 952 in a third, which flush completes with 72 of
  // silence.
  ASSERT_EQ(out.times.size(), 3u);
  EXPECT_EQ(out.times, (std::vector<int64_t>{1'200'000, 1'413'333, 1'626'666}));
  // A frame lasts 213'333.3 units. Times are worked out from the frame number, so the fractions do
  // not pile up: the third frame ends at exactly 640'000 after the start and takes the extra unit.
  EXPECT_EQ(out.durations, (std::vector<int64_t>{213'333, 213'333, 213'334}));
  // At 48 kHz the samples pass unchanged, across packets and frames.
  for (size_t i = 0; i < 3000; ++i) ASSERT_EQ(out.samples[i], static_cast<int16_t>(i)) << i;
  for (size_t i = 0; i < 3000; ++i) ASSERT_EQ(out.samples[3000 + i], static_cast<int16_t>(i)) << i;
  EXPECT_EQ(framer.silenceInserted(), 0u);
  EXPECT_EQ(framer.samplesDropped(), 0u);
}

// A tone's frequency from its rising zero crossings, over whole periods.
double frequencyOf(const std::vector<int16_t>& stereo, uint32_t rate) {
  int first = -1, last = -1, count = 0;
  // Only the left channel is looked at, from the second sample on because each is compared with
  // the one before.
  for (size_t i = 2; i < stereo.size(); i += 2) {
    if (stereo[i - 2] < 0 && stereo[i] >= 0) {
      if (first < 0) first = static_cast<int>(i / 2);
      last = static_cast<int>(i / 2);
      ++count;
    }
  }
  // n crossings span n - 1 periods. With fewer than two there is no period to measure, and 0 also
  // avoids dividing by zero.
  return count < 2 ? 0 : (count - 1) * static_cast<double>(rate) / (last - first);
}

constexpr double kPi = 3.14159265358979323846;

TEST(AudioFramer, ResamplesAnyRateTo48kHzKeepingTheTone) {
  for (const uint32_t rate : {44100u, 96000u, 8000u}) {
    Collected out;
    AudioFramer framer(format(SampleType::Float32, 2, rate), out.sink());
    // One second in packets of 10 ms, each stamped with its true time.
    const uint32_t packet = rate / 100;
    std::vector<float> samples(2 * packet);
    for (uint32_t p = 0; p < 100; ++p) {
      for (uint32_t i = 0; i < packet; ++i) {
        // The time counts from the start of the stream, not of the packet, so the sine runs on
        // unbroken across packets; a break at a packet's edge would upset the crossings.
        const double t = static_cast<double>(p * packet + i) / rate;
        samples[2 * i] = samples[2 * i + 1] = static_cast<float>(0.5 * std::sin(2 * kPi * 1000 * t));
      }
      const auto bytes = bytesOf(samples);
      ASSERT_TRUE(framer.push(bytes.data(), bytes.size(), packet, int64_t{p} * 100'000));
    }
    // The last input sample's outputs are the last ones: up to one input sample short.
    EXPECT_NEAR(static_cast<double>(framer.samplesOut()), 48000, 48000.0 / rate + 1) << rate;
    EXPECT_NEAR(frequencyOf(out.samples, 48000), 1000, 1) << rate;
    // Being a few samples short must not count as a gap. 8 kHz input gives about 7999 x 6 + 1 =
    // 47'995 samples, 5 short, against a tolerance of 960.
    EXPECT_EQ(framer.silenceInserted(), 0u) << rate;
    EXPECT_EQ(framer.samplesDropped(), 0u) << rate;
  }
}

// Feeds 20 ms packets of a constant value; `timeOf` gives each packet's time.
template <typename F>
void feed(AudioFramer& framer, int packets, int16_t value, F timeOf) {
  std::vector<int16_t> samples(2 * 960, value);
  const auto bytes = bytesOf(samples);
  // A failed ASSERT leaves only this helper, not the test that called it. p starts at 0 in each
  // call, so a later call has to put its own offset into timeOf.
  for (int p = 0; p < packets; ++p) ASSERT_TRUE(framer.push(bytes.data(), bytes.size(), 960, timeOf(p)));
}

TEST(AudioFramer, AGapInThePacketsBecomesSilenceInItsPlace) {
  Collected out;
  AudioFramer framer(format(SampleType::Int16, 2, 48000), out.sink());
  // 10 packets, then a 200 ms gap, then 10 more.
  feed(framer, 10, 100, [](int p) { return int64_t{p} * 200'000; });
  // The count stands at 9600 while 400 ms means 19'200. The difference of 9600 is above the 960 of
  // tolerance and below the 480'000 limit, so it is filled with silence.
  feed(framer, 10, 200, [](int p) { return 4'000'000 + int64_t{p} * 200'000; });
  framer.flush();
  EXPECT_EQ(framer.silenceInserted(), 9600u);
  // Index 2 * n is the left value of sample n. These four checks pin both edges of the silence,
  // samples 9600 to 19'199, to the exact sample.
  EXPECT_EQ(out.samples[2 * 9599], 100);
  EXPECT_EQ(out.samples[2 * 9600], 0);
  EXPECT_EQ(out.samples[2 * 19199], 0);
  EXPECT_EQ(out.samples[2 * 19200], 200) << "the packet after the gap at 400 ms";
}

TEST(AudioFramer, AGapTooLongForSilenceMakesTheTimesJump) {
  Collected out;
  AudioFramer framer(format(SampleType::Int16, 2, 48000), out.sink());
  // Most of a frame, then a packet an hour later (a bad time, or a stalled device).
  feed(framer, 1, 7, [](int) { return int64_t{0}; });
  // An hour is 172'800'000 samples, far past the 480'000 that may be filled, so push takes the
  // jump.
  feed(framer, 1, 8, [](int) { return int64_t{36'000'000'000}; });
  // 20 ms after the jump. It must simply follow on, which shows that later times are measured
  // against the moved start; otherwise there would be a second jump.
  feed(framer, 1, 9, [](int) { return int64_t{36'000'200'000}; });
  framer.flush();
  // The 64 samples that close the frame before the jump come from flush, which does not add to
  // this count.
  EXPECT_EQ(framer.silenceInserted(), 0u);
  EXPECT_EQ(framer.jumps(), 1u);
  ASSERT_EQ(out.times.size(), 3u);
  EXPECT_EQ(out.times[0], 0) << "the frame before the gap, filled with silence";
  EXPECT_EQ(out.samples[2 * 959], 7);
  EXPECT_EQ(out.samples[2 * 960], 0);
  EXPECT_EQ(out.times[1], 36'000'000'000);
  EXPECT_EQ(out.samples[2048], 8);
  EXPECT_EQ(out.times[2], 36'000'000'000 + 213'333);
}

TEST(AudioFramer, DifferencesWithinToleranceChangeNothing) {
  Collected out;
  AudioFramer framer(format(SampleType::Int16, 2, 48000), out.sink());
  // Jitter of up to 15 ms on each packet's time, never going back.
  const int64_t jitter[4] = {0, 150'000, -50'000, 100'000};
  feed(framer, 50, 1, [&](int p) { return int64_t{p} * 200'000 + jitter[p % 4]; });
  EXPECT_EQ(framer.silenceInserted(), 0u);
  EXPECT_EQ(framer.samplesDropped(), 0u);
  EXPECT_EQ(framer.samplesOut(), 50u * 960);
}

TEST(AudioFramer, ADeviceClockOffTheCounterIsHeldWithin20ms) {
  // A device that delivers 48,010 samples per counter second (the count runs ahead) and
  // one that delivers 47,990 (it falls behind), for ten simulated minutes (the drift
  // passes the tolerance six times).
  for (const double deviceRate : {48010.0, 47990.0}) {
    Collected out;
    AudioFramer framer(format(SampleType::Int16, 2, 48000), out.sink());
    std::vector<int16_t> samples(2 * 960, 1);
    const auto bytes = bytesOf(samples);
    int64_t worst = 0;
    for (int p = 0; p < 30'000; ++p) {
      // The packet's start in counter time: the device's own sample number divided by its true
      // rate, in 100-ns units.
      const auto time = static_cast<int64_t>(p * 960 / deviceRate * 1e7);
      ASSERT_TRUE(framer.push(bytes.data(), bytes.size(), 960, time));
      // Taking the packet's 960 samples off gives the count at its start, the moment that `time`
      // stands for.
      const int64_t counted = static_cast<int64_t>(framer.samplesOut()) - 960;
      const int64_t expected = time * 48000 / 10'000'000;
      worst = std::max(worst, std::abs(counted - expected));
    }
    // The limit is the tolerance plus one packet, 1920 samples; an uncorrected drift would reach
    // about 6000 by the end.
    EXPECT_LE(worst, AudioFramer::kToleranceSamples + 960) << deviceRate;
    // Each device needs a correction in one direction only, so any correction in the other would
    // mean the framer overshoots.
    if (deviceRate > 48000) {
      EXPECT_GT(framer.samplesDropped(), 0u);
      EXPECT_EQ(framer.silenceInserted(), 0u);
    } else {
      EXPECT_GT(framer.silenceInserted(), 0u);
      EXPECT_EQ(framer.samplesDropped(), 0u);
    }
  }
}

// A device at 48,010 samples per counter second for a simulated hour, on the packets'
// times alone: a tone starts at every whole minute of the device's own samples, and each
// onset comes out of the framer within 25 ms of the time it was played (the video's time
// of that moment), at every minute to the last.
TEST(AudioFramer, AnHourAt48010HzKeepsEveryMinutesOnsetWithin25ms) {
  constexpr double kDeviceRate = 48010;
  constexpr uint32_t kPacket = 4800;
  constexpr int kMinutes = 60;
  // The device sample on which a minute begins: 2'880'600 for minute 1.
  const auto onsetAt = [&](int minute) { return static_cast<uint64_t>(std::llround(minute * 60 * kDeviceRate)); };
  std::vector<int64_t> onsetOut;  // 100-ns output times of each onset
  bool sounding = false;
  AudioFramer framer(format(SampleType::Int16, 2, 48000), [&](const int16_t* s, int64_t time, int64_t) {
    for (uint32_t i = 0; i < AudioFramer::kFrameSamples; ++i) {
      const bool on = s[2 * i] != 0;
      // Only a change from silence to sound is an onset. `sounding` lives outside the callback, so
      // a tone that runs over many frames is noted once.
      if (on && !sounding) onsetOut.push_back(time + static_cast<int64_t>(i) * 10'000'000 / 48000);
      sounding = on;
    }
  });
  std::vector<int16_t> samples(2 * kPacket);
  // The test never flushes, so two packets beyond the last onset are needed to fill and hand on
  // the frame that holds it.
  const uint64_t total = onsetAt(kMinutes) + 2 * kPacket;
  for (uint64_t first = 0, p = 0; first < total; first += kPacket, ++p) {
    // The tone sounds for the first second of every minute.
    std::fill(samples.begin(), samples.end(), int16_t{0});
    const auto minute = static_cast<int>(static_cast<double>(first) / (60 * kDeviceRate));
    // A packet can hold the rest of this minute's tone or the start of the next one's, so both are
    // tried. Starting at 1 leaves minute 0 silent.
    for (int m = std::max(1, minute); m <= minute + 1; ++m) {
      const uint64_t from = std::max(first, onsetAt(m));
      const uint64_t to = std::min(first + kPacket, onsetAt(m) + static_cast<uint64_t>(kDeviceRate));
      // from and to are sample numbers in the whole stream, hence `- first`, and doubled for
      // stereo. Without the from < to check, a tone outside the packet would make the unsigned
      // subtraction wrap.
      if (from < to) std::fill(samples.begin() + 2 * (from - first), samples.begin() + 2 * (to - first), int16_t{8000});
    }
    const auto time = static_cast<int64_t>(static_cast<double>(first) / kDeviceRate * 1e7);
    ASSERT_TRUE(framer.push(reinterpret_cast<const uint8_t*>(samples.data()), samples.size() * 2, kPacket, time));
  }
  // Has to stop the test on failure, because the loop below reads onsetOut by minute.
  ASSERT_EQ(onsetOut.size(), static_cast<size_t>(kMinutes));
  int64_t worst = 0;
  for (int minute = 1; minute <= kMinutes; ++minute) {
    const auto played = static_cast<int64_t>(static_cast<double>(onsetAt(minute)) / kDeviceRate * 1e7);
    const int64_t off = onsetOut[static_cast<size_t>(minute - 1)] - played;
    worst = std::max(worst, std::abs(off));
    EXPECT_LE(std::abs(off), 250'000) << "minute " << minute << ": " << off / 10'000 << " ms";
  }
  printf("an hour at 48,010 Hz: the worst onset %.1f ms off; %llu samples dropped\n", worst / 1e4,
         static_cast<unsigned long long>(framer.samplesDropped()));
  // 10 samples a second make 36'000 in an hour, so the 960 tolerance is passed about 37 times.
  EXPECT_GT(framer.samplesDropped(), 0u) << "the count runs ahead and is held back";
}

TEST(AudioFramer, TimesGoingBackwardsOrMissingAreTakenAsFollowingOn) {
  Collected out;
  AudioFramer framer(format(SampleType::Int16, 2, 48000), out.sink());
  std::vector<int16_t> samples(2 * 960, 5);
  const auto bytes = bytesOf(samples);
  ASSERT_TRUE(framer.push(bytes.data(), bytes.size(), 960, 10'000'000));
  ASSERT_TRUE(framer.push(bytes.data(), bytes.size(), 960, 10'200'000));
  // This time is ignored and not remembered: lastTime_ stays at 10'200'000.
  ASSERT_TRUE(framer.push(bytes.data(), bytes.size(), 960, 5'000'000)) << "half a second back";
  ASSERT_TRUE(framer.push(bytes.data(), bytes.size(), 960, 0, false)) << "no time";
  // 800'000 units after the start is sample 3840, just what four packets of 960 have counted, so
  // comparing times again finds no difference.
  ASSERT_TRUE(framer.push(bytes.data(), bytes.size(), 960, 10'800'000));
  EXPECT_EQ(framer.samplesDropped(), 0u);
  EXPECT_EQ(framer.silenceInserted(), 0u);
  EXPECT_EQ(framer.samplesOut(), 5u * 960);
}

}  // namespace
}  // namespace quillora::media
