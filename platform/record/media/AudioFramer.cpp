/*
 * Converts raw sound packets to 48 kHz 16-bit stereo and cuts them into frames for a sink. push
 * compares a packet's time with the running sample count and corrects the count by silence, a jump
 * or input left out; convert then resamples what remains into append, which calls the sink once a
 * frame is full. Correction comes before conversion, since it must land ahead of the packet's own
 * samples. Frame times derive from start_ and the number of frames out, and a final flush is
 * needed to hand on a partial frame.
 */
#include "platform/record/media/AudioFramer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/record/media/SampleTime.h"

namespace quillora::media {
namespace {

constexpr uint64_t kOne = uint64_t{1} << 32;  // one input sample in phase units

int32_t readSample(const uint8_t* p, SampleType type) {
  switch (type) {
    case SampleType::Int16:
      return static_cast<int16_t>(p[0] | p[1] << 8);
    // The three bytes go into the top of a 32-bit word so that the shift back carries the sign:
    // 0x123456 becomes 0x12345600, then 0x1234.
    case SampleType::Int24:
      return static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                  static_cast<uint32_t>(p[2]) << 24) >> 16;
    case SampleType::Int32:
      return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24) >> 16;
    case SampleType::Float32:
      break;
  }
  float f;
  std::memcpy(&f, p, sizeof f);
  if (!(f == f)) return 0;  // NaN
  f = std::clamp(f, -1.0f, 1.0f);
  return static_cast<int32_t>(std::lround(f * 32767.0f));
}

}  // namespace

AudioFramer::AudioFramer(const AudioFormat& format, FrameSink sink)
    : format_(format), sink_(std::move(sink)), step_(mulDiv(format.rate, kOne, kRate).value_or(kOne)) {
  pending_.reserve(kFrameSamples * kChannels);
}

bool AudioFramer::push(const uint8_t* data, size_t size, uint32_t frames, int64_t time, bool hasTime) {
  if (frames == 0) return true;
  // Dividing keeps a huge frame count from overflowing a product; it needs a nonzero blockAlign.
  // Checked before any state changes.
  if (data == nullptr || size / format_.blockAlign < frames) return false;
  if (!started_) {
    started_ = true;
    start_ = hasTime ? time : 0;
    lastTime_ = start_;
  } else if (hasTime && time >= lastTime_) {
    lastTime_ = time;
    // Where the packet's time puts its first sample against where the count has got to.
    const auto expected = mulDiv(static_cast<uint64_t>(time - start_), kRate, kTicksPerSecond100ns);
    if (expected) {
      const int64_t difference = static_cast<int64_t>(*expected) - static_cast<int64_t>(samplesOut());
      if (difference > kMaxSilenceSamples) {
        jumpTo(time);
      } else if (difference > kToleranceSamples) {
        appendSilence(static_cast<uint64_t>(difference));
      } else if (difference < -kToleranceSamples) {
        // Set, not added to: the difference is measured afresh and already covers input still
        // waiting to be dropped. 1920 output samples at 44.1 kHz are 1764 input frames.
        dropInput_ = mulDiv(static_cast<uint64_t>(-difference), format_.rate, kRate).value_or(0);
      }
    }
  }
  uint32_t skip = static_cast<uint32_t>(std::min<uint64_t>(dropInput_, frames));
  dropInput_ -= skip;
  samplesDropped_ += mulDiv(skip, kRate, format_.rate).value_or(0);
  convert(data + static_cast<size_t>(skip) * format_.blockAlign, frames - skip);
  return true;
}

void AudioFramer::convert(const uint8_t* data, uint32_t frames) {
  const uint32_t bytes = sampleBytes(format_.type);
  for (uint32_t i = 0; i < frames; ++i, data += format_.blockAlign) {
    int32_t sample[kChannels];
    sample[0] = readSample(data, format_.type);
    sample[1] = format_.channels == 1 ? sample[0] : readSample(data + bytes, format_.type);
    if (!havePrevious_) {
      havePrevious_ = true;
      std::copy_n(sample, kChannels, previous_);
      phase_ = kOne;  // the first output sample is the first input sample
    }
    // Every output sample after the previous input sample up to this one.
    while (phase_ <= kOne) {
      // At phase_ == kOne the weight is 65536 and the output equals the input sample exactly, so
      // 48 kHz input passes unchanged.
      const auto w = static_cast<int64_t>(phase_ >> 16);  // 0..65536
      int16_t out[kChannels];
      for (uint32_t c = 0; c < kChannels; ++c) {
        out[c] = static_cast<int16_t>(previous_[c] + ((sample[c] - previous_[c]) * w) / 65536);
      }
      append(out[0], out[1]);
      phase_ += step_;
    }
    phase_ -= kOne;
    std::copy_n(sample, kChannels, previous_);
  }
}

void AudioFramer::append(int16_t left, int16_t right) {
  pending_.push_back(left);
  pending_.push_back(right);
  if (pending_.size() < kFrameSamples * kChannels) return;
  sink_(pending_.data(), audioFrameTime(start_, framesOut_, kFrameSamples, kRate),
        audioFrameDuration(framesOut_, kFrameSamples, kRate));
  ++framesOut_;
  pending_.clear();
}

void AudioFramer::appendSilence(uint64_t samples) {
  silenceInserted_ += samples;
  for (uint64_t i = 0; i < samples; ++i) append(0, 0);
}

void AudioFramer::jumpTo(int64_t time) {
  // Flushing first leaves whole frames only, so setting start_ back by their length puts the next
  // frame on `time`.
  flush();
  ++jumps_;
  start_ = time - audioFrameTime(0, framesOut_, kFrameSamples, kRate);
}

void AudioFramer::flush() {
  if (pending_.empty()) return;
  const uint64_t rest = kFrameSamples - pending_.size() / kChannels;
  for (uint64_t i = 0; i < rest; ++i) append(0, 0);
}

}  // namespace quillora::media
