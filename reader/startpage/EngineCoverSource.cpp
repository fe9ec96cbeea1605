#include "reader/startpage/EngineCoverSource.h"

#include <windows.h>

#include <algorithm>

namespace reader::startpage {

namespace {

constexpr int32_t kLargestCover = 4096;

// Raises the render's cancel flag when the time limit passes.
class CancelTimer {
 public:
  CancelTimer(PdfCancel* cancel, uint32_t ms) {
    if (!CreateTimerQueueTimer(&timer_, nullptr, &CancelTimer::raise, cancel, ms, 0, WT_EXECUTEONLYONCE)) timer_ = nullptr;
  }
  ~CancelTimer() {
    // Waits for a raise in progress, so the flag outlives every use of it.
    if (timer_) DeleteTimerQueueTimer(nullptr, timer_, INVALID_HANDLE_VALUE);
  }
  CancelTimer(const CancelTimer&) = delete;
  CancelTimer& operator=(const CancelTimer&) = delete;

 private:
  static void CALLBACK raise(void* cancel, BOOLEAN) { static_cast<PdfCancel*>(cancel)->raised = 1; }
  HANDLE timer_ = nullptr;
};

CoverPicture refused() {
  CoverPicture picture;
  picture.state = CoverPicture::State::kRefused;
  return picture;
}

}  // namespace

CoverPicture EngineCoverSource::cover(const std::wstring& path, int32_t width, int32_t height) {
  const PdfEngine* engine = engine_ ? engine_() : nullptr;
  if (!engine || width <= 0 || height <= 0 || width > kLargestCover || height > kLargestCover) return refused();
  PdfDocument* doc = nullptr;
  if (engine->open(path.c_str(), &doc) != kPdfOk) return refused();
  struct Closer {
    const PdfEngine* engine;
    PdfDocument* doc;
    ~Closer() { engine->close(doc); }
  } closer{engine, doc};

  PdfPageInfo info{};
  if (engine->pageInfo(doc, 0, &info) != kPdfOk || !(info.width > 0) || !(info.height > 0)) return refused();
  const bool turned = info.rotation == 90 || info.rotation == 270;
  const double across = turned ? info.height : info.width, down = turned ? info.width : info.height;
  // Fit the page's aspect into the box; the box keeps its size on the other side.
  const double aspect = down / across;
  int32_t w = width, h = height;
  if (aspect > static_cast<double>(height) / width) {
    w = std::max(1, static_cast<int32_t>(height / aspect));
  } else {
    h = std::max(1, static_cast<int32_t>(width * aspect));
  }

  CoverPicture picture;
  picture.width = w;
  picture.height = h;
  picture.pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0x00FFFFFFu);
  PdfCancel cancel{};
  int32_t status;
  {
    CancelTimer limit(&cancel, timeLimitMs_);
    status = engine->renderTile(doc, 0, 0, w / across, 0, 0, w, h, reinterpret_cast<uint8_t*>(picture.pixels.data()),
                                w * 4, &cancel);
  }
  // A page whose content fails to draw is still a white sheet of the right shape.
  if (status != kPdfOk && status != kPdfRenderFailed) return refused();
  picture.state = CoverPicture::State::kDrawn;
  return picture;
}

}  // namespace reader::startpage
