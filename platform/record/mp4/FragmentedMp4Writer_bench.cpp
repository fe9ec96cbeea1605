// The MP4 writer's cost: a frame taken into its fragment, and a second of 1080p slides
// (30 frames of the sizes the encoder gives slides, one key frame) written as a
// fragment with its two flushes, on a file system that drops the bytes and on a real
// file in the build folder (not tmpfs: the flushes reach the disk).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/record/mp4/FragmentedMp4Writer.h"
#include "platform/record/mp4/Mp4TestSupport.h"

namespace quillora::mp4 {
namespace {

class NullFiles : public FileSystem {
  class File : public OutputFile {
   public:
    bool writeAt(uint64_t, const void*, uint32_t size, uint32_t& written) override {
      written = size;
      return true;
    }
    bool flush() override { return true; }
    bool truncate(uint64_t) override { return true; }
  };

 public:
  std::unique_ptr<OutputFile> create(const std::string&) override { return std::make_unique<File>(); }
  bool remove(const std::string&) override { return true; }
};

// Frame i of a second of slides: a key frame of 60 KB, then small changes.
size_t slideFrameSize(int i) { return i == 0 ? 60'000 : 1'500; }

void writeSeconds(FragmentedMp4Writer& writer, const std::vector<uint8_t>& bytes, int64_t& time, int frames) {
  for (int i = 0; i < frames; ++i, time += 333'333) {
    writer.writeSample(0, time, bytes.data(), slideFrameSize(i % 30), i % 30 == 0);
  }
}

std::unique_ptr<FragmentedMp4Writer> openWriter(FileSystem& files, const std::string& path) {
  auto writer = std::make_unique<FragmentedMp4Writer>(files);
  writer->addVideoTrack(1920, 1080);
  writer->setParameterSets({0x67, 0x42, 0xC0, 0x28}, {0x68, 0xCE});
  writer->open(path);
  return writer;
}

void BM_WriteFrame(benchmark::State& state) {
  NullFiles files;
  auto writer = openWriter(files, "null.mp4");
  const std::vector<uint8_t> bytes(60'000, 0x42);
  int64_t time = 0;
  int i = 0;
  for (auto _ : state) {
    writer->writeSample(0, time, bytes.data(), slideFrameSize(i % 30), i % 30 == 0);
    time += 333'333;
    ++i;
  }
}
BENCHMARK(BM_WriteFrame);

// A second of slides, ending with its fragment written and flushed.
void BM_SecondOfSlidesOnDisk(benchmark::State& state) {
  test::PosixFileSystem files;
  const std::string path = std::string(QUILLORA_BENCH_FOLDER) + "/mp4_bench.mp4";
  auto writer = openWriter(files, path);
  const std::vector<uint8_t> bytes(60'000, 0x42);
  int64_t time = 0;
  writeSeconds(*writer, bytes, time, 30);
  for (auto _ : state) writeSeconds(*writer, bytes, time, 30);
  writer.reset();
  ::unlink(path.c_str());
}
BENCHMARK(BM_SecondOfSlidesOnDisk)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillora::mp4
