#include "platform/record/mp4/FragmentedMp4Writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/record/codec/AudioEncoder.h"
#include "platform/record/codec/VideoEncoder.h"
#include "platform/record/mp4/Mp4Boxes.h"
#include "platform/record/mp4/Mp4TestSupport.h"

namespace quillora::mp4 {
namespace {

using test::FullVolume;
using test::PosixFileSystem;
using test::TempFolder;

constexpr int32_t kWidth = 160;
constexpr int32_t kHeight = 96;

// A recording made with the real encoders: frames on the 30 fps slots with one slot in
// eight dropped (a capture that falls behind now and then), sound from audioStart on,
// frames of 1024 samples.
struct Recording {
  std::vector<int64_t> videoTimes;
  std::vector<int64_t> audioTimes;
};

std::vector<uint8_t> patternPicture(int frame) {
  std::vector<uint8_t> i420(kWidth * kHeight * 3 / 2, 128);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) i420[y * kWidth + x] = static_cast<uint8_t>(((x + frame * 4) % kWidth) < 40 ? 220 : 30);
  }
  return i420;
}

Recording record(FragmentedMp4Writer& writer, double seconds, int64_t audioStart, bool withAudio = true) {
  Recording made;
  codec::VideoEncoder video;
  EXPECT_TRUE(video.open(kWidth, kHeight, 50));
  codec::AudioEncoder audio;
  EXPECT_TRUE(audio.open());
  const int frames = static_cast<int>(seconds * 30);
  uint64_t audioFrame = 0;
  std::vector<int16_t> sound(codec::AudioEncoder::kFrameSamples * 2);
  std::vector<uint8_t> aac;
  for (int i = 0; i < frames; ++i) {
    const int64_t slot = i + i / 7;
    const int64_t time = (slot * 10'000'000 + 29) / 30;
    codec::EncodedPicture picture;
    EXPECT_TRUE(video.encode(patternPicture(i).data(), kWidth * kHeight * 3 / 2, time, picture));
    if (i == 0) writer.setParameterSets(video.sps(), video.pps());
    EXPECT_EQ(writer.writeSample(0, time, picture.sample.data(), picture.sample.size(), picture.keyFrame),
              WriteStatus::kWritten);
    made.videoTimes.push_back(time);
    // The sound up to this frame's time.
    while (withAudio) {
      const int64_t at = audioStart + static_cast<int64_t>(audioFrame * 1024 * 10'000'000 / 48'000);
      if (at > time) break;
      for (size_t s = 0; s < codec::AudioEncoder::kFrameSamples; ++s) {
        const double t = static_cast<double>(audioFrame * 1024 + s) / 48000.0;
        sound[2 * s] = sound[2 * s + 1] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 1000 * t));
      }
      EXPECT_TRUE(audio.encode(sound.data(), aac));
      EXPECT_EQ(writer.writeSample(1, at, aac.data(), aac.size(), true), WriteStatus::kWritten);
      made.audioTimes.push_back(at);
      ++audioFrame;
    }
  }
  return made;
}

AudioTrackFormat aacFormat() {
  AudioTrackFormat format;
  const auto asc = codec::AudioEncoder::audioSpecificConfig();
  format.audioSpecificConfig.assign(asc.begin(), asc.end());
  format.primingSamples = codec::AudioEncoder::kPrimingSamples;
  return format;
}

void addTracks(FragmentedMp4Writer& writer) {
  ASSERT_EQ(writer.addVideoTrack(kWidth, kHeight), 0);
  ASSERT_EQ(writer.addAudioTrack(aacFormat()), 1);
}

int countFrames(const std::string& path) {
  const std::string text = test::ffprobe("-select_streams v:0 -count_frames -show_entries stream=nb_read_frames", path);
  return text.empty() ? -1 : std::atoi(text.c_str());
}

