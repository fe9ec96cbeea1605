/*
 * Builds one frame from several displays. The constructor gives each usable area a reader and a
 * left edge, and capture() reads them all and copies each picture to its edge. screens_ and ways_
 * grow together, so an index means the same display in both.
 */
#include "cast/picture/ChosenScreens.h"

#include <algorithm>
#include <cstring>

#include "cast/picture/DxgiDuplication.h"
#include "cast/picture/GdiScreenCapture.h"
#include "cast/tiles/TileFormat.h"
#include "platform/Log.h"

namespace quillora::cast::picture {

namespace {
constexpr const char* kTrace = "CPic";
}

ChosenScreens::ChosenScreens(const std::vector<RECT>& areas, bool tryDuplication) {
  int32_t x = 0;
  for (const RECT& area : areas) {
    const int32_t w = area.right - area.left, h = area.bottom - area.top;
    if (w <= 0 || h <= 0 || h > tiles::kMaxSide || x + w > tiles::kMaxSide) {
      logInfo(QX_HERE, kTrace, "a chosen display left out of the picture (%d x %d)", static_cast<int>(w),
              static_cast<int>(h));
      // x does not advance, so no gap is left, and a later, narrower display may still fit.
      continue;
    }
    Screen s;
    HRESULT failure = S_OK;
    if (tryDuplication) s.source = DxgiDuplication::open(area, &failure);
    if (s.source) {
      ways_.push_back(Way::kDuplication);
    } else {
      if (tryDuplication) {
        logInfo(QX_HERE, kTrace, "desktop duplication not had (0x%08lX): GDI", static_cast<unsigned long>(failure));
      }
      s.source = std::make_unique<GdiScreenCapture>(area);
      ways_.push_back(Way::kGdi);
    }
    s.x = x;
    // Areas 100 and 160 wide get the left edges 0 and 100.
    x += w;
    screens_.push_back(std::move(s));
  }
}

bool ChosenScreens::capture(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) {
  if (screens_.empty()) return false;
  // A single display is read straight into the caller's buffer, sparing a copy.
  if (screens_.size() == 1) return screens_[0].source->capture(pixels, width, height);
  // Several: each read apart, then placed; the frame is as tall as the tallest, black below
  // the shorter ones.
  struct Part {
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
  };
  std::vector<Part> parts(screens_.size());
  int32_t total = 0, tallest = 0;
  for (size_t i = 0; i < screens_.size(); ++i) {
    // One failed display fails the whole frame; the caller's buffer and sizes are not yet touched.
    if (!screens_[i].source->capture(parts[i].pixels, parts[i].w, parts[i].h)) return false;
    // Sized from what was captured, not from the areas, so the copies below stay inside the
    // buffer.
    total = std::max(total, screens_[i].x + parts[i].w);
    tallest = std::max(tallest, parts[i].h);
  }
  pixels.assign(static_cast<size_t>(total) * static_cast<size_t>(tallest), 0xFF000000u);
  for (size_t i = 0; i < screens_.size(); ++i) {
    for (int32_t y = 0; y < parts[i].h; ++y) {
      std::memcpy(pixels.data() + static_cast<size_t>(y) * total + screens_[i].x,
                  parts[i].pixels.data() + static_cast<size_t>(y) * parts[i].w, sizeof(uint32_t) * parts[i].w);
    }
  }
  width = total;
  height = tallest;
  return true;
}

}  // namespace quillora::cast::picture
