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

using quillora::Bytes;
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
constexpr uint32_t kMouseContact = 0xFFFFFFFFu;

HCURSOR penCursor() {
  HCURSOR cursor = LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kPenCursor));
  return cursor ? cursor : LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
}

Ptr<wBitmap32> clearedLayer(int width, int height) {
  Ptr<wBitmap32> layer = wBitmap32::create(width, height);
  if (layer) layer->Clear();
  return layer;
}
}  // namespace

DrawingViewRoad::DrawingViewRoad(Owner* owner, BOOL palmUse, const platform_windows::TouchEntryPoints& entryPoints)
    : owner_(owner), entryPoints_(entryPoints), disposer_(palmUse), cursor_(penCursor()) {}

DrawingViewRoad::~DrawingViewRoad() {
  // A view destroyed without its window's WM_DESTROY still lets its workers go first.
  if (penWorker_ || eraserWorker_ || selectWorker_ || archive_) onDestroy();
}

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
  const DWORD version = GetVersion();
  platform_windows::registerForTouch(entryPoints_, view, LOBYTE(LOWORD(version)), HIBYTE(LOWORD(version)));
}

void DrawingViewRoad::releaseLiveStroke(BOOL wait) {
  if (penWorker_) penWorker_->ReleaseStroke(wait);
}

void DrawingViewRoad::onDestroy() {
  // The live stroke and the router's are released now rather than after their delay, and
  // their reports delivered while the view can still commit them.
  releaseLiveStroke(TRUE);
  if (eraserWorker_) eraserWorker_->ReleaseStroke(TRUE);
  if (selectWorker_) selectWorker_->ReleaseStroke(TRUE);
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
  view_ = nullptr;
}

void DrawingViewRoad::onSize() {
  if (!view_) return;
  const DisplayOfView display = readDisplayOfView(view_);
  if (display.found && archive_) archive_->setPalmSizeKey(display.key.c_str());
  palmSizeDefault_ = display.palmSize;
  disposer_.setPalmSize(palmSizeDefault_);
}

// ---- Layout and drawing ----

void DrawingViewRoad::dropLiveStroke() {
  if (Ptr<Stroke> live = toolStroke_) {
    releaseLiveStroke(TRUE);
    toolStroke_ = nullptr;
    live->free();
  }
}

void DrawingViewRoad::releaseStrokes() {
  dropLiveStroke();
  disposer_.releaseStrokes(eraserWorker_.get(), selectWorker_.get());
}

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
  Owner::PagePlace place = {0, 0, w, h, 0, 0, w, h};
  const Owner::Fit fit = owner_->placePage(w, h, pageW, pageH, &place);
  if (fit == Owner::Fit::kEmpty || place.width <= 0 || place.height <= 0) {
    if (fit == Owner::Fit::kEmpty) releasePage();
    return;
  }
  makeWorkers();
  const int cl = place.left, ct = place.top;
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
  if (!lineInfo_) lineInfo_ = LineInfo::fromBytes(quillora::stroke::SolidLineInfo::toBytes(0.5f, 0xFFFF0000u));
  if (!toolInfo_) {
    toolInfo_ = quillora::stroke::StrokeDrawNormal::createToolInfo(quillora::stroke::StrokeDrawNormal::kDefaultReleaseDelay);
    toolKind_ = kDrawingTool;
  }
  redrawLayers();
  if (toolKind_ == kEraserTool) useEraser();
  requestRecompose();
  if (listenerBar_) listenerBar_->onDocumentChanged(1);
  prepareToolInfos();
  if (toolKind_ == kCropTool && toolInfo_) {
    toolStroke_ = toolInfo_->createStroke(penWorker_.get(), lineInfo_, viewMatrix_);
    if (toolStroke_) toolStroke_->control(0, owner_->background());
  }
}