TEST(FragmentedMp4Writer, FfprobeReadsTracksTimesAndDuration) {
  TempFolder folder;
  PosixFileSystem files;
  FragmentedMp4Writer writer(files);
  addTracks(writer);
  const std::string path = folder / "r.mp4";
  ASSERT_TRUE(writer.open(path));
  // Sound starts 120 ms after the picture on the one time line.
  const Recording made = record(writer, 3.5, 1'200'000);
  ASSERT_EQ(writer.finalize(), WriteStatus::kWritten);

  EXPECT_EQ(test::lines(test::ffprobe("-show_entries stream=codec_name,width,height", path)),
            (std::vector<std::string>{"h264,160,96", "aac"}));
  EXPECT_EQ(countFrames(path), static_cast<int>(made.videoTimes.size()));
  EXPECT_EQ(test::ffprobe("-select_streams a:0 -show_entries stream=start_time", path), "0.120000\n");
  EXPECT_EQ(test::ffprobe("-select_streams v:0 -show_entries stream=start_time", path), "0.000000\n");

  // Every packet at its written time, in 90 kHz ticks; the sound's moved earlier by the
  // priming the edit list cuts (1600 samples), so its first real sample plays at its time.
  struct Stream {
    const char* name;
    const std::vector<int64_t>& times;
    uint64_t shift;
  };
  for (const Stream& s : {Stream{"v:0", made.videoTimes, 0}, Stream{"a:0", made.audioTimes, 3000}}) {
    const auto pts = test::lines(test::ffprobe(std::string("-select_streams ") + s.name + " -show_entries packet=pts", path));
    ASSERT_EQ(pts.size(), s.times.size()) << s.name;
    for (size_t i = 0; i < s.times.size(); ++i) {
      ASSERT_EQ(std::stoull(pts[i]), ticksFromTime(s.times[i]) - s.shift) << s.name << " packet " << i;
    }
  }

  // One fragment a second; the duration in 'mehd' is where the last track ends.
  const auto bytes = test::readFile(path);
  Mp4Boxes boxes(bytes.data(), bytes.size());
  EXPECT_EQ(boxes.fragments().size(), 4u);
  EXPECT_EQ(boxes.wholeLength(), bytes.size());
  ASSERT_TRUE(boxes.fragmentDuration());
  EXPECT_EQ(*boxes.fragmentDuration(), writer.durationTicks());
  const uint64_t lastVideo = ticksFromTime(made.videoTimes.back());
  EXPECT_GE(writer.durationTicks(), lastVideo);
  EXPECT_LE(writer.durationTicks(), lastVideo + 3 * kTimescale / 30);
  // ffprobe gives each track's end (from the time line's 0) as its duration.
  const auto durations = test::lines(test::ffprobe("-show_entries stream=duration", path));
  ASSERT_EQ(durations.size(), 2u);
  EXPECT_NEAR(std::max(std::stod(durations[0]), std::stod(durations[1])),
              static_cast<double>(writer.durationTicks()) / kTimescale, 1e-5);
  EXPECT_EQ(test::ffprobe("-select_streams v:0 -show_entries stream=r_frame_rate", path), "30/1\n");
  EXPECT_EQ(test::decodeErrors(path), "");
}

// Where the decoded sound first rises to half the tone's height, in seconds from the
// file's start; -1 when ffmpeg gives no such sample.
double decodedOnset(const std::string& path) {
  const std::string command = "ffmpeg -nostdin -v error -i '" + path + "' -map 0:a -f s16le -ac 1 - 2>/dev/null";
  FILE* out = popen(command.c_str(), "r");
  if (out == nullptr) return -1;
  std::vector<int16_t> samples;
  int16_t buffer[4096];
  for (size_t n; (n = fread(buffer, 2, 4096, out)) > 0;) samples.insert(samples.end(), buffer, buffer + n);
  pclose(out);
  const auto at = std::find_if(samples.begin(), samples.end(), [](int16_t v) { return std::abs(v) >= 4000; });
  return at == samples.end() ? -1 : static_cast<double>(at - samples.begin()) / 48000;
}

