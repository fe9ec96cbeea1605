// The engine's file stream against the file's own bytes: the reads mupdf makes (an
// object here, the trailer at the end, a stream running on across blocks) and the seeks
// between them, inside the block held and outside it.
#include "reader/engine/FileStream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace quillora::pdf::engine {
namespace {

class FileStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx_ = fz_new_context(nullptr, nullptr, FZ_STORE_UNLIMITED);
    ASSERT_NE(ctx_, nullptr);
  }
  void TearDown() override {
    if (!path_.empty()) std::remove(path_.c_str());
    fz_drop_context(ctx_);
  }

  // A file of `size` bytes, none like its neighbours for a long way.
  void writeFile(size_t size) {
    bytes_.resize(size);
    for (size_t i = 0; i < size; ++i) bytes_[i] = static_cast<char>((i * 7919 + i / 251) & 0xff);
    path_ = "file-stream." + std::to_string(getpid()) + ".bin";
    FILE* f = std::fopen(path_.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes_.data(), 1, size, f), size);
    std::fclose(f);
  }

  // `count` bytes read from the stream's position, as mupdf's readers do.
  std::string read(fz_stream* stm, size_t count) {
    std::string out(count, '\0');
    size_t n = 0;
    fz_try(ctx_) { n = fz_read(ctx_, stm, reinterpret_cast<unsigned char*>(out.data()), count); }
    fz_catch(ctx_) { ADD_FAILURE() << fz_caught_message(ctx_); }
    out.resize(n);
    return out;
  }

  fz_context* ctx_ = nullptr;
  std::string path_;
  std::string bytes_;
};

TEST_F(FileStreamTest, SeeksAndReadsGiveTheFilesBytes) {
  constexpr size_t kSize = 300 * 1024;  // several blocks
  writeFile(kSize);
  struct Step {
    const char* what;
    int64_t offset;
    int whence;
    size_t count;
    size_t at;  // where the bytes read begin
  };
  const Step steps[] = {
      {"the header", 0, SEEK_SET, 1024, 0},
      {"the trailer from the end", -600, SEEK_END, 600, kSize - 600},
      {"an object far back", 100000, SEEK_SET, 200, 100000},
      {"the next object in the same block", 100300, SEEK_SET, 200, 100300},
      {"back inside the block", 100010, SEEK_SET, 50, 100010},
      {"on from the current position", 1000, SEEK_CUR, 100, 101060},
      {"a stream across two blocks", 60000, SEEK_SET, 20000, 60000},
      {"the block's own end", 80000, SEEK_SET, 10, 80000},
      {"the last bytes, then nothing", kSize - 5, SEEK_SET, 100, kSize - 5},
      {"past the end", kSize + 10, SEEK_SET, 10, kSize + 10},
      {"the start again", 0, SEEK_SET, 200000, 0},
  };
  fz_stream* stm = openFileStream(ctx_, path_.c_str());
  for (const Step& step : steps) {
    fz_seek(ctx_, stm, step.offset, step.whence);
    const size_t expected = step.at < kSize ? std::min(step.count, kSize - step.at) : 0;
    EXPECT_EQ(read(stm, step.count), bytes_.substr(std::min(step.at, kSize), expected)) << step.what;
    EXPECT_EQ(fz_tell(ctx_, stm), static_cast<int64_t>(step.at + expected)) << step.what;
  }
  fz_drop_stream(ctx_, stm);
}

TEST_F(FileStreamTest, AFileSmallerThanABlock) {
  writeFile(100);
  fz_stream* stm = openFileStream(ctx_, path_.c_str());
  EXPECT_EQ(read(stm, 1000), bytes_);
  fz_seek(ctx_, stm, 40, SEEK_SET);
  EXPECT_EQ(fz_read_byte(ctx_, stm), static_cast<unsigned char>(bytes_[40]));
  fz_seek(ctx_, stm, -1, SEEK_END);
  EXPECT_EQ(fz_read_byte(ctx_, stm), static_cast<unsigned char>(bytes_[99]));
  EXPECT_EQ(fz_read_byte(ctx_, stm), EOF);
  fz_drop_stream(ctx_, stm);
}

TEST_F(FileStreamTest, AMissingFileAndASeekBeforeTheStartThrow) {
  volatile bool thrown = false;
  fz_try(ctx_) { openFileStream(ctx_, "no-such-file.pdf"); }
  fz_catch(ctx_) { thrown = true; }
  EXPECT_TRUE(thrown) << "a missing file";

  writeFile(100);
  fz_stream* stm = openFileStream(ctx_, path_.c_str());
  thrown = false;
  fz_try(ctx_) { fz_seek(ctx_, stm, -1, SEEK_SET); }
  fz_catch(ctx_) { thrown = true; }
  EXPECT_TRUE(thrown) << "a seek before the start";
  fz_drop_stream(ctx_, stm);
}

}  // namespace
}  // namespace quillora::pdf::engine
