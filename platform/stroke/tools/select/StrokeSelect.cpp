/*
 * Lets contacts pick objects on a page by tap or lasso, then move, zoom and edit the selection.
 * The worker thread runs process, which keeps a record per contact, drives the gesture mode and
 * queues finished gestures as actions. On the UI thread ProcessStroke classifies contacts and
 * consumes those actions; commit calls it, runs the queued commands and hands an edited page to
 * the archive. Records, actions and lasso dots are shared under renderMutex, while the modes are
 * atomics. A move or zoom lives as a transform in the drawable until the page takes it over.
 */
#include "platform/stroke/tools/select/StrokeSelect.h"

#include <cmath>
#include <utility>

#include "os/TickCount.h"
#include "platform/Log.h"
#include "platform/archive/QuilloraArchive.h"
#include "platform/document/QuilloraDocument.h"
#include "platform/stroke/tools/select/SelectPaint.h"
#include "platform/stroke/tools/select/StrokeSelectDrawable.h"
#include "platform/stroke/engine/StrokeWorker.h"

namespace quillora {
namespace stroke {

using document::QuilloraArchive;
using document::QuilloraObject;
using document::QuilloraObjects;
using document::QuilloraPage;
using document::QuilloraPoint;

namespace {

constexpr char kCategory[] = "StrokeSelect";
// The id of the action that ends a move or zoom.
constexpr uint8_t kMoveActionId = 255;
// The commands in the order commit runs them.
constexpr uint32_t kOpOrder[] = {StrokeSelect::kOpDelete, StrokeSelect::kOpProtect, StrokeSelect::kOpUnprotect,
                                 StrokeSelect::kOpPin,    StrokeSelect::kOpUnpin,   StrokeSelect::kOpToFront,
                                 StrokeSelect::kOpToBack, StrokeSelect::kOpCopy,    StrokeSelect::kOpCut,
                                 StrokeSelect::kOpPaste};

Ptr<ToolInfo> makeSelectTool(const ToolInfo::Params&) { return StrokeSelect::createToolInfo(); }

float distance(float x0, float y0, float x1, float y1) { return std::hypot(x1 - x0, y1 - y0); }

}  // namespace

// ---- The tool. ----

void StrokeSelect::SelectToolInfo::prepare(StrokeWorker* worker, int width, int height) {
  ToolInfo::prepare(worker, width, height);
  // The returned bitmap is ignored: the call only asks the worker's bitmap cache for it, and the
  // constructor makes the same request for its own size.
  StrokeSelect::getCalcBitmap(worker, width, height);
}

Ptr<Stroke> StrokeSelect::SelectToolInfo::createStroke(StrokeWorker* worker, Ptr<LineInfo>,
                                                       const Matrix23& pageToView) {
  return Stroke::make<StrokeSelect>(worker, width(), height(), pageToView);
}

Ptr<ToolInfo> StrokeSelect::createToolInfo() { return new SelectToolInfo(); }

Bytes StrokeSelect::toolBytes() {
  const uint8_t id = 1;
  return Bytes(&id, 1);
}

void StrokeSelect::installToolInfo() { ToolInfo::install(ToolInfo::kSelect, &makeSelectTool); }

Ptr<wCalcBitmap8> StrokeSelect::getCalcBitmap(StrokeBitmapCache* cache, int width, int height) {
  return ToolInfo::getCalcBitmap(cache, width, height, nullptr);
}

// ---- Life. ----

StrokeSelect::StrokeSelect(StrokeWorker* worker, int32_t width, int32_t height, const Matrix23& pageToView)
    : Stroke(worker, width, height, -1) {
  logInfo(QX_HERE, kCategory, "create StrokeSelect");
  drawable_.reset(new Drawable(pageToView, getCalcBitmap(worker, width, height), this));
  // The callback captures a bare this and onFrame reads drawable_, so the pacer has to be reset
  // before the drawable and before the stroke itself goes. The destructor keeps that order.
  pacer_.reset(new FramePacer(SelectPaint::kDashPeriodMs, [this] { onFrame(); }));
}

StrokeSelect::~StrokeSelect() {
  logInfo(QX_HERE, kCategory, "destory StrokeSelect");
  pacer_.reset();
  drawable_.reset();
  {
    os::MutexLock lock(renderMutex());
    contactPoints_.clear();
    actions_.clear();
    dots_.clear();
  }
  clipboard_ = nullptr;
}

void StrokeSelect::free() {
  if (pageChanged_) {
    pageChanged_ = 0;
    drawable_->setLayerDirty();
  }
  // No frame after this: the stroke is no longer shown.
  pacer_.reset();
  reportLastUpdateAndRelease();
  // Asked again here because the release just above may already have left the stroke freed;
  // Stroke::free must not run a second time.
  if (!isFreed()) Stroke::free();
  logInfo(QX_HERE, kCategory, "free StrokeSelect");
}

// The worker's id serves as the owner in every selection call on the page, so this tool selects,
// moves and deselects only under its own id. It is 0 when there is no worker.
int StrokeSelect::owner() const { return worker() ? worker()->id() : 0; }

std::vector<StrokeSelect::IdSelPoint> StrokeSelect::dotsShown() {
  // Returns a copy made under the lock, so the caller can walk the dots while the worker thread
  // goes on changing dots_.
  os::MutexLock lock(renderMutex());
  return dots_;
}

uint32_t StrokeSelect::now() const { return worker() ? worker()->clock().now() : os::tickCount(); }

// ---- Gestures, worker thread. ----

int StrokeSelect::process() {
  // Returns 0 when no point is waiting, and 1 when the stroke is released or no longer bound. The
  // lock is taken anew for each point, which lets the UI thread in between two points.
  if (isReleased()) return 1;
  while (isBound()) {
    os::MutexLock lock(renderMutex());
    InputPt in;
    if (!popPoint(in)) return 0;
    const PointF at = mapping().map(in.x, in.y);
    const QuilloraPoint p{in.isLast() ? 1 : 0, at.x, at.y};
    // The map creates an empty slot for an id it has not seen, so a null record marks the first
    // point of a contact. That point is stored unconditionally and later serves as points[0], the
    // place where the contact went down.
    std::unique_ptr<Record>& slot = contactPoints_[in.id];
    if (!slot) {
      slot.reset(new Record());
      slot->points.Add(p);
      slot->downPos = PointF{p.x, p.y};
      slot->id = in.id;
      // Role 0 means not yet classified, -1 means tap or lasso, 1 means the contact drags the
      // selection. A contact that lands in select mode gets -1 at once, so ProcessStroke passes
      // over it and it cannot start a drag.
      slot->role = static_cast<int8_t>(gestureMode() == kSelectMode ? -1 : 0);
    }
    Record* record = slot.get();
    switch (gestureMode()) {
      case kIdle:
        idlePoint(record, p);
        break;
      case kSelectMode:
        selectPoint(record, p);
        break;
      default:
        zoomPoint(record, p);
        break;
    }
  }
  return 1;
}

void StrokeSelect::growAndReport(int level, const IRect& box) {
  // Callers hold renderMutex, since the box they pass comes from dots or transforms changed under
  // it. An empty box means nothing visible changed and causes no update.
  if (box.isEmpty()) return;
  growContactBox(level, box);
  if (worker()) worker()->reportUpdate(this, level);
}

void StrokeSelect::appendWhenMoved(Record* record, const QuilloraPoint& p) {
  // Thins the path by comparing with the last stored point, not the last received one, so slow
  // drift still adds up. With (10, 10) stored, (10.8, 10) is dropped and (11.2, 10) is kept.
  const int n = record->points.GetSize();
  if (n > 0) {
    const QuilloraPoint& last = record->points[n - 1];
    if (!(std::fabs(p.x - last.x) > 1.0f || std::fabs(p.y - last.y) > 1.0f)) return;
  }
  record->points.Add(p);
}

void StrokeSelect::dropRecord(uint8_t id) { contactPoints_.erase(id); }

void StrokeSelect::addAction(int32_t kind, uint8_t id, const CArray<QuilloraPoint>& points) {
  // Called with renderMutex held, because ProcessStroke takes actions from the front of the same
  // queue on the UI thread.
  std::unique_ptr<QuilloraAction> action(new QuilloraAction());
  action->kind = kind;
  action->id = id;
  action->points = points;
  actions_.push_back(std::move(action));
}

void StrokeSelect::idlePoint(Record* record, const QuilloraPoint& p) {
  // A contact lifted before it left idle mode is a tap. It passes through select mode only so that
  // selectPoint can do the lifting; if it was the last contact, selectPoint puts the mode back to
  // idle in the same call.
  if (p.flag != 0) {
    logInfo(QX_HERE, kCategory, "to SELECT-mode by end");
    gestureMode_.store(kSelectMode, std::memory_order_release);
    // The lifted contact is still in the map here, so a size above 1 means another one is being
    // held down. ProcessStroke then adds to the selection instead of replacing it.
    multiTouch_.store(contactPoints_.size() > 1 ? 1 : 0, std::memory_order_release);
    record->role = -1;
    selectPoint(record, p);
    return;
  }
  growAndReport(record->id, drawable_->addLassoDots(*record, p));
  if (!record->movedAway) return;
  appendWhenMoved(record, p);
  // One moving contact draws a lasso or drags. With more contacts down the mode stays idle until
  // zoomCheck finds two that have moved away.
  if (contactPoints_.size() == 1) {
    logInfo(QX_HERE, kCategory, "to SELECT-mode by move 1");
    gestureMode_.store(kSelectMode, std::memory_order_release);
    multiTouch_.store(0, std::memory_order_release);
    growAndReport(record->id, drawable_->eraseLassoDots(record->id));
    // Classified again by the next ProcessStroke: a contact that went down on an object
    // it has just selected then moves it.
    record->role = 0;
    selectPoint(record, p);
    return;
  }
  zoomCheck(record, p);
}

void StrokeSelect::selectPoint(Record* record, const QuilloraPoint& p) {
  // Only a contact that is not dragging leaves dots. Once ProcessStroke has made it a drag, the
  // dots it drew before that are erased on its next point.
  if (record->role <= 0) {
    growAndReport(record->id, drawable_->addLassoDots(*record, p));
  } else if (record->points.GetSize() > 1) {
    growAndReport(record->id, drawable_->eraseLassoDots(record->id));
  }
  appendWhenMoved(record, p);
  if (p.flag != 0) {
    const uint8_t id = record->id;
    // The record is moved out before its entry is erased, so its points stay alive for the action
    // and the size tested below counts only the contacts still down.
    std::unique_ptr<Record> owned = std::move(contactPoints_[id]);
    dropRecord(id);
    // With two or more contacts still down the lifted one makes no action.
    if (contactPoints_.size() < 2) {
      // The number of points tells ProcessStroke what happened: the whole path makes a lasso,
      // while a contact that never moved away passes only its first point, which makes a tap.
      if (owned->role <= 0 && owned->movedAway) {
        addAction(QuilloraAction::kTapOrLasso, id, owned->points);
      } else if (owned->role <= 0) {
        CArray<QuilloraPoint> first;
        first.Add(owned->points[0]);
        addAction(QuilloraAction::kTapOrLasso, id, first);
      } else {
        addAction(QuilloraAction::kMoveEnded, kMoveActionId, CArray<QuilloraPoint>());
      }
    }
    growAndReport(id, drawable_->eraseLassoDots(id));
    if (contactPoints_.empty()) {
      logInfo(QX_HERE, kCategory, "to IDLE-mode 0 ");
      gestureMode_.store(kIdle, std::memory_order_release);
    }
    return;
  }
  if (zoomCheck(record, p)) return;
  if (record->role == 1) {
    // The frame's old box is taken before the transform changes and joined with the box the change
    // returns, so the frame is repainted where it was as well as where it goes. The offset counts
    // from downPos, which rebase may have shifted.
    IRect box = drawable_->selectionFrameBox();
    box.unite(drawable_->setGestureTransform(p.x - record->downPos.x, p.y - record->downPos.y, 0.0f, 0.0f, 1.0f));
    growAndReport(0, box);
  }
}

bool StrokeSelect::zoomCheck(Record* record, const QuilloraPoint& p) {
  // With a pinned object selected two moving contacts never zoom.
  const bool pinned = selectionState() == kPinnedSelected;
  bool haveFirst = false;
  for (const auto& entry : contactPoints_) {
    const Record& other = *entry.second;
    if (!other.movedAway) continue;
    const QuilloraPoint& first = other.points[0];
    // When pinned is true this branch is taken for each moved contact, so the code below that
    // enters zoom mode is not reached.
    if (!haveFirst || pinned) {
      zoomFirstId_ = other.id;
      // Both positions start at the contact's first stored point. The zoomPoint call below
      // replaces the one that belongs to p; the other catches up with its own next point.
      zoomFirstPos_ = PointF{first.x, first.y};
      haveFirst = true;
      continue;
    }
    zoomSecondId_ = other.id;
    zoomSecondPos_ = PointF{first.x, first.y};
    logInfo(QX_HERE, kCategory, "to ZOOM-mode by move 2");
    gestureMode_.store(kZoomMode, std::memory_order_release);
    // The loop itself removes nothing from dots_: it ends because eraseLassoDots takes out the
    // entries of the id it is given. Changing that function to keep entries would hang the worker
    // thread here with the mutex held.
    while (!dots_.empty()) {
      const uint8_t id = dots_.front().id;
      growAndReport(id, drawable_->eraseLassoDots(id));
    }
    zoomPoint(record, p);
    return true;
  }
  return false;
}

void StrokeSelect::zoomPoint(Record* record, const QuilloraPoint& p) {
  if (p.flag != 0) {
    // Zoom mode lasts until the last contact lifts. If one of the two zooming contacts goes
    // earlier, the lookups below fail for the other one and the transform shown stays as it was.
    dropRecord(record->id);
    if (contactPoints_.empty()) {
      addAction(QuilloraAction::kMoveEnded, kMoveActionId, CArray<QuilloraPoint>());
      growContactBox(0, wholeArea());
      if (worker()) worker()->reportUpdate(this, 0);
      logInfo(QX_HERE, kCategory, "to IDLE-mode 1");
      gestureMode_.store(kIdle, std::memory_order_release);
    }
    return;
  }
  if (record->id == zoomFirstId_) zoomFirstPos_ = PointF{p.x, p.y};
  if (record->id == zoomSecondId_) zoomSecondPos_ = PointF{p.x, p.y};
  const auto first = contactPoints_.find(zoomFirstId_);
  const auto second = contactPoints_.find(zoomSecondId_);
  if (first == contactPoints_.end() || second == contactPoints_.end()) return;
  const QuilloraPoint& f1 = first->second->points[0];
  const QuilloraPoint& f2 = second->second->points[0];
  const float d0 = distance(f1.x, f1.y, f2.x, f2.y);
  // Two contacts that started at the same point give no base distance, and the scale below would
  // divide by zero.
  if (d0 == 0.0f) return;
  const PointF& c1 = zoomFirstPos_;
  const PointF& c2 = zoomSecondPos_;
  // The pivot is the middle of the two starting points, the offset is how far that middle has
  // moved, and the scale is the ratio of the distances. Starting at (0, 0) and (100, 0) with the
  // second contact now at (200, 0), the pivot is (50, 0), the offset (50, 0) and the scale 2.
  const float pivotX = (f1.x + f2.x) / 2, pivotY = (f1.y + f2.y) / 2;
  const float dx = (c1.x + c2.x) / 2 - pivotX, dy = (c1.y + c2.y) / 2 - pivotY;
  IRect box = drawable_->selectionFrameBox();
  box.unite(drawable_->setGestureTransform(dx, dy, pivotX, pivotY, distance(c1.x, c1.y, c2.x, c2.y) / d0));
  if (box.isEmpty()) return;
  growContactBox(0, box);
  if (worker()) worker()->postUpdate(this, 0, -1);
}

void StrokeSelect::cancel(uint32_t id, uint32_t tick) {
  // Read before the base class cancels the contact, because isDown may answer differently
  // afterwards.
  const bool wasDown = acceptsInput() && isDown(id);
  Stroke::cancel(id, tick);
  if (!wasDown) return;
  const uint8_t contact = static_cast<uint8_t>(id);
  os::MutexLock lock(renderMutex());
  const auto at = contactPoints_.find(contact);
  if (at == contactPoints_.end()) return;
  // Its dots go from the coverage too, or they would show again with the next lasso.
  growAndReport(contact, drawable_->eraseLassoDots(contact));
  contactPoints_.erase(at);
}

// ---- Selection logic, UI thread. ----

int StrokeSelect::ProcessStroke(QuilloraArchive* archive) {
  // Runs from both onDraw and commit. It first classifies contacts that are still down, then works
  // through the finished gestures in order, and reports the joined box once at the end. It returns
  // 1 when a single tap ended a pending move, which makes onDraw skip drawing the selection in
  // that pass.
  if (!archive) return 0;
  Pass pass;
  // A snapshot from the start of the pass. When clear resets the drawable's transform, the hit
  // tests and rebase calls below still use this one.
  pass.m = drawable_->pendingTransform();
  int result = 0;
  const int ownerId = owner();
  {
    // Held through the whole pass, the page calls and the nested commit included.
    os::MutexLock lock(renderMutex());
    for (const auto& entry : contactPoints_) {
      Record* record = entry.second.get();
      if (record->role != 0) continue;
      if (selectionState() == kPinnedSelected) {
        record->role = -1;
      } else {
        Ptr<QuilloraPage> page = archive->getEditPage(false);
        const QuilloraPoint& first = record->points[0];
        // The hit test gets the pending transform, so a contact is compared with the selection as
        // it is shown, not as the page still stores it.
        if (page && page->hitSelection(ownerId, first.x, first.y, kHitRadius, pass.m, drawable_->pageToView())) {
          record->role = 1;
        } else {
          // Must be set before clear: clear can run a nested ProcessStroke, and that would find
          // role 0 and classify the same contact again.
          record->role = -1;
          clear(archive, pass);
          tapToggle(archive, first, pass, record->id);
        }
      }
      // A lone contact that is already moving starts its lasso with nothing selected. In idle mode
      // the object just picked stays selected, so that the second classification, after the
      // contact moves, can hit it and turn it into a drag.
      if (record->role == -1 && multiTouch() == 0 && gestureMode() != kIdle) clear(archive, pass);
    }
  }

  for (;;) {
    std::unique_ptr<QuilloraAction> action;
    bool noContact;
    int32_t multi;
    {
      // The lock covers only taking the action and the contact state that goes with it; the action
      // is carried out after it is released.
      os::MutexLock lock(renderMutex());
      if (actions_.empty()) break;
      action = std::move(actions_.front());
      actions_.pop_front();
      noContact = contactPoints_.empty();
      multi = multiTouch();
    }
    // Ends a tap gesture made while another contact was held. If A and B are down and A lifts, A's
    // tap toggles an object because B is still there; when B lifts, no contact is left and its
    // action is dropped, so the holding contact does not clear what was gathered.
    if (noContact && multi == 1) {
      logInfo(QX_HERE, kCategory, "skip last touch");
      pass.box.unite(drawable_->eraseLassoDots(action->id));
      continue;
    }
    if (action->kind == QuilloraAction::kTapOrLasso && action->points.GetSize() < 2) {
      bool toggle = action->points.GetSize() > 0;
      if (selectionState() == kPinnedSelected && pinnedByContact_ == action->id) {
        // This tap's own down selected the pinned object: the tap is done.
        pinnedByContact_ = -1;
        toggle = false;
      } else if (multi == 0 && noContact) {
        if (!pass.m.isIdentity()) result = 1;
        const int32_t before = selectionState();
        clear(archive, pass);
        if (before == kPinnedSelected) toggle = false;
      }
      if (toggle) tapToggle(archive, action->points[0], pass, -1);
    } else if (action->kind == QuilloraAction::kTapOrLasso) {
      Ptr<QuilloraPage> page = archive->getEditPage(false);
      if (selectionState() != kPinnedSelected && page && page->selectInPolygon(action->points, ownerId)) {
        selectionState_.store(kSelected, std::memory_order_release);
        lockBits_ = page->getSelectionLockState(ownerId);
        onlySelection_ = page->isOnlySelection(ownerId) ? 1 : 0;
        pass.box.unite(wholeArea());
        pass.selChanged = true;
        // A contact may be dragging while the selection changes, so its starting position has to
        // be set again.
        rebase(pass.m);
        drawable_->setLayerDirty();
      }
    } else if (action->kind == QuilloraAction::kMoveEnded) {
      drawable_->drawSelectionLayer(archive);
    } else {
      logError(QX_HERE, "QX", "ProcessStroke error : %d", action->kind);
    }
    drawable_->eraseLassoDots(action->id);
    pass.box.unite(wholeArea());
  }

  if (!pass.box.isEmpty()) {
    {
      os::MutexLock lock(renderMutex());
      // A changed selection alters the page picture too and needs the overall level as well;
      // otherwise only the tool's own level 0 is redrawn.
      if (pass.selChanged) {
        growDirty(0, pass.box);
      } else {
        growContactBox(0, pass.box);
      }
    }
    if (worker()) {
      if (pass.selChanged) worker()->reportUpdate(this, kOverallLevel);
      worker()->reportUpdate(this, 0);
    }
  }
  return result;
}

void StrokeSelect::applyPending(QuilloraPage* page) {
  // Does not reset the transform itself. Each caller has to call resetTransforms afterwards, or
  // the next call would move the objects by the same amount again. With the identity it does
  // nothing, so no page change is recorded.
  const Matrix23 m = drawable_->pendingTransform();
  if (m.isIdentity()) return;
  pageChanged_ = 1;
  if (page) page->transformSelection(owner(), m);
  drawable_->setLayerDirty();
}

void StrokeSelect::clear(QuilloraArchive* archive, Pass& pass) {
  // The move shown so far reaches the page (once: the reset below makes it the identity).
  Ptr<QuilloraPage> page = archive->getEditPage(false);
  applyPending(page.get());
  selectionState_.store(kNothingSelected, std::memory_order_release);
  lockBits_ = 0;
  onlySelection_ = 0;
  pinnedByContact_ = -1;
  page = archive->getEditPage(false);
  const bool changed = page && page->deselectAll(owner());
  if (changed) {
    pass.box.unite(wholeArea());
    pass.selChanged = true;
    drawable_->setLayerDirty();
  }
  // The reset has to come before reportStroke below: the nested commit would otherwise find the
  // move still pending and apply it twice.
  drawable_->resetTransforms(changed);
  // On the UI thread the view commits at once (commit and a nested ProcessStroke run here).
  if (pageChanged_ && worker()) worker()->reportStroke(this, FALSE);
}

void StrokeSelect::tapToggle(QuilloraArchive* archive, const QuilloraPoint& p, Pass& pass, int contact) {
  const int32_t before = selectionState();
  // A pinned object stays the sole selection until clear or a command releases it, so taps do not
  // add to it.
  if (before == kPinnedSelected) return;
  Ptr<QuilloraPage> page = archive->getEditPage(false);
  if (!page) return;
  const int ownerId = owner();
  Ptr<QuilloraObject> object = page->toggleSelectionAt(p.x, p.y, kHitRadius, ownerId, before == kNothingSelected,
                                                       drawable_->pageToView(), pass.m);
  if (!object) return;
  if (!object->isSelectedBy(ownerId)) {
    selectionState_.store(page->hasSelection(ownerId) ? kSelected : kNothingSelected, std::memory_order_release);
    // Reached when the toggle took the object out of the selection. Others may remain, so the
    // state is asked from the page instead of being assumed empty.
    onlySelection_ = page->isOnlySelection(ownerId) ? 1 : 0;
  } else if (before == kNothingSelected && (object->flags() & QuilloraObject::kFlagSelectAllSkips)) {
    selectionState_.store(kPinnedSelected, std::memory_order_release);
    onlySelection_ = 1;
    // Remembers the contact whose touch down selected the pinned object, so that the lift of the
    // same contact is not treated as a tap that deselects it. A tap handled from the action queue
    // passes -1, which matches no contact id.
    pinnedByContact_ = contact;
  } else {
    selectionState_.store(kSelected, std::memory_order_release);
    onlySelection_ = page->isOnlySelection(ownerId) ? 1 : 0;
  }
  lockBits_ = page->getSelectionLockState(ownerId);
  pass.box.unite(wholeArea());
  pass.selChanged = true;
  rebase(pass.m);
  drawable_->setLayerDirty();
}

void StrokeSelect::rebase(const Matrix23& m) {
  // ProcessStroke already holds this mutex when it gets here through tapToggle, so the mutex has
  // to allow the same thread to lock it twice.
  os::MutexLock lock(renderMutex());
  for (const auto& entry : contactPoints_) {
    Record& record = *entry.second;
    if (record.role != 1) continue;
    // Only the first dragging contact is adjusted. If it went down at (5, 5) and m shifts by (20,
    // 0), downPos becomes (25, 5), and a next point at (30, 5) gives an offset of 5 rather than
    // 25.
    record.downPos = m.map(record.points[0].x, record.points[0].y);
    return;
  }
}

void StrokeSelect::reportWhole() {
  {
    os::MutexLock lock(renderMutex());
    growDirty(0, wholeArea());
  }
  if (!worker()) return;
  worker()->reportUpdate(this, kOverallLevel);
  worker()->reportUpdate(this, 0);
}

void StrokeSelect::commit(QuilloraArchive* archive) {
  if (!archive || isFreed()) return;
  // Gestures come before commands, so a command acts on the selection the user's last finished
  // gesture left. The page is committed once at the end, whatever number of edits were made.
  ProcessStroke(archive);
  runPendingOps(archive);
  if (isReleased()) {
    // The end of the tool: the move shown is applied and everything released.
    applyPending(archive->getEditPage(false).get());
    selectionState_.store(kNothingSelected, std::memory_order_release);
    lockBits_ = 0;
    onlySelection_ = 0;
    Ptr<QuilloraPage> page = archive->getEditPage(false);
    if (page && page->deselectAll(owner())) {
      pageChanged_ = 1;
      drawable_->setLayerDirty();
      drawable_->resetTransforms(true);
      {
        os::MutexLock lock(renderMutex());
        growDirty(0, wholeArea());
      }
      if (worker()) worker()->reportUpdate(this, kOverallLevel);
    } else {
      drawable_->resetTransforms(false);
    }
  }
  if (pageChanged_) commitPage(archive);
}

void StrokeSelect::runPendingOps(QuilloraArchive* archive) {
  const int ownerId = owner();
  for (const uint32_t op : kOpOrder) {
    if (!(pendingOps_ & op)) continue;
    // The bit is cleared before the command runs, so a command that is skipped for want of a
    // clipboard does not stay queued.
    pendingOps_ &= ~op;
    if ((op == kOpCopy || op == kOpPaste) && !clipboard_) continue;
    pageChanged_ = 1;
    Ptr<QuilloraPage> page = archive->getEditPage(false);
    if (page) {
      switch (op) {
        case kOpDelete:
          page->extractSelection(ownerId, nullptr, false);
          break;
        case kOpProtect:
        case kOpUnprotect:
        case kOpPin:
        case kOpUnpin:
        case kOpToFront:
        case kOpToBack: {
          // The move shown goes to the page first and its transform is reset, so that reordering
          // or flagging works on objects in their final place and the move is not applied again
          // later.
          const Matrix23 m = drawable_->pendingTransform();
          if (!m.isIdentity()) {
            page->transformSelection(ownerId, m);
            drawable_->resetTransforms(true);
          }
          if (op == kOpToFront || op == kOpToBack) {
            page->bringSelection(ownerId, op == kOpToBack);
          } else {
            const uint8_t mask = op == kOpProtect || op == kOpUnprotect ? QuilloraObject::kFlagEraserSkips
                                                                        : QuilloraObject::kFlagSelectAllSkips;
            // Protect and unprotect share one flag, pin and unpin the other; the last argument is
            // true for the two commands that take the flag away.
            page->setSelectionFlags(ownerId, mask, op == kOpUnprotect || op == kOpUnpin);
          }
          break;
        }
        case kOpCopy:
          page->extractSelection(ownerId, clipboard_.get(), true);
          break;
        case kOpCut: {
          const Matrix23 m = drawable_->pendingTransform();
          if (!m.isIdentity()) {
            page->transformSelection(ownerId, m);
            // Nothing it could move is left selected.
            drawable_->resetTransforms(true);
          }
          if (clipboard_) page->extractSelection(ownerId, clipboard_.get(), false);
          break;
        }
        case kOpPaste: {
          const Matrix23 m = drawable_->pendingTransform();
          if (!m.isIdentity()) page->transformSelection(ownerId, m);
          lockBits_ = 0;
          onlySelection_ = 0;
          // The old selection has to be gone before the insert, since the hasSelection test below
          // is how the code learns whether the paste placed anything.
          drawable_->resetTransforms(page->deselectAll(ownerId));
          pasteInto(*page, *clipboard_, ownerId);
          // Nothing is selected when no place was free.
          selectionState_.store(page->hasSelection(ownerId) ? kSelected : kNothingSelected, std::memory_order_release);
          break;
        }
        default:
          break;
      }
    }
    if (op != kOpCopy) drawable_->setLayerDirty();
    switch (op) {
      case kOpDelete:
      case kOpCut:
        selectionState_.store(kNothingSelected, std::memory_order_release);
        lockBits_ = 0;
        onlySelection_ = 0;
        break;
      case kOpProtect:
        // Bit 1 stands for some protected objects and bit 2 for some unprotected ones, so a mixed
        // selection has 3. After this command the whole selection is protected, which leaves
        // exactly 1; unprotect leaves exactly 2.
        lockBits_ = 1;
        break;
      case kOpUnprotect:
        lockBits_ = 2;
        break;
      case kOpPin:
        if (onlySelection_) selectionState_.store(kPinnedSelected, std::memory_order_release);
        // The object was pinned by command, not by a touch down, so no later lift may be taken for
        // the one that selected it.
        pinnedByContact_ = -1;
        break;
      case kOpUnpin:
        if (onlySelection_) selectionState_.store(kSelected, std::memory_order_release);
        break;
      default:
        break;
    }
    if (op == kOpCopy || op == kOpCut || op == kOpPaste) clipboard_ = nullptr;
    reportWhole();
  }
}

void StrokeSelect::commitPage(QuilloraArchive* archive) {
  // Cleared first so that the outer commit, when this one ran nested inside its ProcessStroke,
  // does not commit the same edit again.
  pageChanged_ = 0;
  Ptr<QuilloraPage> page = archive->getEditPage(false);
  Ptr<document::QuilloraDocument> doc = archive->getEditDocument(false);
  if (!page || !doc) return;
  // The objects the edits made (pasted, transformed clones) get their ids first.
  for (int i = page->count() - 1; i >= 0; --i) {
    if (page->objectAt(i)->id() == 0) archive->addObject(page->get(i));
  }
  archive->commitPageEdit(page, doc);
}

bool StrokeSelect::pasteInto(QuilloraPage& page, QuilloraObjects& clipboard, int owner) {
  // Tries the original place, then shifts diagonally until the page accepts the objects. When the
  // centre of their bounds would pass the right or bottom edge, that axis wraps to put the centre
  // on the opposite edge. With w 400 and cx 100 the step is 10, and a shift of 310 exceeds 300 and
  // becomes -100. With h 420 and cy 210 the step is 20, and after wrapping to -210 the shift goes
  // from -10 to 10 and misses 0.
  RectF bounds;
  clipboard.getBounds(bounds);
  const float cx = (bounds.left + bounds.right) / 2, cy = (bounds.top + bounds.bottom) / 2;
  const float w = page.width(), h = page.height();
  Matrix23 t;
  // Bounded: the steps need not come back to exactly the identity, and a page whose
  // every place is taken would otherwise hold the UI thread for ever.
  for (int tries = 0; tries < kPasteTries; ++tries) {
    if (page.insertObjects(&clipboard, owner, &t)) return true;
    t.m4 += w / 40;
    t.m5 += h / 21;
    if (t.m4 > w - cx) t.m4 = -cx;
    if (t.m5 > h - cy) t.m5 = -cy;
    if (t.isIdentity()) break;
  }
  logError(QX_HERE, kCategory, "paste: no free place");
  return false;
}

// ---- Commands, UI thread. ----

int StrokeSelect::control(int code, JObject* arg) {
  // The dynamic_cast yields null for an argument of the wrong type, and the methods called with it
  // return false for null, so a wrong argument gives 0.
  switch (code) {
    case kSameTool:
      return isSelectToolInfo(arg);
    case kSelectAll:
      return selectAll(dynamic_cast<QuilloraArchive*>(arg)) ? 1 : 0;
    case kDeselectAll:
      return deselectAll(dynamic_cast<QuilloraArchive*>(arg)) ? 1 : 0;
    case kAnySelected:
    case kAnySelectedToo:
      return anySelected() ? 1 : 0;
    case kDelete:
      return deleteSelection() ? 1 : 0;
    case kBringToFront:
      return bringToFront() ? 1 : 0;
    case kSendToBack:
      return sendToBack() ? 1 : 0;
    case kSomeProtected:
      return someProtected() ? 1 : 0;
    case kSomeUnprotected:
      return someUnprotected() ? 1 : 0;
    case kProtect:
      return protect() ? 1 : 0;
    case kUnprotect:
      return unprotect() ? 1 : 0;
    case kSingleSelection:
      return singleSelection() ? 1 : 0;
    case kPinnedIsSelected:
      return pinnedIsSelected() ? 1 : 0;
    case kNotPinnedSelection:
      // Also 1 when nothing at all is selected.
      return pinnedIsSelected() ? 0 : 1;
    case kPin:
      return pin() ? 1 : 0;
    case kUnpin:
      return unpin() ? 1 : 0;
    case kCopy:
      return copy(dynamic_cast<QuilloraObjects*>(arg)) ? 1 : 0;
    case kCut:
      return cut(dynamic_cast<QuilloraObjects*>(arg)) ? 1 : 0;
    case kPaste:
      return paste(dynamic_cast<QuilloraObjects*>(arg)) ? 1 : 0;
    default:
      return 0;
  }
}

bool StrokeSelect::selectAll(QuilloraArchive* archive) { return changeSelection(archive, true); }

bool StrokeSelect::deselectAll(QuilloraArchive* archive) { return changeSelection(archive, false); }

bool StrokeSelect::changeSelection(QuilloraArchive* archive, bool all) {
  if (!archive) return false;
  Ptr<QuilloraPage> page = archive->getEditPage(false);
  const int ownerId = owner();
  if (!page) {
    if (all) return true;
    selectionState_.store(kNothingSelected, std::memory_order_release);
    lockBits_ = 0;
    onlySelection_ = 0;
    return false;
  }
  // A move shown and not yet applied reaches the page before the selection changes:
  // it would be lost with the transforms reset below.
  applyPending(page.get());
  bool changed;
  if (all) {
    changed = page->selectAll(ownerId);
    selectionState_.store(page->hasSelection(ownerId) ? kSelected : kNothingSelected, std::memory_order_release);
    lockBits_ = page->getSelectionLockState(ownerId);
    onlySelection_ = page->isOnlySelection(ownerId) ? 1 : 0;
  } else {
    selectionState_.store(kNothingSelected, std::memory_order_release);
    lockBits_ = 0;
    onlySelection_ = 0;
    changed = page->deselectAll(ownerId);
  }
  if (changed) {
    drawable_->setLayerDirty();
    drawable_->resetTransforms(true);
    reportWhole();
  } else if (pageChanged_) {
    // Nothing was selected or deselected, but the move has just reached the page, so the transform
    // must still go back to the identity.
    drawable_->resetTransforms(false);
  }
  if (pageChanged_ && worker()) worker()->reportStroke(this, FALSE);
  // Select all counts as done even if every object was selected before; deselect all reports
  // whether anything changed.
  return all || changed;
}

bool StrokeSelect::anySelected() const { return selectionState() != kNothingSelected; }
bool StrokeSelect::someProtected() const { return (lockBits_ & 1) != 0; }
bool StrokeSelect::someUnprotected() const { return (lockBits_ & 2) != 0; }
bool StrokeSelect::singleSelection() const { return onlySelection_ != 0; }
bool StrokeSelect::pinnedIsSelected() const { return selectionState() == kPinnedSelected; }

bool StrokeSelect::deleteSelection() {
  if (pinnedIsSelected()) return false;
  return queue(kOpDelete, 0);
}

bool StrokeSelect::bringToFront() {
  // Refuses both an empty selection and a pinned object, as only kSelected passes.
  if (selectionState() != kSelected) return false;
  return queue(kOpToFront, kOpToBack);
}

bool StrokeSelect::sendToBack() {
  if (selectionState() != kSelected) return false;
  return queue(kOpToBack, kOpToFront);
}

bool StrokeSelect::protect() {
  // With no unprotected object in the selection there is nothing to do, and that counts as
  // success; an empty selection ends here too.
  if (!someUnprotected()) return true;
  return queue(kOpProtect, kOpUnprotect);
}

bool StrokeSelect::unprotect() {
  if (!someProtected()) return true;
  return queue(kOpUnprotect, kOpProtect);
}

bool StrokeSelect::pin() {
  if (pinnedIsSelected()) return true;
  // Pinning needs exactly one selected object, because the pinned state stands for a selection of
  // one.
  if (!onlySelection_) return false;
  return queue(kOpPin, kOpUnpin);
}

bool StrokeSelect::unpin() {
  if (!pinnedIsSelected()) return true;
  if (!onlySelection_) return false;
  return queue(kOpUnpin, kOpPin);
}

bool StrokeSelect::copy(QuilloraObjects* clipboard) { return queueClipboard(kOpCopy, clipboard); }
bool StrokeSelect::cut(QuilloraObjects* clipboard) { return queueClipboard(kOpCut, clipboard); }
bool StrokeSelect::paste(QuilloraObjects* clipboard) { return queueClipboard(kOpPaste, clipboard); }

bool StrokeSelect::queueClipboard(PendingOp op, QuilloraObjects* clipboard) {
  // Copy and cut are refused while a pinned object is selected; paste is allowed, since it
  // replaces the selection anyway.
  if (!clipboard || (op != kOpPaste && pinnedIsSelected())) return false;
  clipboard_ = clipboard;
  return queue(op, 0);
}

bool StrokeSelect::queue(uint32_t op, uint32_t cancels) {
  // A command removes its opposite from the queue, so the last request wins: with unprotect
  // waiting, protect leaves only protect. Without this both would run, in the fixed order of
  // kOpOrder.
  pendingOps_ = (pendingOps_ & ~cancels) | op;
  // On the UI thread the view commits at once: the command has run when it returns.
  if (worker()) worker()->reportStroke(this, FALSE);
  return true;
}

// ---- Drawing, UI thread. ----

int StrokeSelect::onUpdated(int level) {
  if (level != 0 || isReleased() || isFreed() || !pacer_) return 0;
  // Keeps the dashes of the selection frame moving: this schedules onFrame, which reports level 0
  // again, and that update leads back here. The cycle stops once the frame box is empty or the
  // stroke is released.
  if (!drawable_->selectionFrameBox().isEmpty()) pacer_->schedule(now());
  return 0;
}

void StrokeSelect::onFrame() {
  if (isReleased() || isFreed() || !worker()) return;
  const IRect box = drawable_->selectionFrameBox();
  if (box.isEmpty()) return;
  {
    os::MutexLock lock(renderMutex());
    growContactBox(0, box);
  }
  worker()->reportUpdate(this, 0);
}

void StrokeSelect::onDraw(bitmap::wSingleBufferBitmap* target, int layer, QuilloraArchive* archive, IRect& area, int dx,
                          int dy) {
  if (layer != kInkLayer) return;
  // Finished gestures are handled just before drawing, so the selection is drawn in its newest
  // state.
  if (ProcessStroke(archive) == 0) drawable_->drawSelection(target, archive, area, dx, dy);
}

void StrokeSelect::onDrawOverlay(bitmap::wSingleBufferBitmap* target, IRect& area, int dx, int dy) {
  drawable_->DrawCursor(target, area, dx, dy);
}

}  // namespace stroke
}  // namespace quillora
