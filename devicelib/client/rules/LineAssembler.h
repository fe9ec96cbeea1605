#pragma once
// One camera's image line put together from the chunks the sensor sends it in. A line is
// handed out only when every one of its bytes came in since the line before, so bytes of
// an earlier line never stand in for chunks that were lost. Both faces of the device
// library keep one per record kind and camera.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm8_hid_library {

class LineAssembler {
 public:
  static constexpr int kMaxLine = 2048;

  enum class Result {
    kIgnored,     // no data, a line of 0 or more than 2048 bytes, or a chunk past its end
    kPending,     // stored; the line's end has not come
    kComplete,    // Line() holds the whole line
    kIncomplete,  // the line's end came while some of its bytes were missing: dropped
  };

  // The camera of a record name: the digit behind the three-letter tag, minus 1 ("IRD1",
  // "IRD1-1" give 0); -1 without one.
  static int CameraOfName(const char* name);

  // A chunk of another line length starts a new line; so does a chunk at offset 0.
  Result Add(int lineLength, int offset, const uint8_t* data, int length);
  const std::vector<uint8_t>& Line() const { return bytes_; }

 private:
  void StartRound();

  std::vector<uint8_t> bytes_;
  std::vector<uint8_t> covered_;  // one flag per byte of this round
  int coveredCount_ = 0;
};

}  // namespace qm8_hid_library