void DrawingViewRoad::requestRecompose() {
  fullRedraw_ = TRUE;
  if (view_) InvalidateRect(view_, nullptr, FALSE);
}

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
  pageLayer_->FillRect(box.left, box.top, box.right - box.left, box.bottom - box.top, 0);
  eraseLayer_->FillRect(box.left, box.top, box.right - box.left, box.bottom - box.top, 0);
  IRect area = box;
  archive_->drawPage(area, pageLayer_.get(), viewMatrix_, Stroke::kInkLayer);
  area = box;
  archive_->drawPage(area, eraseLayer_.get(), viewMatrix_, Stroke::kBackLayer);
}

void DrawingViewRoad::useEraser() {
  if (pageLayer_) setToolInfo(ToolInfo::createEraser(eraseLayer_));
}

void DrawingViewRoad::drawIncrementally() {
  if (!archive_ || !pageLayer_) return;
  quillora::logInfo(QX_HERE, "CInstantEdit", "----------- draw start %d", lastDrawnIndex_);
  const int from = std::max(lastDrawnIndex_, 0);
  const int reached = archive_->drawPageFrom(pageLayer_.get(), from, Stroke::kInkLayer, viewMatrix_, nullptr);
  archive_->drawPageFrom(eraseLayer_.get(), from, Stroke::kBackLayer, viewMatrix_, &bitmapCache_);
  eraserToolInfo_ = ToolInfo::createEraser(eraseLayer_);
  prepareToolInfos();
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
      s->draw(composite_.get(), Stroke::kInkLayer, archive_.get(), area, pageLeft_ + offset, pageTop_);
    }
    if (again) requestRecompose();
  }
  const int left = std::max<int>(rect.left, 0), top = std::max<int>(rect.top, 0);
  const int right = std::min<int>(rect.right, w), bottom = std::min<int>(rect.bottom, h);
  if (left >= right || top >= bottom) return;
  wBitmap32* background = owner_->background();
  if (background && background->width() >= w && background->height() >= h) {
    platform_windows::drawToVkBitmapWithBackground(*composite_, left, top, right, bottom, dib_, left, top, background);
  } else {
    // The paper is opaque: over a colour of alpha 0 translucent ink would show as over black.
    const DWORD paper = owner_->paperColour() | 0xFF000000u;
    platform_windows::drawToVkBitmapOver(*composite_, left, top, right, bottom, dib_, left, top, paper);
  }
  BitBlt(dc, left, top, right - left, bottom - top, dib_.dc(), left, top, SRCCOPY);
}

void DrawingViewRoad::paintWindow(const RECT& rect) {
  if (!view_) return;
  HDC dc = GetDC(view_);
  if (!dc) return;
  paint(dc, rect);
  ReleaseDC(view_, dc);
  if (probe_) probe_->painted(rect);
}

// ---- Stroke notifications ----

int DrawingViewRoad::Stroke_OnUpdate(Stroke* stroke, int level) {
  if (!composite_ || !stroke) return 0;
  if (probe_) probe_->updateStarted();
  IRect box = stroke->takeDirtyRect(level);
  if (level == Stroke::kOverallLevel) {
    redrawLayersIn(box);
    if (listenerBar_) listenerBar_->onDocumentChanged(1);
  }
  if (box.isEmpty()) return 0;
  quillora::bitmap::wBitmap::copy(composite_.get(), pageLeft_ + box.left, pageTop_ + box.top, box.right - box.left,
                                  box.bottom - box.top, pageLayer_.get(), box.left, box.top);
  Stroke* live[] = {toolStroke_.get(), disposer_.eraserStroke(), disposer_.selectStroke()};
  for (Stroke* s : live) {
    if (!s) continue;
    IRect area = box;
    s->draw(composite_.get(), Stroke::kInkLayer, archive_.get(), area, pageLeft_, pageTop_);
  }
  for (Stroke* s : live) {
    if (!s) continue;
    IRect area(0, 0, pageLayer_->width(), pageLayer_->height());
    s->drawOverlay(composite_.get(), area, pageLeft_, pageTop_);
    box.unite(area);
  }
  box.unite(redrawTail());
  const RECT rect = {pageLeft_ + box.left, pageTop_ + box.top, pageLeft_ + box.right, pageTop_ + box.bottom};
  paintWindow(rect);
  return 0;
}

