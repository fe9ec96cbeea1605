// The MP4 writer's cost: a frame taken into its fragment, and a second of 1080p slides
// (30 frames of the sizes the encoder gives slides, one key frame) written as a
// fragment with its two flushes, on a file system that drops the bytes and on a real
// file in the build folder (not tmpfs: the flushes reach the disk).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/record/mp4/FragmentedMp4Writer.h"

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

class DiskFiles : public FileSystem {
  class File : public OutputFile {
   public:
    explicit File(int fd) : fd_(fd) {}
    ~File() override { ::close(fd_); }
    bool writeAt(uint64_t offset, const void* data, uint32_t size, uint32_t& written) override {
      const ssize_t n = ::pwrite(fd_, data, size, static_cast<off_t>(offset));
      written = n < 0 ? 0 : static_cast<uint32_t>(n);
      return n >= 0;
    }
    bool flush() override { return ::fsync(fd_) == 0; }
    bool truncate(uint64_t size) override { return ::ftruncate(fd_, static_cast<off_t>(size)) == 0; }

   private:
    int fd_;
  };

 public:
  std::unique_ptr<OutputFile> create(const std::string& path) override {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    return fd < 0 ? nullptr : std::make_unique<File>(fd);
  }
  bool remove(const std::string& path) override { return ::unlink(path.c_str()) == 0; }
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
  DiskFiles files;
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
