// A fragmented MP4 file (H.264 video and AAC audio on one time line) written front to
// back: 'ftyp' and 'moov' (with 'mvex', no sample tables) before the first fragment, then
// one 'moof' + 'mdat' per second of recording or 4 MB, each written whole and flushed
// before the next starts (written as 'skip' first, named 'moof' once it is all there). A copy of the file taken at any moment, after a crash or a kill,
// plays up to its last whole fragment; 'mehd' gets the duration when the file is
// finalised.
//
// Times are 100-ns units from the recording's start (0); the file counts 90 kHz ticks,
// each sample at its time truncated, so a player reads back the times written. Both
// tracks share the time line: a track starts at its first sample's time.
//
// A write that fails or comes up short fails the writer for good: the file is cut back to
// the end of its last whole fragment and every later call reports the failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/record/mp4/Mp4FileSystem.h"

namespace quillora::mp4 {

constexpr uint32_t kTimescale = 90000;

// 100-ns units as 90 kHz ticks, truncating.
constexpr uint64_t ticksFromTime(int64_t time100ns) { return static_cast<uint64_t>(time100ns) * 9 / 1000; }

struct AudioTrackFormat {
  uint32_t rate = 48000;
  uint16_t channels = 2;
  uint32_t frameSamples = 1024;  // samples per AAC frame
  uint32_t averageBitRate = 192000;
  std::vector<uint8_t> audioSpecificConfig;
  // Samples the encoder puts before the first one it was given (its delay): the track's
  // edit list starts after them and players drop them, so sound keeps its sample times.
  uint32_t primingSamples = 0;
};

enum class WriteStatus {
  kWritten,
  kDropped,      // a time not after the track's last one: counted, not written
  kNotStarted,   // before open, or after finalize
  kBadArgument,  // an unknown track, no bytes, a negative time, video without parameter sets
  kFailed,       // the file could not be written (now or earlier)
};

// One fragment as written: where it ends and how many samples of each track the file
// holds up to its end.
struct FragmentEnd {
  uint64_t end;
  uint64_t videoSamples;
  uint64_t audioSamples;
};

class FragmentedMp4Writer {
 public:
  static constexpr int64_t kFragmentSpan = 10'000'000;  // one second, in 100-ns units
  static constexpr size_t kFragmentBytes = 4u << 20;

  explicit FragmentedMp4Writer(FileSystem& files);  // not owned, outlives the writer
  ~FragmentedMp4Writer();
  FragmentedMp4Writer(const FragmentedMp4Writer&) = delete;
  FragmentedMp4Writer& operator=(const FragmentedMp4Writer&) = delete;

  // The tracks, before open; each returns its index for writeSample, -1 when the track
  // kind is there already or the format is unusable.
  int addVideoTrack(int32_t width, int32_t height);
  int addAudioTrack(const AudioTrackFormat& format);
  // The video track's sequence and picture parameter sets (no start codes), needed
  // before its first sample; the header is written with the first fragment.
  void setParameterSets(const std::vector<uint8_t>& sps, const std::vector<uint8_t>& pps);

  // Creates the file. False when it cannot be made or there is no track; nothing is made
  // or deleted then.
  bool open(const std::string& path);

  WriteStatus writeSample(int track, int64_t time100ns, const uint8_t* data, size_t size, bool keyFrame);

  // Writes what is pending and the duration; the file is complete when this gives kWritten.
  // Later calls give kNotStarted.
  WriteStatus finalize();

  bool failed() const { return state_ == State::kFailed; }
  uint64_t droppedSamples() const { return dropped_; }
  // The duration in 90 kHz ticks: the end of the track that ends last.
  uint64_t durationTicks() const;
  const std::vector<FragmentEnd>& fragments() const { return fragments_; }
  // Where the file ends as of the last whole fragment (0 before the first).
  uint64_t committedLength() const { return committed_; }

 private:
  enum class State { kConfiguring, kOpen, kFailed, kFinalized };
  struct Sample {
    uint64_t tick;
    uint32_t size;
    bool keyFrame;
  };
  struct Track {
    bool video = false;
    uint32_t id = 0;
    int32_t width = 0;
    int32_t height = 0;
    AudioTrackFormat audio;
    std::vector<Sample> pending;
    std::vector<uint8_t> data;  // the pending samples' bytes
    bool any = false;        // a sample was taken
    uint64_t lastTick = 0;   // of the last sample taken
    uint64_t endTick = 0;    // where the written samples end
    uint32_t lastDuration = 0;
    uint64_t written = 0;    // samples in whole fragments
  };

  bool flushFragment(int nextTrack, uint64_t nextTick);
  bool writeHeader();
  uint32_t defaultDuration(const Track& track) const;
  uint32_t primingTicks(const Track& track) const;
  bool put(uint64_t offset, const std::vector<uint8_t>& bytes);
  void fail();

  FileSystem& files_;
  std::unique_ptr<OutputFile> file_;
  std::string path_;
  State state_ = State::kConfiguring;
  std::vector<Track> tracks_;
  std::vector<uint8_t> sps_;
  std::vector<uint8_t> pps_;
  size_t pendingBytes_ = 0;
  int64_t fragmentStart_ = 0;  // time of the pending fragment's first sample
  bool headerWritten_ = false;
  uint64_t mehdOffset_ = 0;    // of the duration field in the file
  uint64_t pos_ = 0;
  uint64_t committed_ = 0;
  uint32_t sequence_ = 0;
  uint64_t dropped_ = 0;
  std::vector<FragmentEnd> fragments_;
};

}  // namespace quillora::mp4
