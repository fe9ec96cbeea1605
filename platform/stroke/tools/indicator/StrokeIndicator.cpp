/*
 * Shows short-lived traces that fade after drawing, with a round marker under each contact, and
 * stores nothing in the archive. Input calls place the marker and queue the point; the worker's
 * process smooths queued points into traces held by the Drawable and asks for updates. After an
 * update, onUpdated arms the pacer while traces have points, and onFrame reports them again, which
 * keeps the fade running until none are left. Contact records, traces and the pending cancel box
 * are shared between threads under renderMutex.
 */
#include "platform/stroke/tools/indicator/StrokeIndicator.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "os/TickCount.h"
#include "platform/Log.h"
#include "platform/PointF.h"
#include "platform/bitmap/ScanMath.h"
#include "platform/stroke/engine/StrokeWorker.h"

namespace quillora {
namespace stroke {
namespace {

// Cut to 32 bits to fit the %x of the log lines; on a 64-bit build two strokes could print alike.
unsigned addressOf(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

Ptr<ToolInfo> makeToolInfo(const ToolInfo::Params& params) {
  return StrokeIndicator::createToolInfo(params.releaseDelay);
}

// The marker's box for a disc of radius m at (x, y), cut to the stroke's size.
IRect markerBox(float x, float y, float m, int32_t width, int32_t height) {
  // Edges are rounded up and right and bottom are exclusive: a centre of 10.5 with radius 3 gives
  // 8 to 14, so pixels 8 to 13.
  const IRect box(std::max(bitmap::ceilToInt(x - m), 0), std::max(bitmap::ceilToInt(y - m), 0),
                  std::min(bitmap::ceilToInt(x + m), width), std::min(bitmap::ceilToInt(y + m), height));
  // A disc wholly outside leaves an inverted box after the clamping, for example left 0 and right
  // -7, and that is turned into the empty one.
  return box.left < box.right && box.top < box.bottom ? box : IRect::empty();
}

}  // namespace

// ---- The tool. ----

void StrokeIndicator::StrokeIndicatorToolInfo::prepare(StrokeWorker* worker, int width, int height) {
  ToolInfo::prepare(worker, width, height);
  // Has the coverage bitmap in the worker's cache before the first stroke asks for it with the
  // same size.
  StrokeIndicator::getCalcBitmap(worker, width, height);
}

Ptr<Stroke> StrokeIndicator::StrokeIndicatorToolInfo::createStroke(StrokeWorker* worker, Ptr<LineInfo> lineInfo,
                                                                   const Matrix23& pageToView) {
  // The down method casts the style to one with a colour and duration, so a style without them
  // must be refused here. setLineStyle makes the same check.
  if (!LineInfo::withDuration(lineInfo.get(), kCategory)) return nullptr;
  return Stroke::make<StrokeIndicator>(worker, width(), height(), std::move(lineInfo), pageToView);
}

Bytes StrokeIndicator::toolBytes() {
  Bytes bytes(3);
  bytes.data()[0] = kToolKind;
  bytes.data()[1] = 0;
  bytes.data()[2] = 0;
  return bytes;
}

Ptr<ToolInfo> StrokeIndicator::createToolInfo(int16_t releaseDelay) {
  return new StrokeIndicatorToolInfo(releaseDelay);
}

Ptr<wCalcBitmap8> StrokeIndicator::getCalcBitmap(StrokeBitmapCache* cache, int width, int height) {
  return ToolInfo::getCalcBitmap(cache, width, height, kCategory);
}

void StrokeIndicator::install() { ToolInfo::install(ToolInfo::kIndicator, &makeToolInfo); }

// ---- The stroke. ----

StrokeIndicator::StrokeIndicator(StrokeWorker* worker, int32_t width, int32_t height, Ptr<LineInfo> lineInfo,
                                 const Matrix23& pageToView)
    : Stroke(worker, width, height, -1),
      lineInfo_(std::move(lineInfo)),
      cancelMinX_(1.0f),
      cancelMinY_(1.0f),
      cancelMaxX_(0.0f),
      cancelMaxY_(0.0f) {
  logInfo(QX_HERE, kCategory, "create Stroke %x", addressOf(this));
  // Not cleared here: Draw clears the coverage before every trace it draws.
  drawable_.reset(new Drawable(getCalcBitmap(worker, width, height), pageToView));
  // The callback holds a bare this, so the pacer has to go before the stroke does; both free and
  // the destructor drop it first.
  pacer_.reset(new FramePacer(kFramePeriodMs, [this] { onFrame(); }));
}

StrokeIndicator::~StrokeIndicator() {
  logInfo(QX_HERE, kCategory, "destory Stroke %x", addressOf(this));
  pacer_.reset();
  os::MutexLock lock(renderMutex());
  contactPoints_.clear();
  drawable_.reset();
  lineInfo_ = nullptr;
}

// Points are stamped and traces drawn with this same clock, so their ages can be compared.
uint32_t StrokeIndicator::now() const { return worker() ? worker()->clock().now() : os::tickCount(); }

// Half the line width in view pixels: width 8 at scale 0.5 gives 2. It follows the current style,
// while a trace keeps the width it was given at its down.
float StrokeIndicator::markerRadius() const { return drawable_->scale() * lineInfo_->width() * 0.5f; }

void StrokeIndicator::placeMarker(IdArrayQuilloraPoint& record, float x, float y) {
  // Two steps: input coordinates to the page, then the page to the view the Drawable draws in.
  const PointF view = drawable_->mapping().map(mapping().map(x, y));
  record.markerX = view.x;
  record.markerY = view.y;
}

// Every record write happens under renderMutex, and the point is queued under it too: the
// worker thread, which takes points and deletes records under the same lock, never sees
// a first point before its record, nor deletes a record that is being written.
void StrokeIndicator::down(uint32_t id, float x, float y, float size, uint32_t tick) {
  if (!acceptsInput()) return;
  os::MutexLock lock(renderMutex());
  // Asked before Stroke::down is told of the contact. A repeated down of a contact that is still
  // down starts no second trace.
  const bool touchBegins = !isDown(id);
  // Keyed by the low 8 bits, so ids 1 and 257 share a record. An existing record is reused, as the
  // worker may not have finished the last touch yet.
  std::unique_ptr<IdArrayQuilloraPoint>& record = contactPoints_[static_cast<uint8_t>(id)];
  if (!record) record.reset(new IdArrayQuilloraPoint());
  if (touchBegins) {
    const auto* style = static_cast<const VolatileSolidLineInfo*>(lineInfo_.get());
    // The trace waits in a queue until the worker meets the touch's first point. With quick
    // touches under one id, points of the earlier one still go to the earlier trace.
    record->waiting.push_back(
        drawable_->addTrace(static_cast<int32_t>(id & 0xFF), style->width(), style->colour(), style->duration()));
  }
  record->active = 1;
  placeMarker(*record, x, y);
  Stroke::down(id, x, y, size, tick);
}

void StrokeIndicator::move(uint32_t id, float x, float y, float size, uint32_t tick) {
  if (!acceptsInput() || !isDown(id)) return;
  os::MutexLock lock(renderMutex());
  const auto it = contactPoints_.find(static_cast<uint8_t>(id));
  if (it != contactPoints_.end()) {
    it->second->active = 1;
    placeMarker(*it->second, x, y);
  }
  Stroke::move(id, x, y, size, tick);
}

void StrokeIndicator::up(uint32_t id, float x, float y, float size, uint32_t tick) {
  if (!acceptsInput() || !isDown(id)) return;
  os::MutexLock lock(renderMutex());
  const auto it = contactPoints_.find(static_cast<uint8_t>(id));
  // Only the flag changes. The position stays where the marker was last shown, which process needs
  // to redraw that spot, and the worker removes the record at the last point.
  if (it != contactPoints_.end()) it->second->active = 0;
  Stroke::up(id, x, y, size, tick);
}

void StrokeIndicator::cancel(uint32_t id, uint32_t tick) {
  if (!acceptsInput() || !isDown(id)) {
    Stroke::cancel(id, tick);
    return;
  }
  os::MutexLock lock(renderMutex());
  Stroke::cancel(id, tick);
  const auto it = contactPoints_.find(static_cast<uint8_t>(id));
  if (it == contactPoints_.end()) return;
  IdArrayQuilloraPoint& record = *it->second;
  // The soft edge is added so that the redrawn square takes in the marker's surroundings too.
  const float m = markerRadius() + drawable_->edgeWidth();
  // Cancels that come before the worker's next pass share one box: markers at x 20 and 100 with m
  // = 5 give 15 to 105.
  if (cancelMaxX_ < cancelMinX_) {
    cancelMinX_ = record.markerX - m;
    cancelMinY_ = record.markerY - m;
    cancelMaxX_ = record.markerX + m;
    cancelMaxY_ = record.markerY + m;
  } else {
    cancelMinX_ = std::min(cancelMinX_, record.markerX - m);
    cancelMinY_ = std::min(cancelMinY_, record.markerY - m);
    cancelMaxX_ = std::max(cancelMaxX_, record.markerX + m);
    cancelMaxY_ = std::max(cancelMaxY_, record.markerY + m);
  }
  // The traces stay and fade; nothing adds to them any more.
  if (record.timeStroke) record.timeStroke->open = false;
  for (TimeStroke* trace : record.waiting) trace->open = false;
  // Points of this contact that are still queued find no record in process and are dropped.
  contactPoints_.erase(it);
}

int StrokeIndicator::process() {
  if (isReleased()) return 1;
  // Points taken in one pass share one time stamp, so they age together.
  const uint32_t tick = now();
  while (isBound()) {
    // Locked anew for each point, so input and drawing on other threads can get in between.
    os::MutexLock lock(renderMutex());
    if (cancelMaxX_ >= cancelMinX_ && cancelMaxY_ >= cancelMinY_) {
      growContactBox(0, IRect(bitmap::truncToInt(cancelMinX_), bitmap::truncToInt(cancelMinY_),
                              bitmap::truncToInt(cancelMaxX_), bitmap::truncToInt(cancelMaxY_)));
      requestUpdate(0);
      cancelMinX_ = cancelMinY_ = 1.0f;
      cancelMaxX_ = cancelMaxY_ = 0.0f;
    }
    InputPt input;
    // The one way to return 0: the queue is empty and no contact record remains.
    if (!popPoint(input)) return contactPoints_.empty() ? 0 : 1;
    const auto it = contactPoints_.find(input.id);
    if (it == contactPoints_.end()) continue;  // its contact was cancelled
    IdArrayQuilloraPoint& record = *it->second;
    float x = input.x;
    float y = input.y;
    if (input.isFirst()) {
      if (!record.waiting.empty()) {
        if (record.timeStroke) record.timeStroke->open = false;
        record.timeStroke = record.waiting.front();
        record.waiting.pop_front();
      }
    } else {
      // Each point is averaged with the previous smoothed one: x values 0, 10, 20 become 0, 5,
      // 12.5. The first point is taken as it is.
      x = (record.lastX + x) * 0.5f;
      y = (record.lastY + y) * 0.5f;
    }
    record.lastX = x;
    record.lastY = y;
    if (record.timeStroke) {
      const PointF page = mapping().map(x, y);
      record.timeStroke->points.push_back(TimePoint{page.x, page.y, tick});
    }
    IRect box = drawable_->boundsOf(input.id);
    if (input.isLast()) {
      if (record.timeStroke) record.timeStroke->open = false;
      record.timeStroke = nullptr;
      // If another touch with this id is already waiting, the record stays to serve it.
      if (record.waiting.empty()) {
        // Its marker goes with it: redraw where it was last shown.
        box.unite(markerBox(record.markerX, record.markerY, markerRadius(), width(), height()));
        contactPoints_.erase(it);
      }
    }
    if (box.isEmpty()) continue;
    growContactBox(input.id, box);
    requestUpdate(input.id);
  }
  return 1;
}

IRect StrokeIndicator::takeDirtyRect(int level) {
  IRect box = Stroke::takeDirtyRect(level);
  if (level < 0 || level >= kContactLevels) return box;
  os::MutexLock lock(renderMutex());
  const auto it = contactPoints_.find(static_cast<uint8_t>(level));
  if (it == contactPoints_.end() || !it->second->active) return box;
  const IRect marker = markerBox(it->second->markerX, it->second->markerY, markerRadius(), width(), height());
  box.unite(marker);
  // Put back for the next call, so that a redraw after the marker moves also covers the place it
  // left.
  growContactBox(level, marker);
  return box;
}

// Traces are for showing only, so nothing goes to the archive.
void StrokeIndicator::commit(document::QuilloraArchive*) {}

int StrokeIndicator::control(int code, JObject* arg) {
  // Code -1 asks whether arg is an indicator tool, -2 sets the line style; other codes answer 0.
  if (code == -1) return isSameTool(arg) ? 1 : 0;
  if (code == -2) return setLineStyle(dynamic_cast<LineInfo*>(arg)) ? 1 : 0;
  return 0;
}

bool StrokeIndicator::isSameTool(JObject* tool) const { return dynamic_cast<StrokeIndicatorToolInfo*>(tool) != nullptr; }

bool StrokeIndicator::setLineStyle(LineInfo* style) {
  if (!LineInfo::withDuration(style, kCategory)) return false;
  // The worker reads the width under this lock. Traces already begun keep the style values they
  // copied at their down.
  os::MutexLock lock(renderMutex());
  lineInfo_ = style;
  return true;
}

int StrokeIndicator::onUpdated(int) {
  if (isReleased() || isFreed() || !pacer_) return 0;
  bool fading;
  {
    os::MutexLock lock(renderMutex());
    // Once no trace has points the pacer is not armed again, and the chain of frames ends.
    fading = !drawable_->idsWithPoints().empty();
  }
  if (fading) pacer_->schedule(now());
  return 0;
}

void StrokeIndicator::onFrame() {
  if (isReleased() || isFreed() || !worker()) return;
  std::vector<int32_t> ids;
  {
    os::MutexLock lock(renderMutex());
    ids = drawable_->idsWithPoints();
    // The whole bounds are marked, because a trace fades along its length without any new input.
    for (const int32_t id : ids) growContactBox(id, drawable_->boundsOf(id));
  }
  // On the UI thread the view redraws at once; its onUpdated arms the next frame.
  for (const int32_t id : ids) worker()->reportUpdate(this, id);
}

void StrokeIndicator::free() {
  // No frame after this: the stroke is no longer shown.
  pacer_.reset();
  std::vector<int32_t> ids;
  {
    os::MutexLock lock(renderMutex());
    ids = drawable_->idsWithPoints();
    // Contacts are added for their markers, which may show without a trace that has points.
    // Sorting and unique then report an id found in both lists once.
    for (const auto& entry : contactPoints_) ids.push_back(entry.first);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    const float m = markerRadius();
    for (const int32_t id : ids) {
      IRect box = drawable_->boundsOf(id);
      const auto it = contactPoints_.find(static_cast<uint8_t>(id));
      if (it != contactPoints_.end())
        box.unite(markerBox(it->second->markerX, it->second->markerY, m, width(), height()));
      growContactBox(id, box);
    }
  }
  // Where traces and markers still show is redrawn without them.
  if (worker() && !isFreed()) {
    // These updates arm no new frame, since onUpdated returns early without a pacer.
    for (const int32_t id : ids) worker()->reportUpdate(this, id);
  }
  reportLastUpdateAndRelease();
  if (!isFreed()) Stroke::free();
  logInfo(QX_HERE, kCategory, "free Stroke");
}

void StrokeIndicator::onDraw(bitmap::wSingleBufferBitmap* target, int layer, document::QuilloraArchive*, IRect& area,
                             int dx, int dy) {
  if (layer != kInkLayer) return;
  drawable_->Draw(target, area, dx, dy, now());
}

void StrokeIndicator::onDrawOverlay(bitmap::wSingleBufferBitmap* target, IRect& area, int dx, int dy) {
  IRect drawn = IRect::empty();
  if (target) {
    const float r = markerRadius();
    // The area is in stroke pixels and the target is shifted by (dx, dy); the drawn box is shifted
    // back before it is returned.
    const IRect clip(area.left + dx, area.top + dy, area.right + dx, area.bottom + dy);
    for (const auto& entry : contactPoints_) {
      const float cx = entry.second->markerX + static_cast<float>(dx);
      const float cy = entry.second->markerY + static_cast<float>(dy);
      IRect box = clip;
      target->FillCircle(cx, cy, r, kMarkerRim, &box);
      if (box.left < box.right && box.top < box.bottom) {
        drawn.unite(IRect(box.left - dx, box.top - dy, box.right - dx, box.bottom - dy));
      }
      // A disc one pixel smaller leaves a rim one pixel wide; at a radius of 1 or less the marker
      // is all rim.
      if (r > 1.0f) {
        IRect inside = clip;
        target->FillCircle(cx, cy, r - 1.0f, kMarkerInside, &inside);
      }
    }
  }
  // Comes back empty when there is no target or no marker falls inside the clip.
  area = drawn;
}

std::vector<std::string> StrokeIndicator::traceCounts() {
  os::MutexLock lock(renderMutex());
  std::vector<std::string> out;
  for (const auto& trace : drawable_->traces()) {
    // Gives "3:12" for a trace of contact 3 that holds 12 points.
    out.push_back(std::to_string(trace->id) + ":" + std::to_string(trace->points.size()));
  }
  return out;
}

// Stays true after an up until the worker has handled the last point; a cancel ends it at once.
bool StrokeIndicator::hasContact(uint32_t id) {
  os::MutexLock lock(renderMutex());
  return contactPoints_.count(static_cast<uint8_t>(id)) != 0;
}

}  // namespace stroke
}  // namespace quillora
