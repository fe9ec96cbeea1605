// The road's strokes, tools and archive: a stroke's updates and its commit, the tool
// changes, the bar's operations and the archive's notifications.
#include "main/view/DrawingViewRoad.h"

#include <algorithm>
#include <cmath>

#include "platform/stroke/tools/crop/StrokeCrop.h"
#include "platform/stroke/tools/eraser/StrokeEraser.h"
#include "platform/stroke/tools/select/StrokeSelect.h"

namespace main {
namespace view {

using quillora::Bytes;
using quillora::IRect;
using quillora::Ptr;
using quillora::bitmap::wBitmap32;
using quillora::document::QuilloraArchive;
using quillora::stroke::LineInfo;
using quillora::stroke::Stroke;
using quillora::stroke::ToolInfo;

// ---- Stroke notifications ----

int DrawingViewRoad::Stroke_OnUpdate(Stroke* stroke, int level) {
  if (!composite_ || !stroke) return 0;
  if (probe_) probe_->updateStarted();
  // The box is in page coordinates; pageLeft_ and pageTop_ are added wherever it meets the
  // composite or the window.
  IRect box = stroke->takeDirtyRect(level);
  // At the overall level the layers themselves are redrawn inside the box, and this must come
  // before the page layer is copied from below.
  if (level == Stroke::kOverallLevel) {
    redrawLayersIn(box);
    if (listenerBar_) listenerBar_->onDocumentChanged(1);
  }
  if (box.isEmpty()) return 0;
  // Copying the page layer over the box wipes the previous frame of the live strokes, which are
  // then drawn again on top.
  quillora::bitmap::wBitmap::copy(composite_.get(), pageLeft_ + box.left, pageTop_ + box.top, box.right - box.left,
                                  box.bottom - box.top, pageLayer_.get(), box.left, box.top);
  Stroke* live[] = {toolStroke_.get(), disposer_.eraserStroke(), disposer_.selectStroke()};
  for (Stroke* s : live) {
    if (!s) continue;
    // A fresh copy for each stroke, so nothing a draw does to area can reach box or the next
    // stroke.
    IRect area = box;
    s->draw(composite_.get(), Stroke::kInkLayer, archive_.get(), area, pageLeft_, pageTop_);
  }
  // Overlays get a second pass so that they lie above the ink of all the live strokes. Each area,
  // as it stands after the call, joins the box, so the window is also painted where an overlay
  // reaches outside the ink.
  for (Stroke* s : live) {
    if (!s) continue;
    IRect area(0, 0, pageLayer_->width(), pageLayer_->height());
    s->drawOverlay(composite_.get(), area, pageLeft_, pageTop_);
    box.unite(area);
  }
  box.unite(redrawTail());
  // With pageLeft_ at 10, a box from 5 to 25 becomes 15 to 35 in the window.
  const RECT rect = {pageLeft_ + box.left, pageTop_ + box.top, pageLeft_ + box.right, pageTop_ + box.bottom};
  paintWindow(rect);
  return 0;
}

void DrawingViewRoad::Stroke_OnStroke(Stroke* stroke, BOOL released) {
  if (!stroke) return;
  // Clearing toolStroke_ below may drop the last other reference; held keeps the stroke alive to
  // the end of this method.
  Ptr<Stroke> held(stroke);
  // Worked out before toolStroke_ is cleared, as the comparison would fail afterwards.
  const bool wasLive = released && stroke == toolStroke_.get();
  if (released) {
    if (wasLive) toolStroke_ = nullptr;
    // The router is told after the clearing: it gets null when the live stroke was released, and
    // the current live stroke when another one was.
    disposer_.onStrokeReleased(stroke, toolStroke_.get());
  }
  // The commit comes before showCommittedInk, which draws the stroke with the archive at hand.
  stroke->commit(archive_.get());
  if (wasLive) hideTail();
  showCommittedInk(stroke);
  // Only the crop stroke the user dragged is asked for its picture. A crop stroke that a
  // newer one retired (a tool change, a layout) reports its release as well; renewing for
  // it would retire the live one, whose report would renew again, without end.
  const bool crop = toolKind_ == kCropTool && wasLive;
  // The picture is taken before free, because cropPicture still asks the stroke to fill it in.
  Ptr<quillora::stroke::StrokePictureParam> cut = crop ? cropPicture(stroke) : nullptr;
  if (released) stroke->free();
  if (listenerBar_) listenerBar_->onDocumentChanged(1);
  if (released) owner_->strokeReleased();
  if (cut) {
    // The view may be gone when this returns: nothing of the road is touched after it.
    owner_->cropped(cut);
    return;
  }
  // Reached by a crop stroke that gave no picture: a new one takes its place so the tool stays
  // usable.
  if (crop) renewCropStroke();
}

void DrawingViewRoad::showCommittedInk(Stroke* stroke) {
  const IRect box = stroke->takeDirtyRect(Stroke::kOverallLevel);
  if (box.isEmpty() || !pageLayer_) return;
  IRect area = box;
  // The layers are in page coordinates, so the offset is zero here, unlike the draws into the
  // composite.
  stroke->draw(pageLayer_.get(), Stroke::kInkLayer, archive_.get(), area, 0, 0);
  area = box;
  stroke->draw(eraseLayer_.get(), Stroke::kBackLayer, archive_.get(), area, 0, 0);
  // Shown at once: the stroke's last update may not have come.
  if (composite_) {
    quillora::bitmap::wBitmap::copy(composite_.get(), pageLeft_ + box.left, pageTop_ + box.top, box.right - box.left,
                                    box.bottom - box.top, pageLayer_.get(), box.left, box.top);
    paintWindow(RECT{pageLeft_ + box.left, pageTop_ + box.top, pageLeft_ + box.right, pageTop_ + box.bottom});
  }
}

void DrawingViewRoad::renewCropStroke() {
  // An existing toolStroke_ ends this at once, so renewing never retires a live stroke.
  if (toolKind_ != kCropTool || toolStroke_ || !penWorker_ || !toolInfo_) return;
  toolStroke_ = toolInfo_->createStroke(penWorker_.get(), lineInfo_, viewMatrix_);
  if (toolStroke_) toolStroke_->control(0, owner_->background());
}

Ptr<quillora::stroke::StrokePictureParam> DrawingViewRoad::cropPicture(Stroke* stroke) {
  wBitmap32* desktop = owner_->background();
  if (!desktop || !eraseLayer_ || !pageLayer_) return nullptr;
  // The erase layer lends its pixels: the screen as it shows, annotation included.
  const int w = std::min(eraseLayer_->width(), desktop->width()), h = std::min(eraseLayer_->height(), desktop->height());
  // Only the part both bitmaps share is copied: a 1920 by 1080 layer and a 1600 by 1200 desktop
  // give 1600 by 1080.
  quillora::bitmap::wBitmap::copy(eraseLayer_.get(), 0, 0, w, h, desktop, 0, 0);
  wBitmap32::drawOver(pageLayer_.get(), eraseLayer_.get(), 0, 0, pageLayer_->width(), pageLayer_->height(), 0, 0);
  Ptr<quillora::stroke::StrokePictureParam> note = new quillora::stroke::StrokePictureParam();
  note->backgroundColour = static_cast<int32_t>(owner_->paperColour());
  // The erase layer goes in as the source, and the stroke is expected to put its cut in the same
  // field. Finding the layer still there afterwards means nothing was cut, and the caller gets
  // null.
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
  // Cleared to zero first, so that only what the archive draws for the back layer remains.
  eraseLayer_->FillRect(0, 0, eraseLayer_->width(), eraseLayer_->height(), 0);
  IRect area(0, 0, eraseLayer_->width(), eraseLayer_->height());
  archive_->drawPage(area, eraseLayer_.get(), viewMatrix_, Stroke::kBackLayer);
}

// ---- Tools ----

void DrawingViewRoad::setTool(const Bytes& toolId) {
  if (toolId.size() == 0) return;
  // A nonzero first byte describes a tool for ToolInfo::create; a zero first byte selects the
  // eraser. An empty id has been turned away above, so reading byte 0 is valid.
  if (toolId.data()[0] != 0) {
    setToolInfo(ToolInfo::create(toolId));
  } else {
    useEraser();
  }
}

void DrawingViewRoad::setToolInfo(Ptr<ToolInfo> info) {
  // The live stroke is offered the new tool first. A nonzero answer means it took the change
  // itself, and toolInfo_ and toolKind_ stay as they are.
  if (toolStroke_ && info && toolStroke_->control(-1, info.get()) != 0) return;
  // Released before toolKind_ changes, so whatever the release sets off still reads the old kind.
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
  // The crop tool needs its stroke at once, with the background handed over, not at the first
  // press. toolInfo_ cannot be null here, as this kind is set only after a successful cast.
  if (toolKind_ == kCropTool && penWorker_) {
    toolStroke_ = toolInfo_->createStroke(penWorker_.get(), lineInfo_, viewMatrix_);
    if (toolStroke_) toolStroke_->control(0, owner_->background());
  }
}

int32_t DrawingViewRoad::selectionOperation(int32_t code) {
  using quillora::stroke::StrokeSelect;
  if (code < 200 || code > 210 || toolKind_ != kSelectTool || !toolInfo_) return 0;
  // An operation may come before any press, so the stroke is created on demand.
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
      // Each cut or copy starts with an empty page, so its content replaces the earlier clipboard
      // and is never added to it.
      clipboard_ = new quillora::document::QuilloraPage(0, 0.0f, 0.0f);
      return stroke->control(StrokeSelect::kCut, clipboard_.get());
    case 203:
      clipboard_ = new quillora::document::QuilloraPage(0, 0.0f, 0.0f);
      return stroke->control(StrokeSelect::kCopy, clipboard_.get());
    case 204:
      return stroke->control(StrokeSelect::kPaste, clipboard_.get());
    case 205:
      return stroke->control(StrokeSelect::kDelete, nullptr);
    // Codes 206 to 208 set two properties together: pinned and protected, unpinned but protected,
    // or neither. They return 1 whatever the stroke answers.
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
    // The range check above leaves only 210 for this branch.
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
    // The order of kBits fixes the bit numbers. A single selected object that is neither pinned
    // nor counted by the protection queries gives bits 0 and 4, or 0x11; a filled clipboard makes
    // it 0x111.
    for (int bit = 0; bit < 5; ++bit) {
      if (toolStroke_->control(kBits[bit], nullptr) != 0) flags |= 1 << bit;
    }
  }
  if (clipboard_ && clipboard_->count() > 0) flags |= 0x100;
  return flags;
}

void DrawingViewRoad::setLineInfo(const Bytes& bytes) {
  Ptr<LineInfo> lineInfo = LineInfo::fromBytes(bytes);
  // Zero means the live stroke did not take the new line settings, so it is released. Either way
  // lineInfo_ is replaced, and strokes created later use the new one.
  if (toolStroke_ && toolStroke_->control(-2, lineInfo.get()) == 0) releaseLiveStroke(FALSE);
  lineInfo_ = lineInfo;
}

// ---- Listener operations ----

void DrawingViewRoad::setListenerBar(quillora::view::controlbar::ControlBar* bar) {
  listenerBar_ = bar;
  if (bar && archive_) {
    // A bar attached after the archive gets the stored tools now, without waiting for a kToolsInfo
    // notification.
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
  // The blank page is committed to the archive before the layers are redrawn, since drawing them
  // from the archive any earlier would show the old page.
  archive_->commitPageEdit(blank, document);
  redrawLayers();
  if (toolKind_ == kEraserTool) useEraser();
  fullRedraw_ = TRUE;
  if (view_) InvalidateRect(view_, nullptr, FALSE);
  if (listenerBar_) listenerBar_->onDocumentChanged(1);
}

void DrawingViewRoad::setInputMode(int32_t mode, BOOL apply) {
  // Only the low byte counts: 0x102 sets mode 2. With apply false the channel is left alone and
  // only the router changes.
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
      // The root of the determinant is the scale, whatever the rotation. A uniform scale of 1.5
      // has determinant 2.25 and returns 1500.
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
        // The page is laid out before the bar receives the tools.
        layoutPage();
        if (Ptr<Bytes> tools = archive_->getToolRef()) listenerBar_->applyToolsInfo(*tools);
      }
      break;
    case Notify::kPalmSize: {
      // data has this type only for kPalmSize, and its value pointer may be null, in which case
      // nothing changes.
      const auto* palm = static_cast<const QuilloraArchive::PalmSizeChange*>(data);
      if (palm && palm->value) {
        disposer_.setPalmSize(*palm->value);
        if (listenerBar_) listenerBar_->setTouchSizes(*palm->value, palmSizeDefault_);
      }
      break;
    }
    case Notify::kPage:
      // Layout comes first, so the clearing and the new eraser below work on the layers it leaves
      // in place.
      layoutPage();
      if (pageLayer_) {
        pageLayer_->Clear();
        eraseLayer_->Clear();
        eraserToolInfo_ = ToolInfo::createEraser(eraseLayer_);
        prepareToolInfos();
      }
      // The layers are now empty, so the record of what was last drawn is reset before the fall
      // through to the drawing below.
      lastDrawnIndex_ = -1;
      [[fallthrough]];
    case Notify::kDocument:
      if (listenerBar_) listenerBar_->onDocumentChanged(0);
      // Drawing waits until neither objects nor a page are pending; kObject and kResource draw
      // without this check.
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

}  // namespace view
}  // namespace main
