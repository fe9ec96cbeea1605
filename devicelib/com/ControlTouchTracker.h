#pragma once
// The state of each touch-point entry between touch records: turns the sensor's
// per-entry status into down, move and up flags and maps the coordinates onto a monitor.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm8_hid_library {

struct TouchSample {
  uint16_t x;
  uint16_t y;
  uint16_t width;
  uint16_t height;
  uint16_t status;
};

struct TouchReport {
  int32_t x;
  int32_t y;
  int16_t width;  // the low 16 bits of the mapped width
  int16_t height;
  int32_t flag;  // 1 move, 2 down, 4 up
};

// Sensor units (0..32767 across the monitor) to pixels of one monitor, or unchanged.
struct ScreenMapping {
  bool screen = false;
  int64_t width = 0;
  int64_t height = 0;
  int64_t left = 0;
  int64_t top = 0;

  int64_t X(uint16_t x) const { return screen ? x * width / 32768 + left : x; }
  int64_t Y(uint16_t y) const { return screen ? y * height / 32768 + top : y; }
  int64_t Width(uint16_t w) const { return screen ? w * width / 32768 : w; }
  int64_t Height(uint16_t h) const { return screen ? h * height / 32768 : h; }
};

class ControlTouchTracker {
 public:
  static constexpr int32_t kMove = 1;
  static constexpr int32_t kDown = 2;
  static constexpr int32_t kUp = 4;

  // One report per sample; true when at least one entry went down, moved or went up.
  // Entry 0 carries the largest status of the others. The tracking grows to the largest
  // count seen and keeps its entries across records.
  bool Track(std::vector<TouchSample> samples, const ScreenMapping& mapping, std::vector<TouchReport>& reports);

 private:
  struct Entry {
    uint16_t status = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;
  };
  std::vector<Entry> entries_;
};

}  // namespace qm8_hid_library