// The encoder's priming is cut by the sound track's edit list: a tone whose first sample
// is at 0.12 s of the sound's time line is heard from 0.12 s, beside a picture or alone.
TEST(FragmentedMp4Writer, PrimedSoundIsHeardAtItsTime) {
  for (const bool withVideo : {true, false}) {
    SCOPED_TRACE(withVideo ? "with a picture" : "sound only");
    TempFolder folder;
    PosixFileSystem files;
    FragmentedMp4Writer writer(files);
    codec::VideoEncoder video;
    if (withVideo) {
      ASSERT_TRUE(video.open(kWidth, kHeight, 50));
      ASSERT_EQ(writer.addVideoTrack(kWidth, kHeight), 0);
    }
    const int track = writer.addAudioTrack(aacFormat());
    ASSERT_GE(track, 0);
    const std::string path = folder / "tone.mp4";
    ASSERT_TRUE(writer.open(path));
    codec::AudioEncoder audio;
    ASSERT_TRUE(audio.open());
    std::vector<int16_t> sound(codec::AudioEncoder::kFrameSamples * 2);
    std::vector<uint8_t> aac;
    constexpr int64_t kOnset = 5760;  // 0.12 s
    for (int64_t frame = 0; frame < 30; ++frame) {
      const int64_t time = frame * 1024 * 10'000'000 / 48'000;
      if (withVideo && frame % 2 == 0) {
        codec::EncodedPicture picture;
        ASSERT_TRUE(video.encode(patternPicture(0).data(), kWidth * kHeight * 3 / 2, time, picture));
        if (frame == 0) writer.setParameterSets(video.sps(), video.pps());
        ASSERT_EQ(writer.writeSample(0, time, picture.sample.data(), picture.sample.size(), picture.keyFrame),
                  WriteStatus::kWritten);
      }
      for (int64_t s = 0; s < 1024; ++s) {
        const int64_t k = frame * 1024 + s - kOnset;
        sound[2 * s] = sound[2 * s + 1] = k < 0 ? 0 : static_cast<int16_t>(8000 * std::sin(2 * M_PI * 1000 * k / 48000.0));
      }
      ASSERT_TRUE(audio.encode(sound.data(), aac));
      ASSERT_EQ(writer.writeSample(track, time, aac.data(), aac.size(), true), WriteStatus::kWritten);
    }
    ASSERT_EQ(writer.finalize(), WriteStatus::kWritten);
    // Half the height is reached a quarter period (12 samples) in at most.
    EXPECT_NEAR(decodedOnset(path), 0.12 + 0.125e-3, 0.001);
    EXPECT_EQ(test::ffprobe("-select_streams a:0 -show_entries stream=start_time", path), "0.000000\n");
    // The box reader still finds every fragment of the file with the edit list in it.
    const auto bytes = test::readFile(path);
    Mp4Boxes boxes(bytes.data(), bytes.size());
    EXPECT_EQ(boxes.wholeLength(), bytes.size());
    EXPECT_FALSE(boxes.fragments().empty());
    EXPECT_EQ(test::decodeErrors(path), "");
  }
}

// A copy cut anywhere, as the file stood when it reached that length, plays up to its
// last whole fragment: at each fragment's end and at seven points inside each of the
// last two.
TEST(FragmentedMp4Writer, CutCopiesPlayToTheirLastWholeFragment) {
  TempFolder folder;
  test::WriteLog files;
  FragmentedMp4Writer writer(files);
  addTracks(writer);
  const std::string path = folder / "r.mp4";
  ASSERT_TRUE(writer.open(path));
  record(writer, 4.2, 0);
  ASSERT_EQ(writer.finalize(), WriteStatus::kWritten);
  const auto& table = writer.fragments();
  ASSERT_EQ(table.size(), 5u);

  std::vector<uint64_t> cuts;
  for (const FragmentEnd& f : table) cuts.push_back(f.end);
  for (size_t last = table.size() - 2; last < table.size(); ++last) {
    const uint64_t begin = table[last - 1].end;
    const uint64_t span = table[last].end - begin;
    // Inside the 'moof' head, its runs, the 'mdat' head and the samples.
    for (uint64_t at : {begin + 4, begin + 20, begin + 60, begin + 200, begin + span / 3, begin + span / 2,
                        table[last].end - 1}) {
      cuts.push_back(at);
    }
  }
  const std::string cut = folder / "cut.mp4";
  for (uint64_t at : cuts) {
    const std::vector<uint8_t> copy = files.fileAt(at);
    test::writeFile(cut, copy.data(), copy.size());
    uint64_t whole = 0;
    uint64_t frames = 0;
    for (const FragmentEnd& f : table) {
      if (f.end <= at) {
        whole = f.end;
        frames = f.videoSamples;
      }
    }
    Mp4Boxes boxes(copy.data(), copy.size());
    EXPECT_EQ(boxes.wholeLength(), whole) << "cut at " << at;
    EXPECT_EQ(countFrames(cut), static_cast<int>(frames)) << "cut at " << at;
    if (whole != 0) {
      EXPECT_EQ(test::decodeErrors(cut), "") << "cut at " << at;
    }
  }
}