void DrawingViewRoad::Stroke_OnStroke(Stroke* stroke, BOOL released) {
  if (!stroke) return;
  Ptr<Stroke> held(stroke);
  const bool wasLive = released && stroke == toolStroke_.get();
  if (released) {
    if (wasLive) toolStroke_ = nullptr;
    disposer_.onStrokeReleased(stroke, toolStroke_.get());
  }
  stroke->commit(archive_.get());
  if (wasLive) hideTail();
  const IRect box = stroke->takeDirtyRect(Stroke::kOverallLevel);
  if (!box.isEmpty() && pageLayer_) {
    IRect area = box;
    stroke->draw(pageLayer_.get(), Stroke::kInkLayer, archive_.get(), area, 0, 0);
    area = box;
    stroke->draw(eraseLayer_.get(), Stroke::kBackLayer, archive_.get(), area, 0, 0);
    // The committed ink is shown at once: the stroke's last update may not have come.
    if (composite_) {
      quillora::bitmap::wBitmap::copy(composite_.get(), pageLeft_ + box.left, pageTop_ + box.top, box.right - box.left,
                                      box.bottom - box.top, pageLayer_.get(), box.left, box.top);
      paintWindow(RECT{pageLeft_ + box.left, pageTop_ + box.top, pageLeft_ + box.right, pageTop_ + box.bottom});
    }
  }
  // Only the crop stroke the user dragged is asked for its picture. A crop stroke that a
  // newer one retired (a tool change, a layout) reports its release as well; renewing for
  // it would retire the live one, whose report would renew again, without end.
  const bool crop = toolKind_ == kCropTool && wasLive;
  Ptr<quillora::stroke::StrokePictureParam> cut = crop ? cropPicture(stroke) : nullptr;
  if (released) stroke->free();
  if (listenerBar_) listenerBar_->onDocumentChanged(1);
  if (cut) {
    // The view may be gone when this returns: nothing of the road is touched after it.
    owner_->cropped(cut);
    return;
  }
  if (crop) renewCropStroke();
}

void DrawingViewRoad::renewCropStroke() {
  if (toolKind_ != kCropTool || toolStroke_ || !penWorker_ || !toolInfo_) return;
  toolStroke_ = toolInfo_->createStroke(penWorker_.get(), lineInfo_, viewMatrix_);
  if (toolStroke_) toolStroke_->control(0, owner_->background());
}

Ptr<quillora::stroke::StrokePictureParam> DrawingViewRoad::cropPicture(Stroke* stroke) {
  wBitmap32* desktop = owner_->background();
  if (!desktop || !eraseLayer_ || !pageLayer_) return nullptr;
  // The erase layer lends its pixels: the screen as it shows, annotation included.
  const int w = std::min(eraseLayer_->width(), desktop->width()), h = std::min(eraseLayer_->height(), desktop->height());
  quillora::bitmap::wBitmap::copy(eraseLayer_.get(), 0, 0, w, h, desktop, 0, 0);
  wBitmap32::drawOver(pageLayer_.get(), eraseLayer_.get(), 0, 0, pageLayer_->width(), pageLayer_->height(), 0, 0);
  Ptr<quillora::stroke::StrokePictureParam> note = new quillora::stroke::StrokePictureParam();
  note->backgroundColour = static_cast<int32_t>(owner_->paperColour());
  note->picture = eraseLayer_;
  stroke->control(quillora::stroke::StrokeCrop::kFillResult, note.get());
  // The cut picture is a copy. Left holding the desktop, the erase layer would have the
  // palm eraser paint the desktop back as "background" wherever it rubs.
  redrawEraseLayer();
  if (!note->picture || note->picture == eraseLayer_) return nullptr;
  return note;
}

