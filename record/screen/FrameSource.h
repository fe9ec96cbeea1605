// Where the capture thread's pictures come from: the screen through GDI in the product,
// a pattern at any rate in tests. locate runs on the starting thread (a rectangle no
// screen holds fails the start); begin, copy and end run on the capture thread.
#pragma once

#include <windows.h>

#include <cstdint>

namespace quillora::record {

class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // Finds where rect (screen coordinates) is copied from; false when nothing holds it.
  virtual bool locate(const RECT& rect) = 0;
  // Takes what the copies need (device contexts, bitmap), and makes whatever a first copy
  // would make, so the first timed copy costs what the others do; false when it cannot.
  virtual bool begin() = 0;
  // The rectangle's pixels, top row first, rows of width x 4 bytes (BGRA).
  virtual bool copy(uint8_t* pixels) = 0;
  virtual void end() = 0;
};

}  // namespace quillora::record