// A full volume at a chosen byte, both ways Wine reports it: the writer fails for good,
// the file ends at its last whole fragment (or, with none, is gone) and still plays.
TEST(FragmentedMp4Writer, FullVolumeCutsBackToTheLastWholeFragment) {
  struct Case {
    const char* name;
    uint64_t room;
    FullVolume::Answer answer;
    bool fileKept;
  };
  const Case cases[] = {
      {"header, short count", 100, FullVolume::Answer::kShortCount, false},
      {"first fragment, error", 2'000, FullVolume::Answer::kError, false},
      {"third fragment, short count", 0, FullVolume::Answer::kShortCount, true},
      {"third fragment, error", 0, FullVolume::Answer::kError, true},
  };
  // Five seconds of picture until the writer stops taking them.
  const auto writeVideo = [](FragmentedMp4Writer& writer) {
    codec::VideoEncoder video;
    EXPECT_TRUE(video.open(kWidth, kHeight, 50));
    WriteStatus status = WriteStatus::kWritten;
    for (int frame = 0; frame < 150 && status == WriteStatus::kWritten; ++frame) {
      codec::EncodedPicture picture;
      EXPECT_TRUE(video.encode(patternPicture(frame).data(), kWidth * kHeight * 3 / 2, frame * 333'333, picture));
      if (frame == 0) writer.setParameterSets(video.sps(), video.pps());
      status = writer.writeSample(0, frame * 333'333, picture.sample.data(), picture.sample.size(), picture.keyFrame);
    }
    return status;
  };
  // Where the third fragment lies in a file written without a limit.
  uint64_t thirdBegin = 0;
  {
    TempFolder folder;
    PosixFileSystem files;
    FragmentedMp4Writer writer(files);
    ASSERT_EQ(writer.addVideoTrack(kWidth, kHeight), 0);
    ASSERT_TRUE(writer.open(folder / "r.mp4"));
    EXPECT_EQ(writeVideo(writer), WriteStatus::kWritten);
    ASSERT_GE(writer.fragments().size(), 3u);
    thirdBegin = writer.fragments()[1].end;
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    FullVolume files(c.room != 0 ? c.room : thirdBegin + 700, c.answer);
    FragmentedMp4Writer writer(files);
    ASSERT_EQ(writer.addVideoTrack(kWidth, kHeight), 0);
    const std::string path = folder / "r.mp4";
    ASSERT_TRUE(writer.open(path));
    const WriteStatus status = writeVideo(writer);
    EXPECT_EQ(status, WriteStatus::kFailed);
    EXPECT_TRUE(writer.failed());
    const uint8_t byte = 0;
    EXPECT_EQ(writer.writeSample(0, 100'000'000, &byte, 1, true), WriteStatus::kFailed);
    EXPECT_EQ(writer.finalize(), WriteStatus::kFailed);
    EXPECT_EQ(writer.finalize(), WriteStatus::kFailed);
    EXPECT_EQ(std::filesystem::exists(path), c.fileKept);
    if (!c.fileKept) continue;
    ASSERT_EQ(writer.fragments().size(), 2u);
    const auto bytes = test::readFile(path);
    EXPECT_EQ(bytes.size(), writer.fragments().back().end);
    EXPECT_EQ(countFrames(path), static_cast<int>(writer.fragments().back().videoSamples));
    EXPECT_EQ(test::decodeErrors(path), "");
  }
}

TEST(FragmentedMp4Writer, RefusesBadCallsAndDropsTimesGoingBack) {
  TempFolder folder;
  PosixFileSystem files;
  const uint8_t sample[] = {0, 0, 0, 1, 0x65};
  const std::vector<uint8_t> sps = {0x67, 0x42, 0xC0, 0x1E};
  const std::vector<uint8_t> pps = {0x68, 0xCE};

  {
    // No track, a missing folder: no file, nothing removed.
    FragmentedMp4Writer empty(files);
    EXPECT_FALSE(empty.open(folder / "none.mp4"));
    FragmentedMp4Writer writer(files);
    ASSERT_EQ(writer.addVideoTrack(kWidth, kHeight), 0);
    EXPECT_EQ(writer.addVideoTrack(kWidth, kHeight), -1);
    // Priming of a second or more would cut every sound short of a second whole.
    AudioTrackFormat primed = aacFormat();
    primed.primingSamples = primed.rate;
    EXPECT_EQ(writer.addAudioTrack(primed), -1);
    EXPECT_EQ(writer.writeSample(0, 0, sample, sizeof sample, true), WriteStatus::kNotStarted);
    EXPECT_FALSE(writer.open(folder / "missing/r.mp4"));
    EXPECT_FALSE(std::filesystem::exists(folder / "none.mp4"));
    EXPECT_EQ(files.removals, 0);
  }

  FragmentedMp4Writer writer(files);
  ASSERT_EQ(writer.addVideoTrack(kWidth, kHeight), 0);
  const std::string path = folder / "r.mp4";
  ASSERT_TRUE(writer.open(path));
  EXPECT_EQ(writer.writeSample(0, 0, sample, sizeof sample, true), WriteStatus::kBadArgument)
      << "video before its parameter sets";
  writer.setParameterSets(sps, pps);
  struct Call {
    int track;
    int64_t time;
    size_t size;
    WriteStatus expected;
  };
  const Call calls[] = {
      {1, 0, sizeof sample, WriteStatus::kBadArgument},   // no such track
      {-1, 0, sizeof sample, WriteStatus::kBadArgument},
      {0, 0, 0, WriteStatus::kBadArgument},               // no bytes
      {0, -1, sizeof sample, WriteStatus::kBadArgument},  // before the recording's start
      {0, 1'000'000, sizeof sample, WriteStatus::kWritten},
      {0, 500'000, sizeof sample, WriteStatus::kDropped},    // back in time
      {0, 1'000'000, sizeof sample, WriteStatus::kDropped},  // the same time again
      {0, 1'000'050, sizeof sample, WriteStatus::kDropped},  // the same 90 kHz tick
      {0, 1'333'333, sizeof sample, WriteStatus::kWritten},
  };
  for (const Call& call : calls) {
    EXPECT_EQ(writer.writeSample(call.track, call.time, sample, call.size, true), call.expected)
        << call.track << " at " << call.time;
  }
  EXPECT_EQ(writer.droppedSamples(), 3u);
  EXPECT_EQ(writer.finalize(), WriteStatus::kWritten);
  EXPECT_EQ(writer.finalize(), WriteStatus::kNotStarted);
  EXPECT_EQ(writer.writeSample(0, 2'000'000, sample, sizeof sample, true), WriteStatus::kNotStarted);

  const auto bytes = test::readFile(path);
  Mp4Boxes boxes(bytes.data(), bytes.size());
  const auto fragments = boxes.fragments();
  ASSERT_EQ(fragments.size(), 1u);
  ASSERT_EQ(fragments[0].runs.size(), 1u);
  EXPECT_EQ(fragments[0].runs[0].baseTime, 9000u);
  EXPECT_EQ(fragments[0].runs[0].durations, (std::vector<uint32_t>{2999, 2999}));
}

}  // namespace
}  // namespace quillora::mp4

namespace quillora::mp4 {
namespace {

// A fragment ends after a second of recording or before it would pass 4 MB.
TEST(FragmentedMp4Writer, FragmentsEndAtASecondOrFourMegabytes) {
  struct Case {
    const char* what;
    size_t sampleBytes;
    int64_t spacing;
    std::vector<uint64_t> samplesPerFragment;
  };
  const Case cases[] = {
      {"small samples: a second each", 100, 2'500'000, {4, 4, 2}},
      {"1.5 MB samples: two to a fragment", 1'500'000, 100'000, {2, 2, 2, 2, 2}},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    PosixFileSystem files;
    FragmentedMp4Writer writer(files);
    ASSERT_EQ(writer.addVideoTrack(kWidth, kHeight), 0);
    writer.setParameterSets({0x67, 0x42, 0xC0, 0x1E}, {0x68, 0xCE});
    ASSERT_TRUE(writer.open(folder / "r.mp4"));
    const std::vector<uint8_t> sample(c.sampleBytes, 1);
    uint64_t total = 0;
    for (uint64_t n : c.samplesPerFragment) total += n;
    for (uint64_t i = 0; i < total; ++i) {
      ASSERT_EQ(writer.writeSample(0, static_cast<int64_t>(i) * c.spacing, sample.data(), sample.size(), i == 0),
                WriteStatus::kWritten);
    }
    ASSERT_EQ(writer.finalize(), WriteStatus::kWritten);
    std::vector<uint64_t> counts;
    uint64_t before = 0;
    for (const FragmentEnd& f : writer.fragments()) {
      counts.push_back(f.videoSamples - before);
      before = f.videoSamples;
    }
    EXPECT_EQ(counts, c.samplesPerFragment) << c.what;
  }
}

}  // namespace
}  // namespace quillora::mp4
