// What the MP4 writer's tests share: real files through a POSIX file system, one that
// fails writes past a chosen byte the two ways Wine shows a full volume, and ffprobe.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/record/mp4/Mp4FileSystem.h"

namespace quillora::mp4::test {

class PosixFile : public OutputFile {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { ::close(fd_); }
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

class PosixFileSystem : public FileSystem {
 public:
  std::unique_ptr<OutputFile> create(const std::string& path) override {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixFile>(fd);
  }
  bool remove(const std::string& path) override {
    ++removals;
    return ::unlink(path.c_str()) == 0;
  }
  int removals = 0;
};

// A volume that fills at `room` bytes: a write crossing it writes what fits and then
// either reports success with the short count (Wine's first answer) or fails (its next,
// ERROR_DISK_FULL).
class FullVolume : public PosixFileSystem {
 public:
  enum class Answer { kShortCount, kError };
  FullVolume(uint64_t room, Answer answer) : room_(room), answer_(answer) {}
  std::unique_ptr<OutputFile> create(const std::string& path) override {
    auto file = PosixFileSystem::create(path);
    if (!file) return nullptr;
    return std::make_unique<Limited>(std::move(file), *this);
  }
  int truncations = 0;

 private:
  class Limited : public OutputFile {
   public:
    Limited(std::unique_ptr<OutputFile> file, FullVolume& volume) : file_(std::move(file)), volume_(volume) {}
    bool writeAt(uint64_t offset, const void* data, uint32_t size, uint32_t& written) override {
      const uint64_t room = offset >= volume_.room_ ? 0 : volume_.room_ - offset;
      if (room >= size) return file_->writeAt(offset, data, size, written);
      file_->writeAt(offset, data, static_cast<uint32_t>(room), written);
      return volume_.answer_ == Answer::kShortCount;
    }
    bool flush() override { return file_->flush(); }
    bool truncate(uint64_t size) override {
      ++volume_.truncations;
      return file_->truncate(size);
    }

   private:
    std::unique_ptr<OutputFile> file_;
    FullVolume& volume_;
  };
  uint64_t room_;
  Answer answer_;
};

// Keeps every write in the order made, so a test can rebuild the file as it stood when
// it reached any length: the writes before, and the part of the one that crossed it.
class WriteLog : public PosixFileSystem {
 public:
  struct Write {
    uint64_t offset;
    std::vector<uint8_t> bytes;
  };
  std::unique_ptr<OutputFile> create(const std::string& path) override {
    auto file = PosixFileSystem::create(path);
    if (!file) return nullptr;
    return std::make_unique<Logged>(std::move(file), writes);
  }
  std::vector<uint8_t> fileAt(uint64_t length) const {
    std::vector<uint8_t> bytes(length, 0);
    for (const Write& w : writes) {
      const uint64_t end = w.offset + w.bytes.size();
      const uint64_t take = end <= length ? w.bytes.size() : (w.offset < length ? length - w.offset : 0);
      std::copy_n(w.bytes.begin(), take, bytes.begin() + static_cast<ptrdiff_t>(w.offset));
      if (end > length) break;
    }
    return bytes;
  }
  std::vector<Write> writes;

 private:
  class Logged : public OutputFile {
   public:
    Logged(std::unique_ptr<OutputFile> file, std::vector<Write>& log) : file_(std::move(file)), log_(log) {}
    bool writeAt(uint64_t offset, const void* data, uint32_t size, uint32_t& written) override {
      const auto* p = static_cast<const uint8_t*>(data);
      log_.push_back({offset, std::vector<uint8_t>(p, p + size)});
      return file_->writeAt(offset, data, size, written);
    }
    bool flush() override { return file_->flush(); }
    bool truncate(uint64_t size) override { return file_->truncate(size); }

   private:
    std::unique_ptr<OutputFile> file_;
    std::vector<Write>& log_;
  };
};

class TempFolder {
 public:
  TempFolder() {
    char path[] = "/tmp/mp4_test_XXXXXX";
    const char* made = mkdtemp(path);
    EXPECT_NE(made, nullptr);
    if (made != nullptr) path_ = made;
  }
  ~TempFolder() {
    if (!path_.empty() && !std::getenv("MP4_TEST_KEEP")) std::filesystem::remove_all(path_);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// ffprobe's CSV answer for the file; empty (and a failure) when it cannot run.
inline std::string ffprobe(const std::string& arguments, const std::string& path) {
  const std::string command = "ffprobe -v error -of csv=p=0 " + arguments + " '" + path + "' 2>/dev/null";
  FILE* out = popen(command.c_str(), "r");
  if (out == nullptr) {
    ADD_FAILURE() << "cannot run ffprobe (scripts/setup installs it)";
    return {};
  }
  std::string text;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, out)) text += buffer;
  pclose(out);
  return text;
}

// What ffmpeg prints while it decodes every stream of the file to nothing, at its error
// level: empty for a file that tools take as it is.
inline std::string decodeErrors(const std::string& path) {
  const std::string command = "ffmpeg -nostdin -hide_banner -v error -i '" + path + "' -f null - 2>&1";
  FILE* out = popen(command.c_str(), "r");
  if (out == nullptr) {
    ADD_FAILURE() << "cannot run ffmpeg (scripts/setup installs it)";
    return {};
  }
  std::string text;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, out)) text += buffer;
  pclose(out);
  return text;
}

inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    while (!line.empty() && (line.back() == ',' || line.back() == '\r')) line.pop_back();
    if (!line.empty()) result.push_back(line);
    at = end + 1;
  }
  return result;
}

}  // namespace quillora::mp4::test
