// The reader's document window: the pages of the open PDF laid out as the row model's
// rows, the back buffers it paints into, its touch registration and the three stroke
// workers that annotation draws with. One per reader process, a member of the frame.
// UI thread only.
//
// Painting lays out the rows in view and draws each page from the frame's render cache
// (a white sheet while its render is missing, an older zoom stretched until the exact one
// lands) on the grey ground, through the display options, with the fading scroll
// indicators. Mouse, wheel and touch move and zoom the view through the motion model.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "classlib/wnd/CView.h"
#include "platform/JObject.h"
#include "platform/stroke/engine/StrokeWorker.h"
#include "platform_windows/gdi/CVkBitmap.h"
#include "platform_windows/input/TouchEntryPoints.h"
#include "platform_windows/gdi/wDC.h"
#include "reader/model/PageMotion.h"
#include "reader/model/RowModel.h"
#include "reader/model/ViewState.h"
#include "reader/pageview/PageStrokeNotify.h"
#include "reader/thumbs/CReaderThumbnailsView.h"

namespace reader {

class CReaderPageView : public CView, public CReaderThumbnailsView, public model::PageMotion {
 public:
  using WorkerPtr = quillora::JObject::Ptr<quillora::stroke::StrokeWorker>;
  static constexpr UINT_PTR kRedrawTimer = 3412;
  static constexpr COLORREF kBackground = RGB(0xAA, 0xAA, 0xAA);
  static constexpr COLORREF kPageEdge = RGB(0xCC, 0xCC, 0xCC);
  static constexpr UINT kFirstPageNumberCommand = 32841;
  static constexpr UINT kBackgroundColorCommand = 32836;

  CReaderPageView();
  ~CReaderPageView() override;

  // Creates the view as a visible child of parent with id.
  BOOL CreatePane(CWnd* parent, UINT id);

  // The system the view runs on: the touch entry points (not owned; must outlive the
  // window) and the Windows version in GetVersion's form. Before the window is made;
  // without it, the process's entry points and GetVersion.
  void setSystem(const platform_windows::TouchEntryPoints* entryPoints, DWORD version);

  // The frame's render cache: drops the renders queued or kept for this window. Called
  // when the window goes; empty while the reader renders nothing.
  std::function<void(HWND)> cancelRenders;
  using RenderPtr = quillora::Ptr<platform_windows::wDC>;
  // A finished render of a page area (exact, or the closest zoom flagged approximate), or
  // null while it is drawn; the cache invalidates key when it lands. Empty: white sheets.
  std::function<RenderPtr(int32_t width, int32_t height, float page, int32_t x, int32_t y, float zoom,
                          int32_t rotation, HWND key)>
      requestRender;
  // At the end of each paint's layout: the renders not asked for start to age out.
  std::function<void(HWND)> releaseUnusedRenders;

  // The frame's dialogs for the first page number and the background colour: true with
  // the chosen value when the user ends with OK. Empty: the commands do nothing.
  std::function<bool(int current, int* chosen)> askFirstPageNumber;
  std::function<bool(COLORREF* chosen)> askBackgroundColor;

  // One page in view: where it lies, where its render is placed and which page it is.
  struct PageInfo {
    model::Rect rect;
    int32_t originX = 0;
    int32_t originY = 0;
    float page = 0;
    int32_t rotation = 0;
  };
  struct VisiblePage {
    PageInfo info;
    RenderPtr render;
    bool approximate = false;  // shown stretched or partly until the exact render lands
  };
  const std::vector<VisiblePage>& visiblePages() const { return m_VisiblePages; }

  // A document's pages (as displayed, in points) and its stored view: the rows rebuilt
  // and the stored page made current. Returns the page shown.
  int32_t showDocument(const std::vector<model::PageSize>& pages, const model::ReaderViewState& state);
  // Any list of pages with width and height in points, shown as a file never opened
  // before (the frame's defaults).
  template <class Pages>
  int32_t showPages(const Pages& pages) {
    std::vector<model::PageSize> sizes;
    for (const auto& page : pages) sizes.push_back(model::PageSize{page.width, page.height});
    return showDocument(sizes, model::ReaderViewState{model::kDefaultFlags, model::kDefaultColourWord,
                                                      model::kDefaultPageWord, 0, 0, 0});
  }
  bool hasDocument() const { return !pageSizes.empty(); }

