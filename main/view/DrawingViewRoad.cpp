/*
 * Runs a drawing view from window creation to destruction, fits the page into it and paints it.
 * Ink passes through three stages: redrawLayersIn and drawIncrementally draw the archive's objects
 * into the page and erase layers, paint composes the page layer and the live strokes into
 * composite_, and the requested rectangle then goes over the background into the DIB and on to the
 * window. fullRedraw_ links them: whatever changes a layer sets it, and the next paint composes
 * again. Strokes must end before the workers, layers or archive they depend on are replaced or let
 * go, so layout, page release and destruction all begin with that.
 */
#include "main/view/DrawingViewRoad.h"

#include <algorithm>
#include <cmath>

#include "main/view/DisplayOfView.h"
#include "platform/Handler.h"
#include "platform/Log.h"
#include "platform/document/PageMatrix.h"
#include "platform/stroke/pens/normal/StrokeDrawNormal.h"
#include "platform/stroke/tools/crop/StrokeCrop.h"
#include "platform/stroke/tools/eraser/StrokeEraser.h"
#include "platform/stroke/tools/select/StrokeSelect.h"
#include "platform_windows/gdi/VkBitmapTransfer.h"
#include "platform_windows/input/TouchRegistration.h"

namespace main {
namespace view {

using quillora::IRect;
using quillora::Ptr;
using quillora::bitmap::wBitmap32;
using quillora::document::QuilloraArchive;
using quillora::stroke::LineInfo;
using quillora::stroke::Stroke;
using quillora::stroke::StrokeWorker;
using quillora::stroke::ToolInfo;

namespace {
constexpr WORD kPenCursor = 1054;

// Passes a failed creation on as null, so the code that draws into a layer tests it first.
Ptr<wBitmap32> clearedLayer(int width, int height) {
  Ptr<wBitmap32> layer = wBitmap32::create(width, height);
  if (layer) layer->Clear();
  return layer;
}
}  // namespace

// Both cursors are shared ones from LoadCursorW, so neither may be destroyed by the caller.
HCURSOR penCursor() {
  HCURSOR cursor = LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kPenCursor));
  return cursor ? cursor : LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
}

DrawingViewRoad::DrawingViewRoad(Owner* owner, BOOL palmUse, const platform_windows::TouchEntryPoints& entryPoints)
    : owner_(owner), entryPoints_(entryPoints), disposer_(palmUse), cursor_(penCursor()) {}

// onDestroy leaves archive_ set, so this runs it a second time even after a normal WM_DESTROY,
// then with null workers and a null view_. Any step added there must bear being repeated.
DrawingViewRoad::~DrawingViewRoad() {
  // A view destroyed without its window's WM_DESTROY still lets its workers go first.
  if (penWorker_ || eraserWorker_ || selectWorker_ || archive_) onDestroy();
}

// Fills in just the missing workers, so it can be called at any time: onCreate makes the first
// set, and layoutPage makes them again after releasePage dropped them.
void DrawingViewRoad::makeWorkers() {
  if (!penWorker_) penWorker_ = new StrokeWorker(this, StrokeWorker::kPenWorker);
  if (!eraserWorker_) eraserWorker_ = new StrokeWorker(this, StrokeWorker::kEraserWorker);
  if (!selectWorker_) selectWorker_ = new StrokeWorker(this, StrokeWorker::kSelectWorker);
}

