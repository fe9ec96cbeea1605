// What the encoders' round trips share: files in a folder of the test's own and ffmpeg
// as the decoder.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quillora::codec::test {

// A fresh folder under /tmp for one test, removed with what it holds when the test ends.
class TempFolder {
 public:
  TempFolder() {
    char path[] = "/tmp/codec_test_XXXXXX";
    const char* made = mkdtemp(path);
    EXPECT_NE(made, nullptr);
    if (made != nullptr) path_ = made;
  }
  ~TempFolder() {
    if (!path_.empty()) std::filesystem::remove_all(path_);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  // A file name in the folder.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs ffmpeg with the arguments; false (and the reason in the failure) when it fails or
// says anything at its error level: a stream it decodes with complaints is a fault too.
inline bool ffmpeg(const std::string& arguments) {
  const std::string command = "ffmpeg -nostdin -v error -y " + arguments + " 2>&1";
  FILE* out = popen(command.c_str(), "r");
  if (out == nullptr) {
    ADD_FAILURE() << "cannot run ffmpeg (scripts/setup installs it)";
    return false;
  }
  std::string text;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, out)) text += buffer;
  const int status = pclose(out);
  if (status != 0 || !text.empty()) ADD_FAILURE() << command << " failed: " << text;
  return status == 0 && text.empty();
}

}  // namespace quillora::codec::test
