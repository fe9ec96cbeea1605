// The AVI core against ffprobe (small files in memory, saved for it) and, for the 4 GB+
// case, against its own index arithmetic on a sparse sink that keeps only the small
// writes (chunk heads, indexes, patches), not the frames.
#include "platform/record/avi/AviWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace quillora::avi {
namespace {

// A file in memory; writes past capacity fail as a full disk does.
class MemorySink : public AviSink {
 public:
  bool writeAt(uint64_t offset, const void* data, uint32_t size) override {
    // A write that does not fit is refused whole, with none of its bytes stored, so a test can
    // work out which write hits the limit.
    if (offset + size > capacity) return false;
    // Grows only: a patch inside the headers leaves the length alone.
    if (bytes.size() < offset + size) bytes.resize(offset + size);
    std::memcpy(bytes.data() + offset, data, size);
    return true;
  }
  bool truncate(uint64_t size) override {
    bytes.resize(size);
    return true;
  }
  std::vector<uint8_t> bytes;
  uint64_t capacity = UINT64_MAX;
};

// A sparse file: pages are kept only for writes up to 64 KB; a frame's data is not.
class SparseSink : public AviSink {
 public:
  static constexpr uint64_t kPage = 4096;
  bool writeAt(uint64_t offset, const void* data, uint32_t size) override {
    // The length counts skipped data too, so the file seems to have its full size though the
    // frames were dropped.
    length = std::max(length, offset + size);
    // The indexes stay below this bound: a 1 GB RIFF of 1 MB frames with sound has about 2046
    // chunks, and 'idx1' at 16 bytes each comes to some 32 KB.
    if (size > 65536) return true;
    const auto* in = static_cast<const uint8_t*>(data);
    // Goes byte by byte because a write may cross a page; a page touched for the first time starts
    // as zeros.
    for (uint32_t i = 0; i < size; ++i) pages[(offset + i) / kPage][(offset + i) % kPage] = in[i];
    return true;
  }
  bool truncate(uint64_t size) override {
    length = size;
    return true;
  }
  uint32_t u32(uint64_t at) const {
    uint32_t v = 0;
    // Goes from the highest byte down to undo the little-endian order. Bytes on a page that was
    // never stored read as zero.
    for (int i = 3; i >= 0; --i) {
      auto page = pages.find((at + i) / kPage);
      v = v << 8 | (page == pages.end() ? 0 : page->second[(at + i) % kPage]);
    }
    return v;
  }
  uint64_t u64(uint64_t at) const { return u32(at) | uint64_t{u32(at + 4)} << 32; }
  std::map<uint64_t, std::array<uint8_t, kPage>> pages;
  uint64_t length = 0;
};

uint32_t readU32(const std::vector<uint8_t>& b, size_t at) {
  // The top byte is widened to unsigned before the shift, since a value of 128 or more shifted by
  // 24 would not fit a signed int.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// ffprobe's "key=value" lines for the file's streams (frames counted by decoding).
std::map<std::string, std::string> probe(const std::vector<uint8_t>& bytes, const std::string& stream) {
  // mkstemp fills in the X's in place, so this has to be a writable array and not a string
  // literal.
  char path[] = "/tmp/avi_test_XXXXXX";
  const int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
  const std::string command = std::string("ffprobe -v error -count_frames -select_streams ") + stream +
                              " -show_entries stream=codec_name,width,height,pix_fmt,nb_read_frames,sample_rate,"
                              "channels,bits_per_sample:format=nb_streams,size -of default=nw=1 " + path;
  std::map<std::string, std::string> values;
  FILE* out = popen(command.c_str(), "r");
  EXPECT_NE(out, nullptr) << "ffprobe (scripts/setup installs ffmpeg)";
  if (out != nullptr) {
    char line[256];
    while (fgets(line, sizeof line, out) != nullptr) {
      std::string text(line);
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
      const size_t eq = text.find('=');
      // A key that ffprobe does not print stays out of the map; a test that looks it up gets an
      // empty string and fails its comparison.
      if (eq != std::string::npos) values[text.substr(0, eq)] = text.substr(eq + 1);
    }
    // pclose waits for ffprobe to end, so the file is removed only after it has been read.
    EXPECT_EQ(pclose(out), 0) << command;
  }
  unlink(path);
  return values;
}

// What ffmpeg prints while it decodes every stream of the file to nothing, at its error
// level: empty for a file that tools take as it is.
std::string decodeErrors(const std::vector<uint8_t>& bytes) {
  char path[] = "/tmp/avi_test_XXXXXX";
  const int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
  // 2>&1 sends the error messages into the pipe that is read below, and -nostdin keeps ffmpeg away
  // from the test's own input.
  const std::string command = std::string("ffmpeg -nostdin -hide_banner -v error -i ") + path + " -f null - 2>&1";
  std::string text;
  FILE* out = popen(command.c_str(), "r");
  EXPECT_NE(out, nullptr) << "ffmpeg (scripts/setup installs it)";
  if (out != nullptr) {
    char line[256];
    while (fgets(line, sizeof line, out) != nullptr) text += line;
    pclose(out);
  }
  unlink(path);
  return text;
}

// In 100 ns ticks: 10000000 / 400000 = 25 frames a second, so the writer patches its headers after
// every 25th frame.
constexpr int64_t k25fps = 400000;

// Two bytes a pixel: 32 x 16 gives frames of 1024 bytes.
VideoFormat yuy2(int32_t w, int32_t h) { return {w, h, 16, fourCC('Y', 'U', 'Y', '2'), uint32_t(w * h * 2), k25fps}; }

// Frames of 1/25 s with the matching sound.
void writeSeconds(AviWriter& writer, const VideoFormat& video, const AudioFormat* audio, uint32_t frames) {
  std::vector<uint8_t> frame(video.imageSize, 0x40);
  // One frame's share of the sound: 8000 Hz 16-bit stereo gives 32000 / 25 = 1280 bytes, which is
  // 320 whole blocks.
  std::vector<uint8_t> sound(audio ? audio->bytesPerSec() / 25 : 0, 0);
  for (uint32_t i = 0; i < frames; ++i) {
    frame[0] = static_cast<uint8_t>(i);
    // The frame goes before its sound, so a patch made by writeVideo() ends the file on a frame
    // whose sound is not written yet.
    ASSERT_TRUE(writer.writeVideo(frame.data(), video.imageSize, true)) << "frame " << i;
    if (audio) {
      ASSERT_TRUE(writer.writeAudio(sound.data(), static_cast<uint32_t>(sound.size())));
    }
  }
}

TEST(AviWriterTest, FfprobeReadsStreamsFramesAndPcmFormat) {
  const AudioFormat mono16k{1, 16000, 16};
  const AudioFormat stereo48k{2, 48000, 16};
  struct Case {
    const char* name;
    VideoFormat video;
    const AudioFormat* audio;
    const char* codec;
    const char* pixels;
  } cases[] = {
      {"yuy2 with stereo", yuy2(32, 16), &stereo48k, "rawvideo", "yuyv422"},
      {"rgb24 without sound", {30, 10, 24, 0, 30 * 10 * 3, k25fps}, nullptr, "rawvideo", "bgr24"},
      {"rgb32 with mono", {16, 8, 32, 0, 16 * 8 * 4, k25fps}, &mono16k, "rawvideo", "bgra"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemorySink sink;
    AviWriter writer(sink, c.video, c.audio);
    ASSERT_TRUE(writer.start());
    // 37 is not a multiple of 25: the last 12 frames come after the only patch on the way, and it
    // takes finish() to bring them into the counts.
    writeSeconds(writer, c.video, c.audio, 37);
    ASSERT_TRUE(writer.finish());
    EXPECT_EQ(sink.bytes.size(), writer.length());
    EXPECT_EQ(readU32(sink.bytes, 4), sink.bytes.size() - 8);  // one RIFF holds it all

    auto video = probe(sink.bytes, "v");
    EXPECT_EQ(video["nb_streams"], c.audio ? "2" : "1");
    EXPECT_EQ(video["size"], std::to_string(sink.bytes.size()));
    EXPECT_EQ(video["codec_name"], c.codec);
    EXPECT_EQ(video["pix_fmt"], c.pixels);
    EXPECT_EQ(video["width"], std::to_string(c.video.width));
    EXPECT_EQ(video["height"], std::to_string(c.video.height));
    EXPECT_EQ(video["nb_read_frames"], "37");
    if (c.audio) {
      auto sound = probe(sink.bytes, "a");
      EXPECT_EQ(sound["codec_name"], "pcm_s16le");
      EXPECT_EQ(sound["sample_rate"], std::to_string(c.audio->samplesPerSec));
      EXPECT_EQ(sound["channels"], std::to_string(c.audio->channels));
    }
    EXPECT_EQ(decodeErrors(sink.bytes), "");
  }
}

TEST(AviWriterTest, ExtensionRiffsHoldTheRestAndFfprobeReadsAcrossThem) {
  const VideoFormat video = yuy2(32, 16);  // 1 KB frames
  const AudioFormat audio{2, 8000, 16};
  MemorySink sink;
  // 120 frames with their sound take 120 * (1032 + 1288) = 278400 bytes, close to seven times this
  // limit, so several extensions are needed.
  AviWriter writer(sink, video, &audio, AviLimits{40000, 16});
  ASSERT_TRUE(writer.start());
  writeSeconds(writer, video, &audio, 120);
  ASSERT_TRUE(writer.finish());
  EXPECT_GE(writer.riffCount(), 3u);

  // The RIFFs follow each other to the end: 'AVI ' with 'idx1', then 'AVIX' only.
  size_t at = 0;
  uint32_t riffs = 0;
  while (at < sink.bytes.size()) {
    const uint32_t size = readU32(sink.bytes, at + 4);
    EXPECT_EQ(readU32(sink.bytes, at), fourCC('R', 'I', 'F', 'F'));
    EXPECT_EQ(readU32(sink.bytes, at + 8), riffs == 0 ? fourCC('A', 'V', 'I', ' ') : fourCC('A', 'V', 'I', 'X'));
    // Holds only if writeChunk() keeps room for the closing indexes as well as for the chunk
    // itself.
    EXPECT_LE(size + 8u, 40000u);
    at += 8 + size;
    ++riffs;
  }
  // Steps from size to size, so a wrong RIFF size anywhere would miss the exact end or hit a wrong
  // fourcc above.
  EXPECT_EQ(at, sink.bytes.size());
  EXPECT_EQ(riffs, writer.riffCount());

  auto v = probe(sink.bytes, "v");
  EXPECT_EQ(v["nb_read_frames"], "120");
  EXPECT_EQ(v["nb_streams"], "2");
  EXPECT_EQ(decodeErrors(sink.bytes), "");
}

TEST(AviWriterTest, IndexesPointAtEveryChunkPastFourGigabytes) {
  const VideoFormat video{512, 512, 32, 0, 512 * 512 * 4, k25fps};  // 1 MB frames
  const AudioFormat audio{1, 8000, 16};
  constexpr uint32_t kFrames = 4400;  // 4.4 GB
  SparseSink sink;
  AviWriter writer(sink, video, &audio);
  ASSERT_TRUE(writer.start());
  std::vector<uint8_t> frame(video.imageSize);
  std::vector<uint8_t> sound(audio.bytesPerSec() / 25);
  for (uint32_t i = 0; i < kFrames; ++i) {
    ASSERT_TRUE(writer.writeVideo(frame.data(), video.imageSize, true));
    ASSERT_TRUE(writer.writeAudio(sound.data(), static_cast<uint32_t>(sound.size())));
  }
  ASSERT_TRUE(writer.finish());
  ASSERT_GT(sink.length, uint64_t{1} << 32);
  // A frame and its sound take 1048584 + 648 bytes, so 1023 pairs fit in 1 GB; 4400 frames fill
  // four RIFFs and put 308 frames in a fifth.
  EXPECT_EQ(writer.riffCount(), 5u);

  // Walk each stream's super index in the header to its standard indexes and each entry
  // to its chunk's head.
  struct Stream {
    uint32_t chunkId, indexId, size;
    uint64_t units;
  } streams[] = {{fourCC('0', '0', 'd', 'b'), fourCC('i', 'x', '0', '0'), video.imageSize, kFrames},
                 {fourCC('0', '1', 'w', 'b'), fourCC('i', 'x', '0', '1'), uint32_t(sound.size()), kFrames * uint64_t{sound.size() / audio.blockAlign()}}};
  // The 'indx' chunks sit in the header; find them by their fourcc.
  std::vector<uint64_t> indx;
  // Steps by two because the chunks in the header start at even offsets. The headers take less
  // than 16 KB, and video comes first, which matches the order of streams[].
  for (uint64_t at = 0; at < 16384 && indx.size() < 2; at += 2) {
    if (sink.u32(at) == fourCC('i', 'n', 'd', 'x')) indx.push_back(at);
  }
  ASSERT_EQ(indx.size(), 2u);
  for (int s = 0; s < 2; ++s) {
    SCOPED_TRACE(s);
    const uint64_t super = indx[s] + 8;
    const uint32_t entries = sink.u32(super + 4);
    EXPECT_EQ(entries, 5u);
    EXPECT_EQ(sink.u32(super + 8), streams[s].chunkId);
    uint64_t units = 0, chunks = 0, highest = 0;
    for (uint32_t e = 0; e < entries; ++e) {
      // Super index entries start after the 24-byte index head, 16 bytes each: the offset in 8
      // bytes, then the size in 4 and the duration in 4.
      const uint64_t ix = sink.u64(super + 24 + 16 * e);
      units += sink.u32(super + 24 + 16 * e + 12);
      ASSERT_EQ(sink.u32(ix), streams[s].indexId);
      // The super index counts the eight-byte head of the 'ix' chunk, while the chunk's own size
      // field does not.
      EXPECT_EQ(sink.u32(super + 24 + 16 * e + 8), sink.u32(ix + 4) + 8);
      const uint32_t n = sink.u32(ix + 12);
      EXPECT_EQ(sink.u32(ix + 16), streams[s].chunkId);
      const uint64_t base = sink.u64(ix + 20);
      for (uint32_t k = 0; k < n; ++k) {
        // The entries start 8 + 24 = 32 bytes into the chunk. Each points at the data, so the
        // chunk's fourcc and size are found 8 and 4 bytes before it.
        const uint64_t data = base + sink.u32(ix + 32 + 8 * k);
        ASSERT_EQ(sink.u32(data - 8), streams[s].chunkId) << "entry " << k << " of index " << e;
        ASSERT_EQ(sink.u32(data - 4), streams[s].size);
        EXPECT_EQ(sink.u32(ix + 36 + 8 * k), streams[s].size);  // key frames: no flag
        highest = std::max(highest, data);
      }
      chunks += n;
    }
    EXPECT_EQ(chunks, kFrames);
    // Durations are in frames for video and in blocks for sound: 640 / 2 = 320 blocks a frame,
    // 1408000 in all.
    EXPECT_EQ(units, streams[s].units);
    // Proves that the 64-bit base and the 32-bit offset together reach chunks beyond 4 GB.
    EXPECT_GT(highest, uint64_t{1} << 32);
  }
  // The counts: the first RIFF's frames in 'avih', all of them in 'dmlh'.
  const uint32_t firstRiffFrames = sink.u32(indx[0] + 8 + 24 + 12);
  // The data of 'avih' starts at 32, after two 12-byte list heads and its own 8 bytes; the frame
  // count is 16 bytes in.
  EXPECT_EQ(sink.u32(32 + 16), firstRiffFrames);
  uint64_t dmlh = 0;
  for (uint64_t at = 0; at < 16384 && dmlh == 0; at += 2) {
    if (sink.u32(at) == fourCC('d', 'm', 'l', 'h')) dmlh = at;
  }
  ASSERT_NE(dmlh, 0u);
  EXPECT_EQ(sink.u32(dmlh + 8), kFrames);
}

TEST(AviWriterTest, CopyTakenMidRecordingPlaysToItsLastPatchedSecond) {
  const VideoFormat video = yuy2(32, 16);
  const AudioFormat audio{1, 8000, 16};
  MemorySink sink;
  AviWriter writer(sink, video, &audio);
  ASSERT_TRUE(writer.start());
  writeSeconds(writer, video, &audio, 62);  // 2.5 s: patched at 1 s and 2 s

  // Ends at frame 50. No index has been written by then, since that waits for closeRiff(), so the
  // tools must manage with the patched sizes and counts.
  std::vector<uint8_t> cut(sink.bytes.begin(), sink.bytes.begin() + writer.patchedLength());
  EXPECT_EQ(probe(cut, "v")["nb_read_frames"], "50");
  EXPECT_EQ(probe(cut, "a")["codec_name"], "pcm_s16le");
  EXPECT_EQ(decodeErrors(cut), "");
}

TEST(AviWriterTest, FullDiskCutsTheFileToTheLastWholeSecond) {
  const VideoFormat video = yuy2(32, 16);
  const AudioFormat audio{1, 8000, 16};
  // The headers take 8850 bytes and a frame 1032. 40000 has room for 30 frames, of which 25 stay;
  // 95000 has room for 83, of which 75 stay; 200 cannot hold the headers.
  for (uint64_t capacity : {uint64_t{40000}, uint64_t{95000}, uint64_t{200}}) {
    SCOPED_TRACE(capacity);
    MemorySink sink;
    sink.capacity = capacity;
    AviWriter writer(sink, video, &audio);
    if (!writer.start()) {
      EXPECT_TRUE(sink.bytes.empty());  // no headers, no file
      continue;
    }
    std::vector<uint8_t> frame(video.imageSize);
    uint32_t written = 0;
    while (writer.writeVideo(frame.data(), video.imageSize, true)) ++written;
    EXPECT_TRUE(writer.failed());
    // There might be room again after the cut, but the writer stays stopped.
    EXPECT_FALSE(writer.writeVideo(frame.data(), video.imageSize, true));
    EXPECT_FALSE(writer.finish());
    EXPECT_EQ(sink.bytes.size(), writer.patchedLength());
    const uint32_t seconds = written / 25;
    EXPECT_EQ(probe(sink.bytes, "v")["nb_read_frames"], std::to_string(seconds * 25));
    EXPECT_EQ(decodeErrors(sink.bytes), "");
  }
}

TEST(AviWriterTest, RefusesWhatItCannotWrite) {
  MemorySink sink;
  // Without channels a block has no bytes, and start() refuses that before anything divides by it.
  const AudioFormat noBlocks{0, 8000, 16};
  struct Case {
    const char* name;
    VideoFormat video;
    const AudioFormat* audio;
  } refused[] = {
      {"no width", {0, 16, 16, 0, 0, k25fps}, nullptr},
      {"no frame duration", {32, 16, 16, 0, 1024, 0}, nullptr},
      {"sound without channels", yuy2(32, 16), &noBlocks},
  };
  for (const Case& c : refused) {
    AviWriter writer(sink, c.video, c.audio);
    EXPECT_FALSE(writer.start()) << c.name;
  }

  AviWriter writer(sink, yuy2(32, 16), nullptr);
  uint8_t data[1024] = {};
  EXPECT_FALSE(writer.writeVideo(data, sizeof data, true));  // before start
  ASSERT_TRUE(writer.start());
  EXPECT_FALSE(writer.writeAudio(data, 4));  // no sound stream
  // A refused argument does not fail the writer: the next write still succeeds.
  EXPECT_FALSE(writer.writeVideo(nullptr, 4, true));
  // Only the eight-byte chunk head is written, but the frame counts, which keeps later frames at
  // their time.
  EXPECT_TRUE(writer.writeVideo(nullptr, 0, true));  // a dropped frame
  EXPECT_TRUE(writer.finish());
  EXPECT_FALSE(writer.finish());

  const AudioFormat stereo{2, 8000, 16};
  AviWriter withSound(sink, yuy2(32, 16), &stereo);
  ASSERT_TRUE(withSound.start());
  // 6 % 4 leaves 2 bytes, half a block, so nothing is written.
  EXPECT_FALSE(withSound.writeAudio(data, 6));  // not whole blocks of four bytes
}

}  // namespace
}  // namespace quillora::avi