void DrawingViewRoad::onCreate(HWND view, Ptr<QuilloraArchive> archive, Ptr<quillora::dataspace::EditIO> channel) {
  view_ = view;
  makeWorkers();
  eraserToolInfo_ = quillora::stroke::StrokeEraser::createToolInfo(eraseLayer_);
  selectToolInfo_ = quillora::stroke::StrokeSelect::createToolInfo();
  archive_ = std::move(archive);
  channel_ = std::move(channel);
  if (archive_) archive_->setNotify(this);
  toolInfo_ = quillora::stroke::StrokeDrawNormal::createToolInfo(quillora::stroke::StrokeDrawNormal::kDefaultReleaseDelay);
  toolKind_ = kDrawingTool;
  lineInfo_ = LineInfo::fromBytes(quillora::stroke::SolidLineInfo::toBytes(0.5f, 0xFFFF0000u));
  // GetVersion holds the major version in the low byte and the minor in the next one: a low word
  // of 0x0106 gives 6 and 1.
  const DWORD version = GetVersion();
  platform_windows::registerForTouch(entryPoints_, view, LOBYTE(LOWORD(version)), HIBYTE(LOWORD(version)));
}

void DrawingViewRoad::releaseLiveStroke(BOOL wait) {
  // The tail goes with the stroke's end, not at its report: a stroke dropped or replaced
  // first (a tool change, a layout) is no longer the live one when its report comes.
  hideTail();
  if (penWorker_) penWorker_->ReleaseStroke(wait);
}

void DrawingViewRoad::onDestroy() {
  // The live stroke and the router's are released now rather than after their delay, and
  // their reports delivered while the view can still commit them.
  releaseLiveStroke(TRUE);
  if (eraserWorker_) eraserWorker_->ReleaseStroke(TRUE);
  if (selectWorker_) selectWorker_->ReleaseStroke(TRUE);
  // Delivers the reports queued for this view now. It has to come before the workers are detached
  // and the archive's notify is cleared, or the last ink would have nowhere to go.
  if (quillora::Handler::HandlerDispatcher* dispatcher = quillora::Handler::HandlerDispatcher::current()) {
    dispatcher->dispatch(this);
  }
  // A release that could not be posted: free reports it on this thread, at once.
  if (Ptr<Stroke> live = toolStroke_) live->free();
  disposer_.releaseStrokes(eraserWorker_.get(), selectWorker_.get());
  if (view_ && entryPoints_.unregisterTouchWindow) entryPoints_.unregisterTouchWindow(view_);
  struct Named {
    Ptr<StrokeWorker>* worker;
    const char* text;
  };
  // Workers are counted and may outlive these pointers through another holder, so each is detached
  // before it is dropped and cannot report to a view that is gone.
  for (const Named& named : {Named{&penWorker_, "Free m_StrokeWorker"}, Named{&eraserWorker_, "Free m_EraserWorker"},
                             Named{&selectWorker_, "Free m_SelectWorker"}}) {
    if (!*named.worker) continue;
    quillora::logInfo(QX_HERE, "QX", "%s", named.text);
    (*named.worker)->detachNotify();
    *named.worker = nullptr;
  }
  toolStroke_ = nullptr;
  if (archive_) archive_->setNotify(nullptr);  // unlocks the channel: queued records still reach the store
  listenerBar_ = nullptr;
  dib_.release();
  backgroundSpans_.forget();
  // From here on layoutPage, onSize and paintWindow return at once, and requestRecompose just sets
  // its flag.
  view_ = nullptr;
}

void DrawingViewRoad::onSize() {
  if (!view_) return;
  const DisplayOfView display = readDisplayOfView(view_);
  // A display that was not found leaves the archive's former key in place; the palm size below is
  // taken either way.
  if (display.found && archive_) archive_->setPalmSizeKey(display.key.c_str());
  palmSizeDefault_ = display.palmSize;
  disposer_.setPalmSize(palmSizeDefault_);
}

// ---- Layout and drawing ----

void DrawingViewRoad::dropLiveStroke() {
  // The local pointer holds its own count, so the stroke lives until the commit and free below
  // even though toolStroke_ is cleared first.
  if (Ptr<Stroke> live = toolStroke_) {
    releaseLiveStroke(TRUE);
    // Once cleared, paint no longer draws this stroke on top of the page layer that receives its
    // ink; translucent ink drawn twice would look darker.
    toolStroke_ = nullptr;
    // Its report may still be queued, and a freed stroke is never committed: stored now,
    // on the page it was drawn on, before a turn or an insert moves the archive on.
    live->commit(archive_.get());
    showCommittedInk(live.get());
    live->free();
  }
}