void DrawingViewRoad::redrawEraseLayer() {
  if (!eraseLayer_ || !archive_) return;
  eraseLayer_->FillRect(0, 0, eraseLayer_->width(), eraseLayer_->height(), 0);
  IRect area(0, 0, eraseLayer_->width(), eraseLayer_->height());
  archive_->drawPage(area, eraseLayer_.get(), viewMatrix_, Stroke::kBackLayer);
}

// ---- Tools ----

void DrawingViewRoad::setTool(const Bytes& toolId) {
  if (toolId.size() == 0) return;
  if (toolId.data()[0] != 0) {
    setToolInfo(ToolInfo::create(toolId));
  } else {
    useEraser();
  }
}

void DrawingViewRoad::setToolInfo(Ptr<ToolInfo> info) {
  if (toolStroke_ && info && toolStroke_->control(-1, info.get()) != 0) return;
  releaseLiveStroke(FALSE);
  if (!info) {
    toolKind_ = kNoTool;
  } else if (dynamic_cast<quillora::stroke::StrokeCrop::CropToolInfo*>(info.get())) {
    toolKind_ = kCropTool;
  } else if (dynamic_cast<quillora::stroke::StrokeEraser::EraserToolInfo*>(info.get())) {
    toolKind_ = kEraserTool;
  } else if (dynamic_cast<quillora::stroke::StrokeSelect::SelectToolInfo*>(info.get())) {
    toolKind_ = kSelectTool;
  } else {
    toolKind_ = kDrawingTool;
  }
  toolInfo_ = info;
  if (toolInfo_ && penWorker_ && pageLayer_) toolInfo_->prepare(penWorker_.get(), pageLayer_->width(), pageLayer_->height());
  if (toolKind_ == kCropTool && penWorker_) {
    toolStroke_ = toolInfo_->createStroke(penWorker_.get(), lineInfo_, viewMatrix_);
    if (toolStroke_) toolStroke_->control(0, owner_->background());
  }
}

int32_t DrawingViewRoad::selectionOperation(int32_t code) {
  using quillora::stroke::StrokeSelect;
  if (code < 200 || code > 210 || toolKind_ != kSelectTool || !toolInfo_) return 0;
  if (!toolStroke_) {
    if (!penWorker_) return 0;
    toolStroke_ = toolInfo_->createStroke(penWorker_.get(), lineInfo_, viewMatrix_);
    if (!toolStroke_) return 0;
  }
  Stroke* stroke = toolStroke_.get();
  switch (code) {
    case 200:
      return stroke->control(StrokeSelect::kSelectAll, archive_.get());
    case 201:
      return stroke->control(StrokeSelect::kDeselectAll, archive_.get());
    case 202:
      clipboard_ = new quillora::document::QuilloraPage(0, 0.0f, 0.0f);
      return stroke->control(StrokeSelect::kCut, clipboard_.get());
    case 203:
      clipboard_ = new quillora::document::QuilloraPage(0, 0.0f, 0.0f);
      return stroke->control(StrokeSelect::kCopy, clipboard_.get());
    case 204:
      return stroke->control(StrokeSelect::kPaste, clipboard_.get());
    case 205:
      return stroke->control(StrokeSelect::kDelete, nullptr);
    case 206:
      stroke->control(StrokeSelect::kPin, nullptr);
      stroke->control(StrokeSelect::kProtect, nullptr);
      return 1;
    case 207:
      stroke->control(StrokeSelect::kUnpin, nullptr);
      stroke->control(StrokeSelect::kProtect, nullptr);
      return 1;
    case 208:
      stroke->control(StrokeSelect::kUnpin, nullptr);
      stroke->control(StrokeSelect::kUnprotect, nullptr);
      return 1;
    case 209:
      return stroke->control(StrokeSelect::kBringToFront, nullptr);
    default:
      return stroke->control(StrokeSelect::kSendToBack, nullptr);
  }
}

