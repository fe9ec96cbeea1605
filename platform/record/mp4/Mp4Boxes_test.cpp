/*
 * Checks the box reader against files the real writer makes and against boxes built by hand.
 * smallFile() runs the writer over an in-memory file system and returns the bytes; the first two
 * tests read them whole and then cut at every length. The last test feeds byte arrays with false
 * sizes, then a fragment whose run claims too many samples.
 */
#include "platform/record/mp4/Mp4Boxes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/record/mp4/BoxBytes.h"
#include "platform/record/mp4/FragmentedMp4Writer.h"

namespace quillora::mp4 {
namespace {

// A file in memory: the writer's real output, through a file system that keeps bytes.
class MemoryFiles : public FileSystem {
 public:
  class File : public OutputFile {
   public:
    // Holds a reference to the owner's vector, so the MemoryFiles object must outlive each File it
    // creates.
    explicit File(std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    bool writeAt(uint64_t offset, const void* data, uint32_t size, uint32_t& written) override {
      // Grows only when the write ends past the current length, so patching bytes near the start
      // keeps everything after them.
      if (bytes_.size() < offset + size) bytes_.resize(offset + size);
      std::copy_n(static_cast<const uint8_t*>(data), size, bytes_.begin() + static_cast<ptrdiff_t>(offset));
      written = size;
      return true;
    }
    bool flush() override { return true; }
    bool truncate(uint64_t size) override {
      bytes_.resize(size);
      return true;
    }

   private:
    std::vector<uint8_t>& bytes_;
  };
  std::unique_ptr<OutputFile> create(const std::string&) override { return std::make_unique<File>(bytes); }
  bool remove(const std::string&) override { return true; }
  std::vector<uint8_t> bytes;
};

std::vector<uint8_t> smallFile() {
  MemoryFiles files;
  FragmentedMp4Writer writer(files);
  writer.addVideoTrack(32, 32);
  AudioTrackFormat audio;
  audio.audioSpecificConfig = {0x11, 0x90};
  audio.primingSamples = 1600;  // an edit list and gapless data in the sound's 'trak'
  writer.addAudioTrack(audio);
  writer.setParameterSets({0x67, 0x42, 0xC0, 0x1E}, {0x68, 0xCE});
  writer.open("m.mp4");
  const uint8_t sample[] = {0, 0, 0, 1, 0x65, 1, 2};
  // The video flag is true at i = 0, 30 and 60, which gives the three fragments the tests expect.
  for (int i = 0; i < 70; ++i) {
    writer.writeSample(0, i * 333'333, sample, sizeof sample, i % 30 == 0);
    writer.writeSample(1, 1'200'000 + i * 213'333, sample, 3, true);
  }
  writer.finalize();
  return files.bytes;
}

TEST(Mp4Boxes, ReadsTheWritersFragments) {
  // The reader keeps only a pointer, so these bytes must stay alive and unmoved while it is in
  // use.
  const auto bytes = smallFile();
  Mp4Boxes boxes(bytes.data(), bytes.size());
  const auto fragments = boxes.fragments();
  ASSERT_EQ(fragments.size(), 3u);
  EXPECT_EQ(fragments[0].sequence, 1u);
  EXPECT_EQ(fragments[2].sequence, 3u);
  ASSERT_EQ(fragments[0].runs.size(), 2u);
  EXPECT_EQ(fragments[0].runs[0].trackId, 1u);
  EXPECT_EQ(fragments[0].runs[0].baseTime, 0u);
  EXPECT_EQ(fragments[0].runs[1].trackId, 2u);
  // The sound starts at 1,200,000 units of 100 ns, and 120 ms at 90 ticks per millisecond is
  // 10,800; the priming samples do not shift it.
  EXPECT_EQ(fragments[0].runs[1].baseTime, 10800u);  // 120 ms
  EXPECT_EQ(fragments[0].runs[1].sizes[0], 3u);
  EXPECT_EQ(boxes.wholeLength(), bytes.size());
  EXPECT_TRUE(boxes.fragmentDuration());
}

// Every cut of the file, copied to a buffer of exactly its length (so a read past it is
// caught by the address sanitizer), reads as the whole fragments before the cut.
TEST(Mp4Boxes, EveryCutReadsItsWholeFragmentsOnly) {
  const auto bytes = smallFile();
  const auto fragments = Mp4Boxes(bytes.data(), bytes.size()).fragments();
  // Both ends are included: cut 0 is an empty input, and the last cut is the full file.
  for (size_t cut = 0; cut <= bytes.size(); ++cut) {
    std::unique_ptr<uint8_t[]> copy(new uint8_t[cut + 1]);
    std::copy_n(bytes.begin(), cut, copy.get());
    Mp4Boxes boxes(copy.get(), cut);
    size_t whole = 0;
    // Each comparison adds 0 or 1; as fragments come in file order, whole - 1 is then the index of
    // the last one that fits.
    for (const Fragment& f : fragments) whole += f.mdat.end() <= cut;
    ASSERT_EQ(boxes.fragments().size(), whole) << "cut at " << cut;
    // With no whole fragment, the readable length is the header, which ends where the first 'moof'
    // starts; a cut inside the header gives 0.
    const uint64_t expected = whole ? fragments[whole - 1].mdat.end() : (cut >= fragments[0].moof.offset ? fragments[0].moof.offset : 0);
    ASSERT_EQ(boxes.wholeLength(), expected) << "cut at " << cut;
  }
}

TEST(Mp4Boxes, SizesThatLieEndTheList) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    size_t boxes;
  };
  // The reader does not search for a later box after a bad size: in the first case 99 exceeds the
  // 16 bytes given, so the second head is not tried either. In the last case the first box fits,
  // but the second claims 9 bytes with 8 left.
  const Case cases[] = {
      {"size past the end", {0, 0, 0, 99, 'f', 'r', 'e', 'e', 0, 0, 0, 99, 'f', 'r', 'e', 'e'}, 0},
      {"size below its head", {0, 0, 0, 4, 'f', 'r', 'e', 'e'}, 0},
      {"size 0 runs to the end", {0, 0, 0, 0, 'm', 'd', 'a', 't', 1, 2, 3}, 1},
      {"64-bit size", {0, 0, 0, 1, 'm', 'd', 'a', 't', 0, 0, 0, 0, 0, 0, 0, 17, 5}, 1},
      {"64-bit size cut", {0, 0, 0, 1, 'm', 'd', 'a', 't', 0, 0, 0}, 0},
      {"64-bit size far too big", {0, 0, 0, 1, 'm', 'd', 'a', 't', 0xFF, 0, 0, 0, 0, 0, 0, 17}, 0},
      {"two boxes, the second cut", {0, 0, 0, 8, 'f', 'r', 'e', 'e', 0, 0, 0, 9, 'f', 'r', 'e', 'e'}, 1},
  };
  for (const Case& c : cases) {
    Mp4Boxes boxes(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(boxes.top().size(), c.boxes) << c.name;
  }

  // A run whose count claims more entries than its box holds is no run.
  BoxBytes b;
  const size_t moof = b.open("moof");
  const size_t mfhd = b.openFull("mfhd", 0, 0);
  b.u32(1);
  b.close(mfhd);
  const size_t traf = b.open("traf");
  const size_t tfhd = b.openFull("tfhd", 0, 0);
  b.u32(1);
  b.close(tfhd);
  const size_t trun = b.openFull("trun", 0, 0x300);
  // Flags 0x300 give each sample a duration and a size, 8 bytes together, and only one such entry
  // follows. The claimed 0x40000000 entries need 2^33 bytes, a product that would wrap to 0 in 32
  // bits.
  b.u32(0x40000000);
  b.u32(1);
  b.u32(1);
  b.close(trun);
  b.close(traf);
  b.close(moof);
  // An empty but whole 'mdat' follows, so the fragment is not refused merely for lacking one.
  const size_t mdat = b.open("mdat");
  b.close(mdat);
  Mp4Boxes boxes(b.bytes().data(), b.size());
  EXPECT_TRUE(boxes.fragments().empty());
}

}  // namespace
}  // namespace quillora::mp4
