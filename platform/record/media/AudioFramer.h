// Turns captured sound packets of any usable format into the AAC encoder's input: 48 kHz
// 16-bit stereo in frames of 1024 samples, each stamped on the recording's time line
// (100-ns units). Mono is doubled, more than two channels give their first two, any rate
// is resampled (linear). The packets' times steer the sample count: when the samples
// handed on and a packet's time differ by more than 20 ms (a glitch, a gap, a device
// clock off the counter), silence is put in (up to 10 s; beyond, the frames' times jump)
// or samples are left out, so the sound stays with the picture. Not thread-safe: one capture thread feeds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/record/media/AudioFormat.h"

namespace quillora::media {

class AudioFramer {
 public:
  static constexpr uint32_t kRate = 48000;
  static constexpr uint32_t kFrameSamples = 1024;
  static constexpr uint32_t kChannels = 2;
  // Beyond this difference between the count and the packets' times the count follows.
  static constexpr int64_t kToleranceSamples = kRate / 50;  // 20 ms
  // A gap longer than this is not filled with silence (a bad time must not make the
  // capture thread write an hour of it): the last frame is closed and the frames go on
  // from the packet's time, leaving a gap in the track's times.
  static constexpr int64_t kMaxSilenceSamples = kRate * 10;

  // One frame: kFrameSamples x kChannels interleaved samples, its start and duration.
  using FrameSink = std::function<void(const int16_t* samples, int64_t time, int64_t duration)>;

  // REQUIRES: isUsable(format).
  AudioFramer(const AudioFormat& format, FrameSink sink);

  // A packet of `frames` frames (frames x blockAlign bytes at data, `size` bytes in all)
  // that starts at `time`. A packet with no time (hasTime false), or one earlier than the
  // packet before it, is taken to follow on without a gap. False, with nothing taken,
  // when the bytes are short of the frames.
  bool push(const uint8_t* data, size_t size, uint32_t frames, int64_t time, bool hasTime = true);

  // Hands on the last partial frame, filled with silence.
  void flush();

  // Samples handed on (whole frames) or waiting for their frame, per channel.
  uint64_t samplesOut() const { return framesOut_ * kFrameSamples + pending_.size() / kChannels; }
  // Samples of silence put in and samples left out to follow the packets' times.
  uint64_t silenceInserted() const { return silenceInserted_; }
  // Gaps too long for silence, where the frames' times jump.
  uint64_t jumps() const { return jumps_; }
  uint64_t samplesDropped() const { return samplesDropped_; }

 private:
  void convert(const uint8_t* data, uint32_t frames);
  void append(int16_t left, int16_t right);
  void appendSilence(uint64_t samples);
  // Closes the partial frame and makes the next frame start at `time`.
  void jumpTo(int64_t time);

  AudioFormat format_;
  FrameSink sink_;
  bool started_ = false;
  int64_t start_ = 0;      // time of the first sample, or where the last jump puts it
  int64_t lastTime_ = 0;   // the last packet's time
  // Resampling: the next output sample's position in 1/2^32 input samples after the
  // last input sample, and that sample, per channel.
  uint64_t phase_ = 0;
  uint64_t step_ = 0;
  bool havePrevious_ = false;
  int32_t previous_[kChannels] = {};
  uint64_t dropInput_ = 0;  // input frames still to leave out
  std::vector<int16_t> pending_;
  uint64_t framesOut_ = 0;
  uint64_t silenceInserted_ = 0;
  uint64_t samplesDropped_ = 0;
  uint64_t jumps_ = 0;
};

}  // namespace quillora::media
