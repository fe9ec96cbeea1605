// What the frame's drawing worker draws with: page tiles from the open document, covers
// from the open document or from a file opened for the cover alone, and the emphasis
// filter; a finished render invalidates the window that asked (no erase).
#pragma once

#include <windows.h>

#include <cstdint>
#include <mutex>

#include "classlib/CString.h"
#include "platform_windows/gdi/wDC.h"
#include "reader/frame/ReaderDocument.h"
#include "reader/model/ReaderMruStore.h"
#include "reader/render/RenderScheduler.h"

namespace reader {

using RenderScheduler = render::RenderScheduler<platform_windows::wDC>;

// A window as the key of its requests (window handles hold 32 significant bits).
inline int32_t renderKey(HWND window) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(window)); }
inline HWND renderWindow(int32_t key) { return reinterpret_cast<HWND>(static_cast<intptr_t>(key)); }

// Draws the request's tile of the document's page floor(position) (the request's x, y:
// where the page's top-left corner lies in the bitmap) at its zoom and extra turns into
// its bitmap, made here. A PdfStatus; the tile stays white when the page fails.
int32_t renderPageTile(ReaderDocument& document, platform_windows::wDC& request, PdfCancel* cancel);

class FrameRenderer : public render::RenderBackend<platform_windows::wDC> {
 public:
  // Neither owned; recent may be null (every file has the default state).
  FrameRenderer(ReaderDocumentSource* documents, model::ReaderMruStore* recent);

  void attach(RenderScheduler* scheduler) { scheduler_ = scheduler; }
  // The open document and its path; only while the worker takes nothing (inside
  // RenderScheduler::switchDocument).
  void setDocument(ReaderDocument* document, const CString& path) {
    document_ = document;
    documentPath_ = path;
  }

  quillora::Ptr<platform_windows::wDC> makePage(int32_t width, int32_t height, float page, int32_t x, int32_t y,
                                                float zoom, int32_t rotation, int32_t emphasis, int32_t key) override;
  quillora::Ptr<platform_windows::wDC> makeCover(int32_t width, int32_t height, const wchar_t* path, int32_t emphasis,
                                                 int32_t key) override;
  bool draw(platform_windows::wDC& item, int32_t emphasis, const std::atomic<int32_t>& cancel) override;
  void finished(int32_t key) override;
  void workerStarted() override;
  void cancelRequested() override;

  // Draws a file's cover: its first page as stored (rotation, whole or half page) fitted
  // into the request's box; a crossed-out box when the file cannot be read, an empty
  // square when it has no pages. False when cancelled.
  bool renderCover(platform_windows::wDC& request);

 private:
  void fitToAspect(platform_windows::wDC& request, double aspect);

  ReaderDocumentSource* documents_;
  model::ReaderMruStore* recent_;
  RenderScheduler* scheduler_ = nullptr;
  ReaderDocument* document_ = nullptr;  // the frame's; see setDocument
  CString documentPath_;
  std::mutex cancelMutex_;
  PdfCancel cancel_{};  // of the render being drawn
};

}  // namespace reader
