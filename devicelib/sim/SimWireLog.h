#pragma once
// What crossed the simulated wire: every output report, every packet the sensor decoded
// from them, and every input report it sent, one line each, in order. Kept in memory and,
// when a file is named, appended to it as well.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace qm8_hid_library {

class SimWireLog {
 public:
  SimWireLog() = default;
  explicit SimWireLog(std::string file) : file_(std::move(file)) {}

  void Report(const char* direction, const uint8_t* bytes, size_t length);
  void Line(const std::string& line);
  std::vector<std::string> Lines() const;

 private:
  mutable std::mutex lock_;
  std::vector<std::string> lines_;
  std::string file_;
};

}  // namespace qm8_hid_library