void DrawingViewRoad::releaseStrokes() {
  dropLiveStroke();
  disposer_.releaseStrokes(eraserWorker_.get(), selectWorker_.get(), archive_.get());
}

// The strokes go first because ending them still needs the workers, the archive and the layers.
// layoutPage builds everything again when a page returns.
void DrawingViewRoad::releasePage() {
  releaseStrokes();
  for (Ptr<StrokeWorker>* worker : {&penWorker_, &eraserWorker_, &selectWorker_}) {
    if (*worker) (*worker)->detachNotify();
    *worker = nullptr;
  }
  pageLeft_ = pageTop_ = 0;
  pageLayer_ = nullptr;
  eraseLayer_ = nullptr;
  composite_ = nullptr;
  toolInfo_ = nullptr;
  lineInfo_ = nullptr;
  // The former tool is not remembered: with toolInfo_ null as well, the next layout starts with
  // the default pen.
  toolKind_ = kNoTool;
  quillora::logInfo(QX_HERE, "QX", "release Memory...");
}

void DrawingViewRoad::layoutPage() {
  if (!archive_ || !view_) return;
  RECT client;
  GetClientRect(view_, &client);
  const int w = client.right - client.left, h = client.bottom - client.top;
  if (w <= 0 || h <= 0) return;
  Ptr<quillora::document::QuilloraPage> page = archive_->page();
  const float pageW = page ? page->width() : 0.0f, pageH = page ? page->height() : 0.0f;
  // Preset to the whole client area, so an owner that answers kWholeClient need not write to
  // place.
  Owner::PagePlace place = {0, 0, w, h, 0, 0, w, h};
  const Owner::Fit fit = owner_->placePage(w, h, pageW, pageH, &place);
  // Only kEmpty lets the page go. A page placed with no visible part just skips this layout and
  // keeps the existing layers.
  if (fit == Owner::Fit::kEmpty || place.width <= 0 || place.height <= 0) {
    if (fit == Owner::Fit::kEmpty) releasePage();
    return;
  }
  makeWorkers();
  const int cl = place.left, ct = place.top;
  // Page edges are given relative to the visible part's corner, which is the page layer's origin:
  // x0 = -50 with left = 0 stays -50, while x0 = left = 40 becomes 0. The workers below get the
  // client coordinates unshifted.
  quillora::document::makePageMatrix(place.y1 - ct, place.x1 - cl, viewMatrix_, pageW, pageH, place.x0 - cl,
                                     place.y0 - ct, 0.0f);
  releaseStrokes();
  for (StrokeWorker* worker : {penWorker_.get(), eraserWorker_.get(), selectWorker_.get()}) {
    worker->setViewMapping(place.x0, place.y0, place.x1, place.y1, pageW, pageH);
  }
  pageLeft_ = cl;
  pageTop_ = ct;
  pageLayer_ = clearedLayer(place.width, place.height);
  eraseLayer_ = clearedLayer(place.width, place.height);
  composite_ = clearedLayer(w, h);
  dib_.create(32, w, h);
  backgroundSpans_.forget();  // a new display of the same size holds nothing yet
  if (!lineInfo_) lineInfo_ = LineInfo::fromBytes(quillora::stroke::SolidLineInfo::toBytes(0.5f, 0xFFFF0000u));
  if (!toolInfo_) {
    toolInfo_ = quillora::stroke::StrokeDrawNormal::createToolInfo(quillora::stroke::StrokeDrawNormal::kDefaultReleaseDelay);
    toolKind_ = kDrawingTool;
  }
  redrawLayers();
  // The eraser tool was made from the erase layer just replaced, so it is made anew from the
  // current one.
  if (toolKind_ == kEraserTool) useEraser();
  requestRecompose();
  if (listenerBar_) listenerBar_->onDocumentChanged(1);
  prepareToolInfos();
  // releaseStrokes above ended the waiting crop stroke, so the crop tool needs another one, made
  // with the new matrix.
  if (toolKind_ == kCropTool && toolInfo_) {
    toolStroke_ = toolInfo_->createStroke(penWorker_.get(), lineInfo_, viewMatrix_);
    if (toolStroke_) toolStroke_->control(0, owner_->background());
  }
}

