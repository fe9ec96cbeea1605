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
#include "main/userinfo/ProfileUserInfo.h"
#include "main/view/DrawingViewRoad.h"
#include "platform/JObject.h"
#include "platform/archive/QuilloraArchive.h"
#include "platform/bitmap/wBitmap32.h"
#include "platform/dataspace/DirectBinaryIO.h"
#include "platform/dataspace/StorageMemory.h"
#include "platform/dataspace/UserInfo.h"
#include "platform/view/controlbar/ControlBar.h"
#include "platform/stroke/engine/StrokeWorker.h"
#include "platform_windows/gdi/CVkBitmap.h"
#include "platform_windows/input/TouchEntryPoints.h"
#include "platform_windows/gdi/wDC.h"
#include "reader/model/PageMotion.h"
#include "reader/model/RowModel.h"
#include "reader/model/ViewState.h"
#include "reader/thumbs/CReaderThumbnailsView.h"

class CCmdUI;
class SharedInterface;

namespace reader {

class CAnnotationControlBar;

class CReaderPageView : public CView,
                        public CReaderThumbnailsView,
                        public model::PageMotion,
                        private main::view::DrawingViewRoad::Owner {
 public:
  using WorkerPtr = quillora::JObject::Ptr<quillora::stroke::StrokeWorker>;
  static constexpr UINT_PTR kRedrawTimer = 3412;
  static constexpr COLORREF kBackground = RGB(0xAA, 0xAA, 0xAA);
  static constexpr COLORREF kPageEdge = RGB(0xCC, 0xCC, 0xCC);
  static constexpr UINT kFirstPageNumberCommand = 32841;
  static constexpr UINT kBackgroundColorCommand = 32836;
  static constexpr UINT kAnnotationCommand = 32876;
  // To the parent: the bar's close (wParam kBarClose).
  static constexpr UINT kBarMessage = WM_USER + 504;
  static constexpr WPARAM kBarClose = 41543;
  // To itself: the drawing road of a new document, made once its first paint is done.
  static constexpr UINT kMakeRoadMessage = WM_USER + 505;
  // The host's notice of annotation mode: code 3 with 0 entering, 1 leaving.
  static constexpr int32_t kNotifyAnnotation = 3;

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
  // The frame keeps the windows it owns (the annotation bar among them) above it, now and
  // for a while: Wine shows a clicked frame over its bar. Empty: the bar is raised once.
  std::function<void()> keepBarAbove;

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

  // The host told of annotation mode (not owned; null: nobody). The application's user
  // values for the note document (not owned; null: the store's defaults).
  void setHost(SharedInterface* host) { host_ = host; }
  void setUserInfo(quillora::dataspace::UserInfo* user) { user_ = user; }

  // A new in-memory note document for the open file, one note page per PDF page (at least
  // one), all of the first page's size; startPage is current. The previous one is let go.
  // Its drawing road comes after the first paint that shows the pages in view whole (or
  // with annotation mode, if sooner): making the workers would keep the first page from
  // showing.
  void setupAnnotationDocument(int32_t startPage);
  // Annotation mode on or off: the bar, the host's notice, the pens.
  void toggleAnnotationMode();
  // The bar onto the view's window rectangle (the frame's layout moved the view).
  void placeAnnotationBar();
  // The note page of the current row current.
  void syncNotePage();

  // The annotation bar's calls (its listener forwards them; the palm size is its
  // setScale, which the DPI scale's name takes here).
  void setControlBar(quillora::view::controlbar::ControlBar* bar);
  void action(int32_t code);
  void toolChanged(const quillora::Bytes& toolId, const quillora::Bytes& lineInfo);
  void saveToolsInfo(const quillora::Bytes& header);
  void setInputMode(int32_t mode, BOOL apply);
  void setPalmSize(float palmSize);
  int32_t query(int32_t what);
  quillora::view::controlbar::ControlBar::Listener* barListener() { return &barListener_; }

  // The note document and what draws on it; null before a file is open.
  quillora::dataspace::StorageMemory* noteStorage() const { return m_NoteStorage.get(); }
  quillora::document::QuilloraArchive* noteArchive() const { return m_NoteArchive.get(); }
  main::view::DrawingViewRoad* road() const { return road_.get(); }
  CAnnotationControlBar* annotationBar() const { return m_pAnnotationBar.get(); }
  // Annotation mode with its bar shown and a mouse stroke or a contact down: the frame
  // keeps its size and place until the pen is lifted.
  bool annotationInputActive() const;
  // The annotation bar's window width; 0 without a bar.
  int annotationBarWidth() const;
  quillora::view::controlbar::ControlBar* controlBar() const { return m_pControlBar; }

  // The objects of a note page drawn into the box (left, top)-(right, bottom) of picture,
  // the page's aspect kept and centred, over what the picture holds (a cleared picture
  // stays transparent where nothing is drawn). For the annotated save. `scratch`, when
  // given, keeps the drawing surface from one call to the next.
  void drawPageForExport(quillora::bitmap::wBitmap32* picture, const quillora::Ptr<quillora::document::QuilloraPage>& page,
                         int left, int top, int right, int bottom,
                         quillora::Ptr<quillora::bitmap::wBitmap32>* scratch = nullptr);

  // Annotations not saved yet: closing asks first.
  bool hasUnsavedChanges() const { return m_bModified != 0; }
  void setUnsavedChanges(bool unsaved) { m_bModified = unsaved ? 1 : 0; }
  bool annotationMode() const { return m_AnnotationMode != 0; }
  // The grid's setting, not the page layout's rows().
  using CReaderThumbnailsView::rows;

  // For the tests and the later parts of the view.
  const platform_windows::CVkBitmap& pageBuffer() const { return m_PageBuffer; }
  const platform_windows::CVkBitmap& screenBuffer() const { return m_ScreenBuffer; }
  quillora::stroke::StrokeWorker* strokeWorker() const { return road_ ? road_->penWorker() : nullptr; }
  quillora::stroke::StrokeWorker* eraserWorker() const { return road_ ? road_->eraserWorker() : nullptr; }
  quillora::stroke::StrokeWorker* selectWorker() const { return road_ ? road_->selectWorker() : nullptr; }

 protected:
  void OnDraw(CDC* dc) override;
  void OnTimer(UINT_PTR id);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  BOOL OnMouseWheel(UINT keys, short delta, CPoint screenPoint);
  LRESULT OnTouch(WPARAM wParam, LPARAM lParam);
  LRESULT OnMakeRoad(WPARAM wParam, LPARAM lParam);
  void OnFirstPageNumber();
  void OnBackgroundColor();
  void OnShowWindow(BOOL show, UINT status);
  // The view's commands and their menu states (PageViewCommands.cpp).
  void OnFitWidth();
  void OnUpdateFitWidth(CCmdUI* ui);
  void OnFitPage();
  void OnUpdateFitPage(CCmdUI* ui);
  void OnLayout(UINT id);
  void OnUpdateLayout(CCmdUI* ui);
  void OnRotate(UINT id);
  void OnUpdateRotate(CCmdUI* ui);
  void OnGaps();
  void OnUpdateGaps(CCmdUI* ui);
  void OnFirstPageAlone();
  void OnUpdateFirstPageAlone(CCmdUI* ui);
  void OnRows(UINT id);
  void OnUpdateRows(CCmdUI* ui);
  void OnInvertBrightness();
  void OnUpdateInvertBrightness(CCmdUI* ui);
  void OnInvertColor();
  void OnUpdateInvertColor(CCmdUI* ui);
  void OnUpdateAnnotation(CCmdUI* ui);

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
  // The drawing road over the note archive, once the window exists.
  void makeRoad();
  // Asks for makeRoad after the paint under way.
  void postMakeRoad();
  // Keeps the page under the window centre in view across change (layout, zoom,
  // rotation, first-page placement).
  void keepPage(const std::function<void()>& change);
  // The panel attached to the row model redraws.
  void notifyPanel();
  // The shown page under a client point (floor of its page value); -1 over none.
  int32_t pageAt(int32_t x, int32_t y) const;
  // Makes note page p current (p held within the pages); false when refused: a stroke is
  // being drawn, or the store has no such page.
  bool switchNotePage(int32_t p);
  // The annotations of the shown pages (all but the road's page in annotation mode) over
  // the screen buffer; the picture becomes the background under the road's ink.
  void drawAnnotations(const model::Rect& client);
  // The note page's place as the last paint laid it out; false when it is not shown.
  bool notePageRect(model::Rect* rect) const;
  // DrawingViewRoad::Owner.
  quillora::view::controlbar::ControlBar* inputBar() override { return m_pControlBar; }
  quillora::bitmap::wBitmap32* background() override { return m_PageLayer.get(); }
  main::view::DrawingViewRoad::Owner::Fit placePage(int32_t clientW, int32_t clientH, float pageW, float pageH,
                                                    PagePlace* place) override;
  uint32_t paperColour() override { return static_cast<uint32_t>(backgroundColor) & 0xFFFFFFu; }
  void strokeReleased() override { m_bModified = 1; }
  // A document opens at rest, where the pull-back would bring it: no ground above the
  // first row or below the last beyond their gaps (a document shorter than the window
  // centred). Not with fit page, which centres its row.
  void settleVertically();
  // The road's workers: each bound stroke (if any) unbound so that the stroke's hold on
  // the worker does not keep the worker's thread alive; then the road lets them go.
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
  // The annotation bar back above the view's frame, not activated, now and for a while.
  void raiseAnnotationBar();
  // Annotation mode with a note: pointer input draws.
  bool drawsWithPointer() const;

  std::vector<VisiblePage> m_VisiblePages;

  const platform_windows::TouchEntryPoints* entryPoints_ = nullptr;  // not owned
  DWORD version_ = 0;

  platform_windows::CVkBitmap m_PageBuffer;
  platform_windows::CVkBitmap m_ScreenBuffer;
  UINT_PTR m_RedrawTimer = 0;
  BOOL m_bModified = 0;
  BOOL m_AnnotationMode = 0;
  // The page view as the annotation bar's listener.
  class BarListener : public quillora::view::controlbar::ControlBar::Listener {
   public:
    explicit BarListener(CReaderPageView& view) : view_(view) {}
    void setControlBar(quillora::view::controlbar::ControlBar* bar) override { view_.setControlBar(bar); }
    void action(int32_t code) override { view_.action(code); }
    void toolChanged(const quillora::Bytes& toolId, const quillora::Bytes& lineInfo) override {
      view_.toolChanged(toolId, lineInfo);
    }
    void saveToolsInfo(const quillora::Bytes& header) override { view_.saveToolsInfo(header); }
    void setInputMode(int32_t mode, BOOL apply) override { view_.setInputMode(mode, apply); }
    void setScale(float palmSize) override { view_.setPalmSize(palmSize); }
    int32_t query(int32_t what) override { return view_.query(what); }

   private:
    CReaderPageView& view_;
  };
  BarListener barListener_{*this};
  // The ids of the touch contacts down now in annotation mode (a page switch waits for
  // none). Kept by id: a down that comes twice or a lift of a contact never down must not
  // miscount the others.
  std::vector<DWORD> drawingContacts_;
  // The left button pressed on the page in annotation mode and not released yet.
  bool mousePenDown_ = false;
  // The note page the mouse's stroke draws on (-1: none), and its last point on that page.
  int32_t mouseStrokePage_ = -1;
  CPoint lastInPage_;
  std::unique_ptr<main::ProfileUserInfo> profileUser_;
  SharedInterface* host_ = nullptr;               // not owned
  quillora::dataspace::UserInfo* user_ = nullptr;  // not owned
  quillora::Ptr<quillora::dataspace::StorageMemory> m_NoteStorage;   // counted
  quillora::Ptr<quillora::dataspace::DirectBinaryIO> m_NoteChannel;  // counted
  quillora::Ptr<quillora::document::QuilloraArchive> m_NoteArchive;  // counted
  // The board's drawing road over the note document: workers, layers, live strokes.
  std::unique_ptr<main::view::DrawingViewRoad> road_;
  bool roadPosted_ = false;  // kMakeRoadMessage is on its way
  std::unique_ptr<CAnnotationControlBar> m_pAnnotationBar;
  quillora::view::controlbar::ControlBar* m_pControlBar = nullptr;  // not owned
  // Client-sized: the painted pages with the other pages' annotations (the road's
  // background), and the annotations drawn over them.
  quillora::Ptr<quillora::bitmap::wBitmap32> m_PageLayer;        // counted
  quillora::Ptr<quillora::bitmap::wBitmap32> m_AnnotationLayer;  // counted
  model::Rect m_MappedPageRect;                                  // where the road placed its page
};

}  // namespace reader
