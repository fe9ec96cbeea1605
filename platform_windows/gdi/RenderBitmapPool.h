// Render bitmaps let go of, kept for the next render of the same size: under Wine a new
// DIB section with its device context costs milliseconds, most of a tile's time. The pool
// holds a few (oldest dropped first) and is shared by every thread.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

namespace platform_windows {

// A DIB section selected into its own memory context; the context's state as made is
// saved once (SaveDC), so that a taker gets it back as it was.
struct RenderBitmap {
  HDC dc = nullptr;
  HGDIOBJ bitmap = nullptr;
  uint32_t* bits = nullptr;
  int32_t width = 0;
  int32_t height = 0;
};

class RenderBitmapPool {
 public:
  static constexpr size_t kMaxBitmaps = 32;
  static constexpr size_t kMaxBytes = size_t{48} << 20;

  static RenderBitmapPool& shared();
  ~RenderBitmapPool() { clear(); }

  // A kept bitmap of exactly this size, its context's state restored and its pixels as
  // they were left (the taker fills them); false when none is kept.
  bool take(int32_t width, int32_t height, RenderBitmap* out);
  // Keeps the bitmap (dropping the oldest beyond the bounds) or, too large to keep, deletes it.
  void give(const RenderBitmap& bitmap);
  // Deletes every kept bitmap.
  void clear();
  size_t kept();

  static void destroy(const RenderBitmap& bitmap);

 private:
  std::mutex mutex_;
  std::deque<RenderBitmap> kept_;  // oldest first
  size_t bytes_ = 0;
};

}  // namespace platform_windows
