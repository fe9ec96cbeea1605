// The frame's render cache and queue: the drawing worker's life, the requests of the
// windows that show pages and covers, and the emphasis level.
#include <algorithm>

#include "reader/dialogs/DReaderEmphasisLevel.h"
#include "reader/frame/CReaderFrame.h"
#include "reader/frame/FrameRenderer.h"
#include "reader/frame/ReaderCover.h"

namespace reader {

void CReaderFrame::startRenders() {
  renderer_ = std::make_unique<FrameRenderer>(parts_.documents, parts_.recentFiles);
  scheduler_ = std::make_unique<RenderScheduler>(*renderer_);
  renderer_->attach(scheduler_.get());
  scheduler_->start();
}

void CReaderFrame::stopRenders() {
  if (!scheduler_) return;
  scheduler_->stop();
  scheduler_->clear();
}

quillora::Ptr<platform_windows::wDC> CReaderFrame::requestRender(int32_t width, int32_t height, float page, int32_t x,
                                                                 int32_t y, float zoom, int32_t rotation, HWND key,
                                                                 int32_t retention) {
  return scheduler_->requestRender(width, height, page, x, y, zoom, rotation, renderKey(key), retention);
}

quillora::Ptr<CReaderFrame::wDCThumbnail> CReaderFrame::requestFileCover(int32_t width, int32_t height,
                                                                         const wchar_t* path, HWND key) {
  // Only covers are cached with a page of -1.0.
  return quillora::Ptr<wDCThumbnail>(
      static_cast<wDCThumbnail*>(scheduler_->requestFileCover(width, height, path, renderKey(key)).get()));
}

void CReaderFrame::releaseUnusedRenders(HWND key) { scheduler_->releaseUnusedRenders(renderKey(key)); }

void CReaderFrame::cancelRenders(HWND key) {
  if (scheduler_) scheduler_->cancelRenders(renderKey(key));
}

void CReaderFrame::setEmphasisLevel(int32_t level) {
  level = std::clamp<int32_t>(level, DReaderEmphasisLevel::kMinLevel, DReaderEmphasisLevel::kMaxLevel);
  if (!scheduler_->setEmphasisLevel(level) || !m_hWnd) return;
  // No erase: the old pictures stay until the new ones are drawn.
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

int32_t CReaderFrame::emphasisLevel() { return scheduler_->emphasisLevel(); }

}  // namespace reader
