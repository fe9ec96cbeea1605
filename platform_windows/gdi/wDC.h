// A render request of the PDF reader: the description of one page area to render (size,
// page position, offsets, scale, rotation, emphasis level, tag) and, once asked for, a
// white 32-bit bottom-up DIB section with a memory device context of its own, which the
// reader's drawing worker renders into; the emphasis filter then sharpens or lightens
// the rendered text. Reference counted (held by Ptr<wDC>). Created on the UI thread,
// filled on the drawing worker: one thread at a time uses the pixels.
#pragma once

#include <windows.h>

#include <cstdint>

#include "classlib/wnd/ScopedWin32.h"
#include "platform/JObject.h"

namespace platform_windows {

class wDC : public quillora::JObject {
 public:
  // A new request, counted once by the returned pointer; no context or pixels yet.
  static quillora::Ptr<wDC> create(int32_t width, int32_t height, float position, int32_t offsetX, int32_t offsetY,
                                   float scale, int32_t rotation, int32_t emphasis, int32_t tag);
  // Hands the context and the section to the shared RenderBitmapPool, where the next
  // request of the same size takes them.
  ~wDC() override;

  // Makes the context and the section (or takes a pool's bitmap of the same size), filled
  // white: 1 when the pixels exist afterwards
  // (also when they existed already: they are kept), 0 when the system refuses (nothing
  // half-made is kept).
  int createBitmap();
  // Filters the pixels in place by `emphasis`: > 0 darkens pixels next to dark ones,
  // < 0 lightens pixels next to light ones, 0 does nothing. The outer rows and columns,
  // and pictures less than 3 pixels wide or high, stay as they are. Nothing without pixels.
  void applyEmphasis();
  // Whether the request shows the given source; a plain page request shows none. The
  // reader's cover request compares the file it shows.
  virtual bool matchesSource(const wchar_t* source) const;
  // Whether the two requests describe the same picture (size, position, offsets, scale,
  // rotation, emphasis and tag), so a finished one can serve the other.
  bool describesSamePicture(const wDC& other) const;

  HDC dc() const { return dc_.get(); }
  HBITMAP bitmap() const { return static_cast<HBITMAP>(bitmap_.get()); }
  // Pixel (x, y), y from the top, is bits()[(height - 1 - y) * width + x]: 0x00RRGGBB.
  uint32_t* bits() const { return bits_; }

  // The description; ownerValue and ownerFlag belong to the reader's scheduler.
  int32_t width;
  int32_t height;
  int32_t ownerValue = 0;
  int32_t ownerFlag = 0;
  int32_t tag;
  float position;  // integer part: the zero-based page; negative: no page area
  int32_t offsetX;
  int32_t offsetY;
  float scale;
  int32_t rotation;  // extra quarter turns
  int32_t emphasis;

 protected:
  wDC(int32_t width, int32_t height, float position, int32_t offsetX, int32_t offsetY, float scale, int32_t rotation,
      int32_t emphasis, int32_t tag);

 private:
  ScopedGdiObj bitmap_;       // the DIB section; declared first so that it goes after the context
  ScopedCreatedDC dc_;        // bitmap_ stays selected into it
  uint32_t* bits_ = nullptr;  // inside bitmap_
  int32_t bitmapWidth_ = 0;   // the section's size (width and height may change after)
  int32_t bitmapHeight_ = 0;
};

}  // namespace platform_windows