int32_t DrawingViewRoad::selectionFlags() {
  using quillora::stroke::StrokeSelect;
  int32_t flags = 0;
  if (toolKind_ == kSelectTool && toolStroke_) {
    const int kBits[] = {StrokeSelect::kAnySelected, StrokeSelect::kPinnedIsSelected, StrokeSelect::kSomeProtected,
                         StrokeSelect::kSomeUnprotected, StrokeSelect::kSingleSelection};
    for (int bit = 0; bit < 5; ++bit) {
      if (toolStroke_->control(kBits[bit], nullptr) != 0) flags |= 1 << bit;
    }
  }
  if (clipboard_ && clipboard_->count() > 0) flags |= 0x100;
  return flags;
}

void DrawingViewRoad::setLineInfo(const Bytes& bytes) {
  Ptr<LineInfo> lineInfo = LineInfo::fromBytes(bytes);
  if (toolStroke_ && toolStroke_->control(-2, lineInfo.get()) == 0) releaseLiveStroke(FALSE);
  lineInfo_ = lineInfo;
}

// ---- Listener operations ----

void DrawingViewRoad::setListenerBar(quillora::view::controlbar::ControlBar* bar) {
  listenerBar_ = bar;
  if (bar && archive_) {
    if (Ptr<Bytes> tools = archive_->getToolRef()) bar->applyToolsInfo(*tools);
  }
}

void DrawingViewRoad::undo() {
  if (archive_ && archive_->canUndo()) archive_->moveInHistory(-1);
}

void DrawingViewRoad::redo() {
  if (archive_ && archive_->canRedo()) archive_->moveInHistory(+1);
}

void DrawingViewRoad::clearPage() {
  if (!archive_) return;
  Ptr<quillora::document::QuilloraPage> blank = archive_->getEditPage(true);
  Ptr<quillora::document::QuilloraDocument> document = archive_->getEditDocument(false);
  if (!blank || !document) return;
  archive_->commitPageEdit(blank, document);
  redrawLayers();
  if (toolKind_ == kEraserTool) useEraser();
  fullRedraw_ = TRUE;
  if (view_) InvalidateRect(view_, nullptr, FALSE);
  if (listenerBar_) listenerBar_->onDocumentChanged(1);
}

void DrawingViewRoad::setInputMode(int32_t mode, BOOL apply) {
  disposer_.setMode(static_cast<uint8_t>(mode & 0xFF));
  if (apply && channel_) channel_->SetTouchMode(mode & 0xFF);
}

void DrawingViewRoad::setScale(float palmSize) {
  disposer_.setPalmSize(palmSize);
  if (archive_) archive_->setPalmSize(palmSize);
}

int32_t DrawingViewRoad::query(int32_t what) const {
  switch (what) {
    case 1:
      return archive_ && archive_->canUndo() ? 1 : 0;
    case 2:
      return archive_ && archive_->canRedo() ? 1 : 0;
    case 3:
      return static_cast<int32_t>(std::sqrt(viewMatrix_.determinant()) * 1000.0f);
    default:
      return -1;
  }
}

// ---- Archive notifications ----

int DrawingViewRoad::onDocumentChanged(int change, const void* data) {
  switch (change) {
    case Notify::kHistory:
      if (listenerBar_) listenerBar_->onDocumentChanged(2);
      break;
    case Notify::kToolsInfo:
      if (listenerBar_) {
        layoutPage();
        if (Ptr<Bytes> tools = archive_->getToolRef()) listenerBar_->applyToolsInfo(*tools);
      }
      break;
    case Notify::kPalmSize: {
      const auto* palm = static_cast<const QuilloraArchive::PalmSizeChange*>(data);
      if (palm && palm->value) {
        disposer_.setPalmSize(*palm->value);
        if (listenerBar_) listenerBar_->setTouchSizes(*palm->value, palmSizeDefault_);
      }
      break;
    }
    case Notify::kPage:
      layoutPage();
      if (pageLayer_) {
        pageLayer_->Clear();
        eraseLayer_->Clear();
        eraserToolInfo_ = ToolInfo::createEraser(eraseLayer_);
        prepareToolInfos();
      }
      lastDrawnIndex_ = -1;
      [[fallthrough]];
    case Notify::kDocument:
      if (listenerBar_) listenerBar_->onDocumentChanged(0);
      if (archive_ && archive_->pendingCount() == 0 && archive_->pagePending() == 0) drawIncrementally();
      break;
    case Notify::kObject:
    case Notify::kResource:
      drawIncrementally();
      break;
    default:
      break;
  }
  return 1;
}

