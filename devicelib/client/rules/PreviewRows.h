#pragma once
// Which rows of the preview picture in progress have arrived, and which picture sizes are
// taken at all: the size comes from the sensor, so a picture is capped before any bitmap
// is made for it. Both faces of the device library use it.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm8_hid_library {

class PreviewRows {
 public:
  static constexpr int64_t kMaxPixels = 4 * 1024 * 1024;
  static constexpr int32_t kMaxHeight = 4096;

  static bool SizeAccepted(int32_t width, int32_t height) {
    return width > 0 && height > 0 && height <= kMaxHeight && int64_t{width} * height <= kMaxPixels;
  }
  // The bottom-up memory row of row position `row` (the middle row is 0), -1 outside.
  static int32_t MemoryRow(int32_t height, int32_t row) {
    const int32_t m = (height - 1) / 2 - row;
    return m >= 0 && m < height ? m : -1;
  }

  bool Present() const { return !flags_.empty(); }
  void Allocate(int32_t height) {
    flags_.assign(static_cast<size_t>(height), 0);
    marked_ = 0;
  }
  void Drop() {
    flags_.clear();
    marked_ = 0;
  }
  // Marks the memory row; true when it completes the picture (all flags are then cleared
  // for the next one).
  bool Mark(int32_t memoryRow);

 private:
  std::vector<uint8_t> flags_;
  size_t marked_ = 0;
};

}  // namespace qm8_hid_library