void DrawingViewRoad::requestRecompose() {
  fullRedraw_ = TRUE;
  // FALSE skips the background erase, which would only flicker, as paint covers its whole
  // rectangle.
  if (view_) InvalidateRect(view_, nullptr, FALSE);
}

// The caller gets the old bitmap itself, not a copy, so the road must draw into fresh layers from
// now on. Null when there is no page layer, and then nothing changes.
Ptr<wBitmap32> DrawingViewRoad::takePageLayer() {
  Ptr<wBitmap32> leaving = pageLayer_;
  if (leaving) {
    pageLayer_ = clearedLayer(leaving->width(), leaving->height());
    eraseLayer_ = clearedLayer(leaving->width(), leaving->height());
    eraserToolInfo_ = ToolInfo::createEraser(eraseLayer_);
    prepareToolInfos();
  }
  return leaving;
}

void DrawingViewRoad::restorePageLayer(Ptr<wBitmap32> layer) {
  // Lets a caller hand back a null result of takePageLayer without losing the current layer.
  if (!layer) return;
  pageLayer_ = std::move(layer);
}

void DrawingViewRoad::prepareToolInfos() {
  if (!pageLayer_) return;
  const int w = pageLayer_->width(), h = pageLayer_->height();
  if (toolInfo_ && penWorker_) toolInfo_->prepare(penWorker_.get(), w, h);
  if (eraserToolInfo_ && eraserWorker_) eraserToolInfo_->prepare(eraserWorker_.get(), w, h);
  if (selectToolInfo_ && selectWorker_) selectToolInfo_->prepare(selectWorker_.get(), w, h);
}

void DrawingViewRoad::redrawLayers() {
  if (!pageLayer_) return;
  redrawLayersIn(IRect(0, 0, pageLayer_->width(), pageLayer_->height()));
}

void DrawingViewRoad::redrawLayersIn(const IRect& box) {
  if (!pageLayer_ || !eraseLayer_ || !archive_ || box.isEmpty()) return;
  // Both layers are emptied in the box first; otherwise objects removed from the page would remain
  // and translucent ink would build up with each redraw.
  pageLayer_->FillRect(box.left, box.top, box.right - box.left, box.bottom - box.top, 0);
  eraseLayer_->FillRect(box.left, box.top, box.right - box.left, box.bottom - box.top, 0);
  IRect area = box;
  archive_->drawPage(area, pageLayer_.get(), viewMatrix_, Stroke::kInkLayer);
  // Set again so that the second draw covers the full box even if the first one changed area.
  area = box;
  archive_->drawPage(area, eraseLayer_.get(), viewMatrix_, Stroke::kBackLayer);
}

void DrawingViewRoad::useEraser() {
  if (pageLayer_) setToolInfo(ToolInfo::createEraser(eraseLayer_));
}