  // Shows a row (the row model's moves and the thumbnail panels come here).
  void selectRow(int32_t row) override { PageMotion::selectRow(row); }

  // The DPI scale of the monitor (its DPI / 96).
  void setScale(float scale);

  // The view's bits of a file's view-state words (the caller passes the words to complete).
  void getViewState(model::ReaderViewState& state) const { model::getViewState(*this, state); }

  // Annotations not saved yet: closing asks first.
  bool hasUnsavedChanges() const { return m_bModified != 0; }
  void setUnsavedChanges(bool unsaved) { m_bModified = unsaved ? 1 : 0; }
  bool annotationMode() const { return m_AnnotationMode != 0; }
  // The grid's setting, not the page layout's rows().
  using CReaderThumbnailsView::rows;

  // For the tests and the later parts of the view.
  const platform_windows::CVkBitmap& pageBuffer() const { return m_PageBuffer; }
  const platform_windows::CVkBitmap& screenBuffer() const { return m_ScreenBuffer; }
  quillora::stroke::StrokeWorker* strokeWorker() const { return m_StrokeWorker.get(); }
  quillora::stroke::StrokeWorker* eraserWorker() const { return m_EraserWorker.get(); }
  quillora::stroke::StrokeWorker* selectWorker() const { return m_SelectWorker.get(); }

 protected:
  void OnDraw(CDC* dc) override;
  void OnTimer(UINT_PTR id);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  BOOL OnMouseWheel(UINT keys, short delta, CPoint screenPoint);
  LRESULT OnTouch(WPARAM wParam, LPARAM lParam);
  void OnFirstPageNumber();
  void OnBackgroundColor();

  void armRedraw() override;
  void invalidate() override;
  void captureInput() override;
  void releaseInput() override;
  bool holdsCapture() const override;

  int OnCreate(LPCREATESTRUCTW cs);
  void OnDestroy();
  BOOL OnEraseBkgnd(CDC* dc);
  void OnSize(UINT type, int cx, int cy);

  DECLARE_MESSAGE_MAP()

 private:
  // The workers for the current size, made once a document is open and the window has
  // an area; their mapping comes with annotation.
  void prepareAnnotationSurface();
  // A document opens at rest, where the pull-back would bring it: no ground above the
  // first row or below the last beyond their gaps (a document shorter than the window
  // centred). Not with fit page, which centres its row.
  void settleVertically();
  // Each worker: no more reports to this view, its bound stroke (if any) unbound so that
  // the stroke's hold on the worker does not keep the worker's thread alive, then dropped.
  void freeWorkers();
  // The layout pass: the rows in view placed, their renders asked for; the zoom.
  float layoutPages(const model::Rect& client);
  void placeRow(int32_t row, int32_t x, int32_t y, float zoom, const model::Rect& client);
  void placePage(const model::Rect& rect, float page, const model::Rect& client, float zoom);
  // The pages (renders, sheets and edges) on dc over the client.
  void drawPages(HDC dc, const model::Rect& client, float zoom);
  void drawIndicators(HDC dc, const model::Rect& client, float zoom);
  // Mouse messages Windows makes from touch and pen: those come through WM_TOUCH.
  static bool synthesisedFromTouch();

  std::vector<VisiblePage> m_VisiblePages;

  const platform_windows::TouchEntryPoints* entryPoints_ = nullptr;  // not owned
  DWORD version_ = 0;

  platform_windows::CVkBitmap m_PageBuffer;
  platform_windows::CVkBitmap m_ScreenBuffer;
  UINT_PTR m_RedrawTimer = 0;
  BOOL m_bModified = 0;
  BOOL m_AnnotationMode = 0;
  // Made at OnCreate: the frame makes its dispatcher current only after its members.
  std::unique_ptr<PageStrokeNotify> notify_;
  WorkerPtr m_StrokeWorker;  // counted; pens, id 1
  WorkerPtr m_EraserWorker;  // counted; id 10
  WorkerPtr m_SelectWorker;  // counted; id 20
};

}  // namespace reader
