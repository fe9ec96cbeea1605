// Helpers of the bitmap tests: a recorder of trace calls, bitmaps left without a buffer
// (as a failed allocation leaves them), and pixel access.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/bitmap/wBitmap16.h"
#include "platform/bitmap/wBitmap32.h"
#include "platform/bitmap/wBitmap8.h"

namespace quillora {
namespace bitmap {
namespace testsupport {

// Collects "category: text" of every trace call while it lives; one at a time.
class TraceRecorder {
 public:
  TraceRecorder() {
    lines().clear();
    setTraceSink(&record);
  }
  ~TraceRecorder() { setTraceSink(nullptr); }
  TraceRecorder(const TraceRecorder&) = delete;
  TraceRecorder& operator=(const TraceRecorder&) = delete;

  // Takes the lines recorded so far.
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(lines());
    return out;
  }

 private:
  static std::vector<std::string>& lines() {
    static std::vector<std::string> recorded;
    return recorded;
  }
  static void record(const char*, int, int level, const char* category, const char* format, va_list args) {
    char text[320];
    std::vsnprintf(text, sizeof text, format, args);
    lines().push_back(std::string(level == kTraceError ? "E " : "I ") + category + ": " + text);
  }
};

class UnallocatedBitmap32 : public wBitmap32 {};
class UnallocatedBitmap8 : public wBitmap8 {};

inline Ptr<wBitmap32> filledBitmap32(int width, int height, uint32_t value) {
  Ptr<wBitmap32> b = wBitmap32::create(width, height);
  if (b) b->FillRect(0, 0, width, height, value);
  return b;
}

inline uint32_t pixel(const wBitmap32& b, int x, int y) { return b.row(y)[x]; }
inline uint32_t alpha(const wBitmap32& b, int x, int y) { return b.row(y)[x] >> 24; }

// Every byte, the padding beyond the width included, so that checksums compare pixels only.
inline Ptr<wBitmap8> filledBitmap8(int width, int height, uint8_t value) {
  Ptr<wBitmap8> b = wBitmap8::create(width, height);
  if (b) std::memset(b->pixels(), value, static_cast<size_t>(b->byteSize()));
  return b;
}

inline int pixel(const wBitmap8& b, int x, int y) { return b.row(y)[x]; }

// One row of an 8-bit bitmap, columns [from, to).
inline std::vector<int> rowValues(const wBitmap8& b, int y, int from, int to) {
  return std::vector<int>(b.row(y) + from, b.row(y) + to);
}

// The bitmap as rows of characters, one per pixel: the character of the first entry of
// legend whose value the pixel holds, '?' for any other value.
struct Legend {
  uint32_t value;
  char symbol;
};
template <class Bitmap>
std::vector<std::string> art(const Bitmap& b, std::initializer_list<Legend> legend) {
  std::vector<std::string> rows;
  for (int y = 0; y < b.height(); ++y) {
    std::string line;
    for (int x = 0; x < b.width(); ++x) {
      char symbol = '?';
      for (const Legend& l : legend) {
        if (l.value == b.row(y)[x]) {
          symbol = l.symbol;
          break;
        }
      }
      line += symbol;
    }
    rows.push_back(line);
  }
  return rows;
}

// Source over by its integer rule exactly as written, the reference for the fast paths.
inline uint32_t sourceOverByTheRule(uint32_t s, uint32_t d) {
  const uint32_t a = s >> 24, dA = d >> 24;
  const uint32_t r = dA - dA * a / 255;
  const uint32_t outA = a + r;
  if (outA == 0) return 0;
  uint32_t out = outA << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    out |= ((((s >> shift) & 0xFF) * a + ((d >> shift) & 0xFF) * r) / outA) << shift;
  }
  return out;
}

// FNV-1a over bytes: one number that pins every pixel of a drawing.
inline uint32_t checksum(const void* bytes, size_t size) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < size; ++i) h = (h ^ static_cast<const uint8_t*>(bytes)[i]) * 16777619u;
  return h;
}

// Over the whole buffer.
inline uint32_t checksum(const wSingleBufferBitmap& b) {
  return checksum(b.pixels(), static_cast<size_t>(b.byteSize()));
}

}  // namespace testsupport
}  // namespace bitmap
}  // namespace quillora
