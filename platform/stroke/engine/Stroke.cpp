/*
 * Carries input points from the UI thread to the worker thread and dirty boxes back to the view.
 * down, move and up go through pushPoint, which filters by contact state and queues the point;
 * wakeWorker then tells the worker, whose process takes points with popPoint. Drawn areas gather
 * in boxes under the render mutex until takeDirtyRect empties them. After free, input is refused.
 */
#include "platform/stroke/engine/Stroke.h"

#include <algorithm>
#include <cstdint>

#include "platform/Log.h"
#include "platform/stroke/engine/StrokeWorker.h"

namespace quillora {
namespace stroke {
namespace {

unsigned addressOf(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

Stroke::Stroke(StrokeWorker* worker, int32_t width, int32_t height, int16_t releaseDelay)
    : workerRef_(worker), boundWorker_(worker), width_(width), height_(height), releaseDelay_(releaseDelay) {
  if (worker) {
    mapping_ = worker->viewMapping();
    worker->retireBound();
  }
}

Stroke::~Stroke() {
  freed_.store(1, std::memory_order_release);
  boundWorker_ = nullptr;
}

void Stroke::bindToWorker() {
  if (boundWorker_) boundWorker_->bind(this);
}

int32_t Stroke::pushPoint(uint32_t tick, bool isLast, uint8_t id, float x, float y, float size, bool isFirst) {
  uint8_t flags;
  if (contactDown_[id]) {
    // A first point of a contact that is already down is queued as an ordinary point.
    flags = 0;
    if (isLast) {
      // The contact counts as up once its last point is queued, not once it is rendered, so the
      // wakeWorker call that follows can already pass the release delay.
      contactDown_[id] = 0;
      --downCount_;
      flags = InputPt::kLast;
    }
  } else {
    if (!isFirst) return downCount_;  // moves and ups of a contact that never went down
    contactDown_[id] = 1;
    ++downCount_;
    flags = static_cast<uint8_t>(InputPt::kFirst | (isLast ? InputPt::kLast : 0));
  }
  os::EventLockGuard lock(inputLock_);
  // Only the low 16 bits of the tick are kept: 65537 is queued as 1.
  queue_.push_back(InputPt{id, flags, static_cast<uint16_t>(tick & 0xFFFF), x, y, size});
  return downCount_;
}

bool Stroke::popPoint(InputPt& out) {
  os::EventLockGuard lock(inputLock_);
  if (queue_.empty()) return false;
  out = queue_.front();
  queue_.pop_front();
  return true;
}

// Uses boundWorker_ unchecked, so callers must first have seen acceptsInput hold.
void Stroke::wakeWorker(uint32_t tick) {
  // Without limit while a contact is down; the release delay counts from the last input
  // once none is.
  boundWorker_->noteInput(downCount_ > 0 ? -1 : releaseDelay_, tick);
}

void Stroke::down(uint32_t id, float x, float y, float size, uint32_t tick) {
  if (!acceptsInput()) return;
  pushPoint(tick, false, static_cast<uint8_t>(id), x, y, size, true);
  wakeWorker(tick);
}

void Stroke::move(uint32_t id, float x, float y, float size, uint32_t tick) {
  if (!acceptsInput() || !isDown(id)) return;
  pushPoint(tick, false, static_cast<uint8_t>(id), x, y, size, false);
  wakeWorker(tick);
}

void Stroke::up(uint32_t id, float x, float y, float size, uint32_t tick) {
  if (!acceptsInput() || !isDown(id)) return;
  pushPoint(tick, true, static_cast<uint8_t>(id), x, y, size, false);
  wakeWorker(tick);
}

void Stroke::cancel(uint32_t id, uint32_t tick) {
  if (!acceptsInput()) return;
  // The id is cut to 8 bits as in isDown, so 1 and 257 name the same contact.
  const uint8_t contact = static_cast<uint8_t>(id);
  if (!contactDown_[contact]) return;
  contactDown_[contact] = 0;
  --downCount_;
  {
    // A rejected palm must leave no ink: what it queued is never rendered.
    os::EventLockGuard lock(inputLock_);
    queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [contact](const InputPt& p) { return p.id == contact; }),
                 queue_.end());
  }
  // Needed although nothing was queued: if this was the last contact down, the worker's unlimited
  // wait has to become the release delay.
  wakeWorker(tick);
}

IRect Stroke::takeDirtyRect(int level) {
  if (level < 0 || level > kOverallLevel) {
    logError(QX_HERE, "QX", "Unkown Boundary Level:%d", level);
    return IRect::empty();
  }
  os::MutexLock lock(renderMutex_);
  // The boxes are independent: taking a contact's box leaves the same area in the overall box.
  IRect& box = level == kOverallLevel ? overallBox_ : contactBox_[static_cast<size_t>(level)];
  const IRect taken = box;
  box = IRect::empty();
  return taken;
}

void Stroke::draw(bitmap::wSingleBufferBitmap* target, int layer, document::QuilloraArchive* archive, IRect& area,
                  int dx, int dy) {
  os::MutexLock lock(renderMutex_);
  onDraw(target, layer, archive, area, dx, dy);
}

bool Stroke::inkTail(uint32_t, InkTail*) { return false; }

void Stroke::drawOverlay(bitmap::wSingleBufferBitmap* target, IRect& area, int dx, int dy) {
  os::MutexLock lock(renderMutex_);
  onDrawOverlay(target, area, dx, dy);
}

void Stroke::onDrawOverlay(bitmap::wSingleBufferBitmap*, IRect& area, int, int) { area = IRect::empty(); }

void Stroke::applyEraserPath(const CArray<document::QuilloraWidthPoint>&) {}

int Stroke::onUpdated(int) { return 0; }

void Stroke::free() {
  if (isFreed()) return;
  logInfo(QX_HERE, "QX:Strk", "Free %x", addressOf(this));
  freed_.store(1, std::memory_order_release);
  StrokeWorker* worker = boundWorker_;
  // Cleared before Unbind, so acceptsInput is already false while that call waits for the worker.
  boundWorker_ = nullptr;
  if (worker) worker->Unbind(this);
}

void Stroke::growDirty(uint32_t id, const IRect& box) {
  if (box.isEmpty()) return;
  contactBox_[id & 0xFF].unite(box);
  overallBox_.unite(box);
}

// Leaves the overall box alone, so an area grown only here does not make
// reportLastUpdateAndRelease send a last update. Unlike growDirty, it ignores a level out of range
// instead of masking it.
void Stroke::growContactBox(int level, const IRect& box) {
  if (box.isEmpty() || level < 0 || level >= kContactLevels) return;
  contactBox_[static_cast<size_t>(level)].unite(box);
}

void Stroke::requestUpdate(int level) {
  // Goes through workerRef_ because boundWorker_ belongs to the UI thread, while process calls
  // this on the worker thread.
  if (StrokeWorker* worker = workerRef_.get()) worker->postUpdate(this, level, -1);
}

void Stroke::reportLastUpdateAndRelease() {
  StrokeWorker* worker = workerRef_.get();
  if (!worker) return;
  bool drawn;
  {
    // Held for the test alone: the reports below must run without the render mutex. The update
    // goes first, so the last ink is reported before the release.
    os::MutexLock lock(renderMutex_);
    drawn = !overallBox_.isEmpty();
  }
  if (drawn) worker->reportUpdate(this, kOverallLevel);
  // No look at the mark first: the worker thread may hold it for a report it cannot post
  // and give it back; reportStroke decides under the worker's mutex.
  worker->reportStroke(this, TRUE);
}

}  // namespace stroke
}  // namespace quillora