// ---- Input ----

bool DrawingViewRoad::handleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  *result = 0;
  switch (message) {
    case WM_SIZE:
      onSize();
      return false;
    case WM_PAINT: {
      if (!view_) return false;
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(view_, &ps);
      if (!dc) return true;
      RECT client;
      GetClientRect(view_, &client);
      paint(dc, client);
      EndPaint(view_, &ps);
      return true;
    }
    case WM_ERASEBKGND:
      // The DIB covers the whole client area.
      *result = TRUE;
      return true;
    case WM_TOUCH:
      *result = onTouch(wParam, lParam);
      return true;
    case WM_POINTERDOWN:
    case WM_POINTERUPDATE:
    case WM_POINTERUP:
      *result = onPointer(message, wParam, lParam);
      return true;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      onMouse(message, lParam);
      return false;
    case WM_SETCURSOR:
      SetCursor(cursor_);
      *result = TRUE;
      return true;
    default:
      return false;
  }
}

LRESULT DrawingViewRoad::onTouch(WPARAM wParam, LPARAM lParam) {
  return touchMessage_.onTouch(entryPoints_, view_, wParam, lParam, GetTickCount(), inputRoad_, *this);
}

LRESULT DrawingViewRoad::onPointer(UINT message, WPARAM wParam, LPARAM lParam) {
  return PointerMessage::onPointer(entryPoints_, view_, message, wParam, lParam, GetTickCount(), *this);
}

void DrawingViewRoad::onMouse(UINT message, LPARAM lParam) {
  MouseMessage::onMouse(view_, message, lParam, static_cast<uintptr_t>(GetMessageExtraInfo()), GetTickCount(), *this);
}

bool DrawingViewRoad::barDown(float x, float y) {
  hideCursor();
  quillora::view::controlbar::ControlBar* bar = owner_->inputBar();
  return bar && bar->onDown(x, y);
}

void DrawingViewRoad::barMove(float x, float y) {
  (void)x, (void)y;  // the bar follows a press through its own window's messages
}

bool DrawingViewRoad::barUp(float x, float y) {
  quillora::view::controlbar::ControlBar* bar = owner_->inputBar();
  return bar && bar->onUp(x, y);
}

void DrawingViewRoad::prepareLiveStroke() {
  if (toolStroke_ && toolStroke_->acceptsInput()) return;
  toolStroke_ = nullptr;
  if (!penWorker_) {
    quillora::logError(QX_HERE, "QX", "not yet StrokeWorker");
    return;
  }
  if (!toolInfo_) {
    quillora::logError(QX_HERE, "QX", "not yet toolStroke");
    return;
  }
  toolStroke_ = toolInfo_->createStroke(penWorker_.get(), lineInfo_, viewMatrix_);
  if (toolStroke_ && toolKind_ == kCropTool) toolStroke_->control(0, owner_->background());
}

bool DrawingViewRoad::toSide(Phase phase, uint32_t contact, float x, float y, uint32_t tick) {
  if (phase == Phase::kDown) {
    if (sideHeld_ || !owner_->sideDown(x, y, tick)) return false;
    sideHeld_ = true;
    sideContact_ = contact;
    return true;
  }
  if (!sideHeld_ || contact != sideContact_) return false;
  if (phase == Phase::kMove) {
    owner_->sideMove(x, y, tick);
  } else {
    sideHeld_ = false;
    owner_->sideUp(x, y, tick);
  }
  return true;
}