void DrawingViewRoad::drawIncrementally() {
  if (!archive_ || !pageLayer_) return;
  quillora::logInfo(QX_HERE, "CInstantEdit", "----------- draw start %d", lastDrawnIndex_);
  // The index is -1 before anything was drawn, which starts at object 0. If that run returns 5,
  // the next call passes 5 and draws only what arrived since.
  const int from = std::max(lastDrawnIndex_, 0);
  const int reached = archive_->drawPageFrom(pageLayer_.get(), from, Stroke::kInkLayer, viewMatrix_, nullptr);
  archive_->drawPageFrom(eraseLayer_.get(), from, Stroke::kBackLayer, viewMatrix_, &bitmapCache_);
  eraserToolInfo_ = ToolInfo::createEraser(eraseLayer_);
  prepareToolInfos();
  // An unchanged index means no new ink, so no repaint is asked for.
  if (reached != lastDrawnIndex_) {
    fullRedraw_ = TRUE;
    if (view_) InvalidateRect(view_, nullptr, FALSE);
    lastDrawnIndex_ = reached;
  }
  quillora::logInfo(QX_HERE, "CInstantEdit", "----------- draw end %d", lastDrawnIndex_);
  if (listenerBar_ && archive_->isPageComplete()) {
    owner_->pageComplete(listenerBar_);
    // After the owner: the version's document and page turned the history buttons off.
    listenerBar_->onDocumentChanged(2);
  }
}

void DrawingViewRoad::paint(HDC dc, const RECT& rect) {
  if (!composite_ || !dib_.bits()) return;
  const int w = composite_->width(), h = composite_->height();
  if (fullRedraw_) {
    // Cleared before composing, so that a request made meanwhile, such as the one for a running
    // animation below, survives until the next paint.
    fullRedraw_ = FALSE;
    int32_t offset = 0;
    bool again = false;
    if (!owner_->composeScreen(composite_.get(), pageLayer_.get(), &offset, &again)) {
      quillora::bitmap::wBitmap::copy(composite_.get(), pageLeft_, pageTop_, pageLayer_->width(), pageLayer_->height(),
                                      pageLayer_.get(), 0, 0);
    }
    IRect all(0, 0, pageLayer_->width(), pageLayer_->height());
    Stroke* live[] = {toolStroke_.get(), disposer_.eraserStroke(), disposer_.selectStroke()};
    for (Stroke* s : live) {
      if (!s) continue;
      IRect area = all;
      // The offset moves live strokes along with a turning page: pageLeft_ 40 and offset -15 draw
      // them at 25.
      s->draw(composite_.get(), Stroke::kInkLayer, archive_.get(), area, pageLeft_ + offset, pageTop_);
    }
    if (again) requestRecompose();
  }
  // Clips to the screen bitmap: with w = 800, a rectangle from -10 to 900 becomes 0 to 800. One
  // wholly outside ends here, though any composing above is already done.
  const int left = std::max<int>(rect.left, 0), top = std::max<int>(rect.top, 0);
  const int right = std::min<int>(rect.right, w), bottom = std::min<int>(rect.bottom, h);
  if (left >= right || top >= bottom) return;
  wBitmap32* background = owner_->background();
  // A background smaller than the screen in either direction is not used at all, and plain paper
  // is drawn instead.
  if (background && background->width() >= w && background->height() >= h) {
    platform_windows::drawToVkBitmapWithBackground(*composite_, left, top, right, bottom, dib_, left, top, background,
                                                   &backgroundSpans_);
  } else {
    // The DIB is about to hold paper here, so the spans recorded as untouched background no longer
    // apply.
    backgroundSpans_.forget();
    // The paper is opaque: over a colour of alpha 0 translucent ink would show as over black.
    const DWORD paper = owner_->paperColour() | 0xFF000000u;
    platform_windows::drawToVkBitmapOver(*composite_, left, top, right, bottom, dib_, left, top, paper);
  }
  BitBlt(dc, left, top, right - left, bottom - top, dib_.dc(), left, top, SRCCOPY);
}

// Draws at once, outside WM_PAINT. The update region is not validated, so an area already
// invalidated still gets its WM_PAINT later.
void DrawingViewRoad::paintWindow(const RECT& rect) {
  if (!view_) return;
  HDC dc = GetDC(view_);
  if (!dc) return;
  paint(dc, rect);
  ReleaseDC(view_, dc);
  if (probe_) probe_->painted(rect);
}

}  // namespace view
}  // namespace main
