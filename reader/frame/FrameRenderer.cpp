/*
 * Draws page tiles and document covers into the bitmaps of wDC requests. draw() takes one request
 * and picks the path by its position: a negative one is a cover, any other a page of the current
 * document. Both paths end in drawTile(), unless a cover has no page to show and gets a plain or
 * crossed box. cancel_ is shared between draw(), which resets it for each request, and
 * cancelRequested(), which raises it, so both change it under cancelMutex_.
 */
#include "reader/frame/FrameRenderer.h"

#include <cmath>
#include <memory>

#include "reader/frame/ReaderCover.h"
#include "reader/model/ViewState.h"

namespace reader {

namespace {

using platform_windows::wDC;

void drawBox(wDC& request, bool crossed) {
  const HDC dc = request.dc();
  if (!dc) return;
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  Rectangle(dc, 0, 0, request.width, request.height);
  if (crossed) {
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, request.width, request.height);
    // LineTo leaves out its end point, so the second diagonal aims one column past the left edge.
    // At width 100 it starts at x 99 and heads for -1.
    MoveToEx(dc, request.width - 1, 0, nullptr);
    LineTo(dc, -1, request.height);
  }
  // GDI may batch its calls; flushing completes the drawing before the bitmap's bits are read
  // directly.
  GdiFlush();
}

int32_t drawTile(ReaderDocument& document, wDC& request, int32_t page, int32_t turns, double zoom, PdfCancel* cancel) {
  if (!request.createBitmap()) return kPdfRenderFailed;
  // The DIB is bottom-up: the engine starts at its top row and walks up.
  uint8_t* top = reinterpret_cast<uint8_t*>(request.bits() + static_cast<size_t>(request.height - 1) * request.width);
  // The offsets are negated to move the page under the tile: offsetX 256 puts the page's left edge
  // at -256. The negative stride steps back one row of four-byte pixels.
  const int32_t status = document.renderTile(page, turns, zoom, -request.offsetX, -request.offsetY, request.width,
                                             request.height, top, -request.width * 4, cancel);
  GdiFlush();
  return status;
}

}  // namespace

int32_t renderPageTile(ReaderDocument& document, wDC& request, PdfCancel* cancel) {
  // The fraction of the position is dropped, so 2.5 draws page index 2.
  const int32_t page = static_cast<int32_t>(std::floor(request.position));
  return drawTile(document, request, page, request.rotation & 3, request.scale, cancel);
}

FrameRenderer::FrameRenderer(ReaderDocumentSource* documents, model::ReaderMruStore* recent)
    : documents_(documents), recent_(recent) {}

quillora::Ptr<wDC> FrameRenderer::makePage(int32_t width, int32_t height, float page, int32_t x, int32_t y, float zoom,
                                           int32_t rotation, int32_t emphasis, int32_t key) {
  return wDC::create(width, height, page, x, y, zoom, rotation, emphasis, key);
}

quillora::Ptr<wDC> FrameRenderer::makeCover(int32_t width, int32_t height, const wchar_t* path, int32_t emphasis,
                                            int32_t key) {
  return CReaderFrame::wDCThumbnail::createCover(width, height, path, emphasis, key);
}

void FrameRenderer::workerStarted() {
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  // Not in every system the reader runs on.
  const auto set = reinterpret_cast<SetDescription>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
  if (set) set(GetCurrentThread(), L"DrawingWorker");
}

void FrameRenderer::cancelRequested() {
  std::lock_guard<std::mutex> hold(cancelMutex_);
  cancel_.raised = 1;
}

bool FrameRenderer::draw(wDC& item, int32_t emphasis, const std::atomic<int32_t>& cancel) {
  {
    // The reset can wipe out a raise that came just before it, so the atomic is read again under
    // the same lock. This works only if the atomic is set before cancelRequested() is called.
    std::lock_guard<std::mutex> hold(cancelMutex_);
    cancel_ = PdfCancel{};
    // A cancel that came before the flag was cleared.
    if (cancel.load()) cancel_.raised = 1;
  }
  bool keep = true;
  if (item.position < 0) {
    keep = renderCover(item);
  } else if (!document_) {
    item.createBitmap();
  } else {
    // Only a cancelled tile is dropped; one that failed otherwise is still kept.
    keep = renderPageTile(*document_, item, &cancel_) != kPdfCancelled;
  }
  if (keep && emphasis != 0) item.applyEmphasis();
  return keep && !cancel.load();
}

void FrameRenderer::finished(int32_t key) { InvalidateRect(renderWindow(key), nullptr, FALSE); }

// Shrinks the request to the largest size with the given height-to-width ratio. For 100 by 100,
// aspect 1.5 gives 66 by 100 and aspect 0.5 gives 100 by 50. A zero width takes the second branch,
// which avoids dividing by it.
void FrameRenderer::fitToAspect(wDC& request, double aspect) {
  int32_t width = request.width;
  int32_t height = request.height;
  if (width > 0 && aspect > static_cast<double>(height) / width) {
    width = static_cast<int32_t>(height / aspect);
  } else {
    height = static_cast<int32_t>(width * aspect);
  }
  if (scheduler_) {
    scheduler_->resizeDrawn(request, width, height);
  } else {
    request.width = width;
    request.height = height;
  }
  request.createBitmap();
}

bool FrameRenderer::renderCover(wDC& request) {
  const auto& cover = static_cast<const CReaderFrame::wDCThumbnail&>(request);
  uint32_t flags = model::kDefaultFlags;
  if (recent_) recent_->getReaderFileState(cover.path, {&flags, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
  // Bits 4 and 5 hold the quarter turns, and zero in bits 2 and 3 selects the half page: flags
  // 0x10 mean one turn and half a page.
  const int32_t turns = static_cast<int32_t>((flags >> 4) & 3);
  const bool halfPage = ((flags >> 2) & 3) == 0;

  ReaderDocument* document = nullptr;
  std::unique_ptr<ReaderDocument> own;
  bool noPages = false;
  // A cover of the open document reuses it; any other is opened just for this call and released on
  // return.
  if (document_ && cover.isSameFile(documentPath_.GetString())) {
    document = document_;
    noPages = document->pages.empty();
  } else if (documents_) {
    // Through the engine's limits, like any document.
    own = documents_->openForCover(cover.path.GetString(), &noPages);
    document = own.get();
  }
  if (noPages) {
    fitToAspect(request, 1.0);
    drawBox(request, false);
    return true;
  }
  if (!document || document->pages.empty()) {
    request.createBitmap();
    drawBox(request, true);
    return true;
  }
  double w = document->pages[0].width;
  double h = document->pages[0].height;
  if (turns & 1) std::swap(w, h);
  if (w <= 0 || h <= 0) {
    request.createBitmap();
    drawBox(request, true);
    return true;
  }
  // For a half page, both the shape and the zoom come from half the width. A page of 842 by 595
  // counts as 421 across, so one half fills the tile.
  const double across = halfPage ? w / 2 : w;
  fitToAspect(request, h / across);
  if (!request.bits()) return true;
  const int32_t status = drawTile(*document, request, 0, turns, request.width / across, &cancel_);
  return status != kPdfCancelled;
}

}  // namespace reader