void DrawingViewRoad::forward(Target target, Phase phase, uint32_t id, bool touch, float x, float y, float size,
                              uint32_t tick) {
  // The mouse: its contact id 0 is kept apart from touch and pen ids.
  if (toSide(phase, target == Target::kMouse ? kMouseContact : id, x, y, tick)) return;
  if (target == Target::kPen || target == Target::kMouse) {
    if (!toolStroke_) return;
    if (phase == Phase::kDown) {
      toolStroke_->down(id, x, y, size, tick);
    } else if (phase == Phase::kMove) {
      toolStroke_->move(id, x, y, size, tick);
      showTail(id, x, y);
    } else {
      toolStroke_->up(id, x, y, size, tick);
    }
    return;
  }
  const uint32_t contact = InputRoad::contactId(id);
  if (phase == Phase::kDown) {
    if (target == Target::kTouch) prepareLiveStroke();
    disposer_.prepareStrokes(eraserToolInfo_.get(), eraserWorker_.get(), viewMatrix_, selectWorker_.get(),
                             selectToolInfo_.get());
    disposer_.down(toolStroke_, contact, touch ? TRUE : FALSE, x, y, size, tick);
  } else if (phase == Phase::kMove) {
    disposer_.move(contact, x, y, size, tick);
  } else {
    disposer_.up(contact, x, y, size, tick);
  }
}

void DrawingViewRoad::touchDown(uint32_t id, float x, float y, float size, uint32_t tick) {
  forward(Target::kTouch, Phase::kDown, id, true, x, y, size, tick);
}
void DrawingViewRoad::touchMove(uint32_t id, float x, float y, float size, uint32_t tick) {
  forward(Target::kTouch, Phase::kMove, id, true, x, y, size, tick);
}
void DrawingViewRoad::touchUp(uint32_t id, float x, float y, float size, uint32_t tick) {
  forward(Target::kTouch, Phase::kUp, id, true, x, y, size, tick);
}

void DrawingViewRoad::penDown(uint32_t id, float x, float y, float size, uint32_t tick) {
  forward(Target::kPen, Phase::kDown, id, false, x, y, size, tick);
}
void DrawingViewRoad::penMove(uint32_t id, float x, float y, float size, uint32_t tick) {
  forward(Target::kPen, Phase::kMove, id, false, x, y, size, tick);
}
void DrawingViewRoad::penUp(uint32_t id, float x, float y, float size, uint32_t tick) {
  forward(Target::kPen, Phase::kUp, id, false, x, y, size, tick);
}

void DrawingViewRoad::routerDown(uint32_t id, bool touch, float x, float y, float size, uint32_t tick) {
  forward(Target::kRouter, Phase::kDown, id, touch, x, y, size, tick);
}
void DrawingViewRoad::routerMove(uint32_t id, float x, float y, float size, uint32_t tick) {
  forward(Target::kRouter, Phase::kMove, id, false, x, y, size, tick);
}
void DrawingViewRoad::routerUp(uint32_t id, float x, float y, float size, uint32_t tick) {
  forward(Target::kRouter, Phase::kUp, id, false, x, y, size, tick);
}

void DrawingViewRoad::strokeDown(uint32_t id, float x, float y, float size, uint32_t tick) {
  forward(Target::kMouse, Phase::kDown, id, false, x, y, size, tick);
}
void DrawingViewRoad::strokeMove(uint32_t id, float x, float y, float size, uint32_t tick) {
  forward(Target::kMouse, Phase::kMove, id, false, x, y, size, tick);
}
void DrawingViewRoad::strokeUp(uint32_t id, float x, float y, float size, uint32_t tick) {
  forward(Target::kMouse, Phase::kUp, id, false, x, y, size, tick);
}

void DrawingViewRoad::hideCursor() {
  SetCursor(nullptr);
  cursor_ = nullptr;
}

void DrawingViewRoad::showCursor() {
  if (!cursor_) cursor_ = penCursor();
  SetCursor(cursor_);
}

}  // namespace view
}  // namespace main
