/*
 * Turns eraser touches into a path of page points, shows the erasing live through an 8-bit
 * coverage bitmap, and finally cuts the page's objects with that path. The input methods clamp and
 * pass on points; process pops them on the worker, stores them per contact and draws them into the
 * coverage, and onDraw blends the background through it. A cancel takes stored points back at once
 * but leaves the coverage to process, through cancelArea_ and cancelCursor_. Contacts, those two
 * boxes and the coverage's pixels are shared under renderMutex. commit must come before free,
 * since it does nothing on a freed stroke.
 */
#include "platform/stroke/tools/eraser/StrokeEraser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "platform/Log.h"
#include "platform/PointF.h"
#include "platform/bitmap/EraserFootprint.h"
#include "platform/bitmap/ScanMath.h"
#include "platform/archive/QuilloraArchive.h"
#include "platform/stroke/engine/DrawableStroke.h"
#include "platform/stroke/engine/StrokeWorker.h"

namespace quillora {
namespace stroke {
namespace {

using document::QuilloraWidthPoint;

// The cast keeps the low bits of a wider pointer, enough for the %x traces to pair a stroke's
// creation with its destruction.
unsigned addressOf(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

Ptr<ToolInfo> makeToolInfo(const ToolInfo::Params& params) { return StrokeEraser::createToolInfo(params.background); }

// Sizes beyond the eraser's reach are taken as its largest; one that is not a number too.
// A negative size (a source that measures none) erases nothing.
float clampSize(float size) {
  // The test is negated because a comparison with NaN is false: NaN lands here, whereas size >=
  // kMaxSize would let it through.
  if (!(size < StrokeEraser::kMaxSize)) return StrokeEraser::kMaxSize;
  return size < 0.0f ? 0.0f : size;
}

// Closed on the clip's left and top, open on its right and bottom. For a clip from 10 to 20, a
// shape spanning 5 to 10 meets it and one spanning 20 to 25 does not.
bool meets(float left, float top, float right, float bottom, const IRect& clip) {
  return static_cast<float>(clip.left) <= right && left < static_cast<float>(clip.right) &&
         static_cast<float>(clip.top) <= bottom && top < static_cast<float>(clip.bottom);
}

// The pixel rule: where the coverage is c, c / 255 of the background shows through the
// target pixel; full coverage, or a target pixel that keeps no weight, is the background.
inline uint32_t showThrough(uint32_t target, uint32_t background, uint32_t weight) {
  // Colours are weighted by their own alpha, so they are not premultiplied. With both pixels
  // opaque and weight 200, kt is 200, kg is 55 and e is 255; channels 100 and 200 then mix to
  // 31000 / 255 = 121.
  const uint32_t kt = (target >> 24) * weight / 255;
  // Returning here when kt is 0 also keeps e at 1 or more, so the division in mix cannot be by
  // zero.
  if (weight == 0 || kt == 0) return background;
  const uint32_t kg = (background >> 24) * (255 - weight) / 255;
  const uint32_t e = kt + kg;
  const auto mix = [&](int shift) {
    return (((target >> shift) & 0xFF) * kt + ((background >> shift) & 0xFF) * kg) / e;
  };
  // kt is at most weight and kg at most 255 - weight, so e fits the alpha byte and no mixed
  // channel exceeds 255.
  return e << 24 | mix(16) << 16 | mix(8) << 8 | mix(0);
}

// Keeps a reference to the weight table, so a merger must not outlive the Drawable that owns it;
// onDraw builds one on its stack for each call.
class ShowBackground : public bitmap::wBitmap::Merger2 {
 public:
  explicit ShowBackground(const std::array<int16_t, 256>& weights) : weights_(weights) {}
  void operator()(uint8_t* dstData, int dstOffset, uint8_t* aData, int aOffset, uint8_t* bData, int bOffset, int count,
                  int, int) override {
    // The offset is added after the cast and so counts pixels; for the coverage below, a pixel is
    // one byte.
    uint32_t* target = reinterpret_cast<uint32_t*>(dstData) + dstOffset;
    const uint8_t* coverage = aData + aOffset;
    const uint32_t* background = reinterpret_cast<const uint32_t*>(bData) + bOffset;
    for (int i = 0; i < count; ++i) {
      const uint8_t c = coverage[i];
      // Uncovered pixels must be skipped, not blended at weight 255: a fully transparent target
      // pixel gives kt 0 and would be replaced by the background.
      if (c != 0) target[i] = showThrough(target[i], background[i], static_cast<uint32_t>(weights_[c]));
    }
  }

 private:
  const std::array<int16_t, 256>& weights_;
};

// Without a background of the coverage's size the erased area becomes transparent.
class ShowNothing : public bitmap::wBitmap::Merger {
 public:
  explicit ShowNothing(const std::array<int16_t, 256>& weights) : weights_(weights) {}
  void operator()(uint8_t* dstData, int dstOffset, uint8_t* srcData, int srcOffset, int count, int, int) override {
    uint32_t* target = reinterpret_cast<uint32_t*>(dstData) + dstOffset;
    const uint8_t* coverage = srcData + srcOffset;
    for (int i = 0; i < count; ++i) {
      const uint8_t c = coverage[i];
      // With background 0, kg is 0 and e equals kt, so the colour stays and the alpha shrinks: an
      // opaque pixel under coverage 155 has weight 100 and ends with alpha 100.
      if (c != 0) target[i] = showThrough(target[i], 0, static_cast<uint32_t>(weights_[c]));
    }
  }

 private:
  const std::array<int16_t, 256>& weights_;
};

}  // namespace

// ---- The tool. ----

StrokeEraser::EraserToolInfo::EraserToolInfo(Ptr<bitmap::wBitmap32> background)
    : ToolInfo(kEraser, kReleaseDelay), background_(std::move(background)) {}

void StrokeEraser::EraserToolInfo::prepare(StrokeWorker* worker, int width, int height) {
  ToolInfo::prepare(worker, width, height);
  // The returned pointer is dropped because the cache keeps the bitmap; a stroke built later with
  // the same size gets it from there.
  StrokeEraser::getCalcBitmap(worker, width, height);
}

Ptr<Stroke> StrokeEraser::EraserToolInfo::createStroke(StrokeWorker* worker, Ptr<LineInfo> lineInfo,
                                                       const Matrix23& pageToView) {
  if (!lineInfo) return nullptr;
  Ptr<StrokeEraser> stroke =
      Stroke::make<StrokeEraser>(worker, width(), height(), lineInfo->width(), pageToView, background_);
  logInfo(QX_HERE, kCategory, "create Stroke %x", addressOf(stroke.get()));
  return stroke;
}

Ptr<Stroke> StrokeEraser::EraserToolInfo::createPalmStroke(StrokeWorker* worker, const Matrix23& pageToView) {
  // Width 0 makes process and showCursor take each point's width from the contact size instead.
  Ptr<StrokeEraser> stroke = Stroke::make<StrokeEraser>(worker, width(), height(), 0.0f, pageToView, background_);
  logInfo(QX_HERE, kCategory, "create Stroke 2 %x", addressOf(stroke.get()));
  return stroke;
}

Bytes StrokeEraser::toolBytes() {
  Bytes bytes(1);
  bytes.data()[0] = 0;
  return bytes;
}

Ptr<ToolInfo> StrokeEraser::createToolInfo(Ptr<bitmap::wBitmap32> background) {
  return new EraserToolInfo(std::move(background));
}

Ptr<wCalcBitmap8> StrokeEraser::getCalcBitmap(StrokeBitmapCache* cache, int width, int height) {
  return ToolInfo::getCalcBitmap(cache, width, height, kCategory);
}

void StrokeEraser::install() { ToolInfo::install(ToolInfo::kEraser, &makeToolInfo); }

void StrokeEraser::eraseFootprint(const Matrix23& pageToView, const CArray<QuilloraWidthPoint>& path, float scale,
                                  float edge, bitmap::wBitmap* target, const IRect& clip) {
  bitmap::eraseFootprint(pageToView, path, scale, edge, target, clip);
}

// ---- The stroke. ----

StrokeEraser::Drawable::Drawable(const Matrix23& pageToView, Ptr<wCalcBitmap8> coverage,
                                 Ptr<bitmap::wBitmap32> background)
    : mapping(pageToView),
      coverage(std::move(coverage)),
      background(std::move(background)),
      halfScale(DrawableStroke::scaleOf(pageToView) * 0.5f) {
  for (int i = 0; i < 256; ++i) weights[static_cast<size_t>(i)] = static_cast<int16_t>(255 - i);
  // The member is named through this because the parameter of the same name hides it and has been
  // moved from. The bitmap is shared through the worker's cache, so marks of an earlier stroke
  // must go.
  if (this->coverage) this->coverage->Clear();
}

StrokeEraser::StrokeEraser(StrokeWorker* worker, int32_t width, int32_t height, float eraserWidth,
                           const Matrix23& pageToView, Ptr<bitmap::wBitmap32> background)
    : Stroke(worker, width, height, kReleaseDelay),
      eraserWidth_(eraserWidth),
      drawable_(pageToView, getCalcBitmap(worker, width, height), std::move(background)) {}

StrokeEraser::~StrokeEraser() { logInfo(QX_HERE, kCategory, "destory Stroke %x", addressOf(this)); }

void StrokeEraser::showCursor(uint32_t id, float x, float y, float size) {
  // Creates the contact's entry, zeroed and with an empty path, on first use. The id is cut to the
  // 8 bits that key the map.
  IdArrayQuilloraPoint& contact = contacts_[static_cast<uint8_t>(id)];
  contact.cursorVisible = 1;
  const PointF page = mapping().map(x, y);
  const PointF view = drawable_.mapping.map(page);
  contact.cursorX = view.x;
  contact.cursorY = view.y;
  // Both cases match the radius renderPath draws. With width 10 and 3 pixels per page unit,
  // halfScale is 1.5 and the radius 15; without a fixed width, the contact size itself is the
  // radius.
  contact.cursorRadius = eraserWidth_ > 0.0f ? eraserWidth_ * drawable_.halfScale : size;
}

void StrokeEraser::down(uint32_t id, float x, float y, float size, uint32_t tick) {
  // Clamped before the base class sees it, so that the point passed on and the cursor use the same
  // size.
  size = clampSize(size);
  Stroke::down(id, x, y, size, tick);
  // Asked after the base call, which settles whether this contact is down; a refused touch gets no
  // cursor.
  if (!isDown(id) || !acceptsInput()) return;
  os::MutexLock lock(renderMutex());
  showCursor(id, x, y, size);
}

void StrokeEraser::move(uint32_t id, float x, float y, float size, uint32_t tick) {
  size = clampSize(size);
  Stroke::move(id, x, y, size, tick);
  if (!isDown(id) || !acceptsInput()) return;
  os::MutexLock lock(renderMutex());
  showCursor(id, x, y, size);
}

void StrokeEraser::up(uint32_t id, float x, float y, float size, uint32_t tick) {
  Stroke::up(id, x, y, clampSize(size), tick);
  os::MutexLock lock(renderMutex());
  // Looked up with find, so that lifting an unknown contact creates no entry. The path stays, as
  // commit needs it.
  const auto it = contacts_.find(static_cast<uint8_t>(id));
  if (it != contacts_.end()) it->second.cursorVisible = 0;
}

void StrokeEraser::cancel(uint32_t id, uint32_t tick) {
  // Has to be read before Stroke::cancel, which ends the touch and would make isDown useless here.
  const bool underWay = acceptsInput() && isDown(id);
  Stroke::cancel(id, tick);
  if (!underWay) return;
  os::MutexLock lock(renderMutex());
  const auto it = contacts_.find(static_cast<uint8_t>(id));
  if (it == contacts_.end()) return;
  IdArrayQuilloraPoint& contact = it->second;
  CArray<QuilloraWidthPoint>& path = contact.path;
  // The touch under way: the points after the last one that ended a touch, last first.
  int start = path.GetSize();
  while (start > 0 && path[start - 1].flag == 0) --start;
  for (int i = path.GetUpperBound(); i >= start; --i) {
    const QuilloraWidthPoint& p = path[i];
    // Reaches a full width each way, twice the radius: a point at 50 with width 10 erases 45 to 55
    // and adds 40 to 60 to the box.
    cancelArea_.unite(p.x - p.width, p.y - p.width, p.x + p.width, p.y + p.width);
  }
  path.RemoveAt(start, path.GetSize() - start);
  const float r = contact.cursorRadius;
  // Rounded outwards to cover partly touched pixels: centre 50.5 and radius 10 give 40 to 62.
  // Uniting keeps the cursors of earlier cancels that the worker has not handled yet.
  cancelCursor_.uniteBounds(bitmap::truncToInt(std::floor(contact.cursorX - r)),
                            bitmap::truncToInt(std::floor(contact.cursorY - r)),
                            bitmap::ceilToInt(contact.cursorX + r) + 1, bitmap::ceilToInt(contact.cursorY + r) + 1);
  contact.cursorVisible = 0;
  // The touch's last point will not arrive to reset this, and process would go on reporting a
  // touch under way.
  contact.active = 0;
  // An entry that still holds earlier, finished touches is kept, since their points belong to the
  // final path.
  if (path.IsEmpty()) contacts_.erase(it);
  wakeWorker(tick);
}

IRect StrokeEraser::clearCancelled() {
  IRect box;
  // Equal edges count as filled, because a lone point of width 0 gives a box without extent.
  if (cancelArea_.right >= cancelArea_.left && cancelArea_.bottom >= cancelArea_.top) {
    wCalcBitmap8* coverage = drawable_.coverage.get();
    const PointF a = drawable_.mapping.map(cancelArea_.left, cancelArea_.top);
    const PointF b = drawable_.mapping.map(cancelArea_.right, cancelArea_.bottom);
    // The soft rim reaches a little beyond the points' squares.
    const int32_t rim = bitmap::ceilToInt(drawable_.feather) + 1;
    const int32_t w = coverage ? coverage->width() : width();
    const int32_t h = coverage ? coverage->height() : height();
    // Taking the smaller and larger of the two mapped corners keeps the box upright when the
    // mapping flips an axis. With feather 1 the rim is 2 pixels, and the result is cut to the
    // bitmap.
    const IRect cleared(std::max(bitmap::truncToInt(std::min(a.x, b.x)) - rim, 0),
                        std::max(bitmap::truncToInt(std::min(a.y, b.y)) - rim, 0),
                        std::min(bitmap::truncToInt(std::max(a.x, b.x)) + rim, w),
                        std::min(bitmap::truncToInt(std::max(a.y, b.y)) + rim, h));
    cancelArea_ = RectF::empty();
    if (cleared.left < cleared.right && cleared.top < cleared.bottom) {
      if (coverage) {
        coverage->FillRect(cleared.left, cleared.top, cleared.right - cleared.left, cleared.bottom - cleared.top, 0);
      }
      // What the other touches erased there stays erased.
      for (auto& entry : contacts_) renderPath(entry.second.path, 0, cleared);
      box = cleared;
    }
  }
  // Handled apart from the path's area: a touch cancelled before any of its points was processed
  // leaves a cursor to wipe but no coverage to clear.
  if (!cancelCursor_.isEmpty()) {
    box.unite(cancelCursor_);
    cancelCursor_ = IRect::empty();
  }
  return box;
}

// The first point of a run becomes a disc and later ones a band from the point before. Flags 0, 1,
// 0 give a disc, a band to the second point, and a separate disc for the third.
IRect StrokeEraser::renderPath(const CArray<QuilloraWidthPoint>& path, int first, const IRect& clip) {
  IRect drawn;
  wCalcBitmap8* coverage = drawable_.coverage.get();
  if (!coverage || first >= path.GetSize()) return drawn;
  const float feather = drawable_.feather;
  // Looks back one point, so drawing can resume in the middle of a path, as process does with each
  // newly added point.
  bool runEnded = first < 1 || path[first - 1].flag != 0;
  PointF previous = runEnded ? PointF{0.0f, 0.0f} : drawable_.mapping.map(path[first - 1].x, path[first - 1].y);
  for (int i = std::max(first, 0); i < path.GetSize(); ++i) {
    const QuilloraWidthPoint& point = path[i];
    const PointF p = drawable_.mapping.map(point.x, point.y);
    const float r = point.width * drawable_.halfScale;
    // The soft rim counts in the clip test; otherwise a shape touching the clip with its rim alone
    // would be left out.
    const float m = r + feather;
    if (runEnded) {
      if (meets(p.x - m, p.y - m, p.x + m, p.y + m, clip)) {
        IRect box;
        coverage->DrawCircle1(box, p.x, p.y, r, feather, nullptr);
        drawn.unite(box);
      }
    } else if (p != previous) {
      if (meets(std::min(previous.x, p.x) - m, std::min(previous.y, p.y) - m, std::max(previous.x, p.x) + m,
                std::max(previous.y, p.y) + m, clip)) {
        IRect box;
        // Both ends take the new point's radius, so a change of width applies to the whole band.
        coverage->DrawLine(box, previous.x, previous.y, r, p.x, p.y, r, feather, nullptr);
        drawn.unite(box);
        // Adds the square around the band's starting end, cut to the bitmap, to the box that
        // DrawLine reported.
        drawn.uniteBounds(std::max(bitmap::ceilToInt(previous.x - r), 0),
                          std::max(bitmap::ceilToInt(previous.y - r), 0),
                          std::min(bitmap::ceilToInt(previous.x + r), coverage->width()),
                          std::min(bitmap::ceilToInt(previous.y + r), coverage->height()));
      }
    }
    // Updated even when the shape missed the clip, so that the next band starts at the right
    // place.
    previous = p;
    runEnded = point.flag != 0;
  }
  return drawn;
}

// Returns 0 when no point is waiting and no contact is in mid-touch, and 1 while a touch is open
// or once the stroke is released or unbound.
int StrokeEraser::process() {
  if (isReleased()) return 1;
  while (isBound()) {
    // Taken anew on each pass, which lets the UI thread in between two points.
    os::MutexLock lock(renderMutex());
    // Runs ahead of each point, so a cancel made while points are waiting takes effect before the
    // next one is drawn.
    const IRect cleared = clearCancelled();
    if (!cleared.isEmpty()) {
      growContactBox(0, cleared);
      requestUpdate(0);
    }
    InputPt input;
    if (!popPoint(input)) {
      for (const auto& entry : contacts_) {
        if (entry.second.active) return 1;
      }
      return 0;
    }
    IdArrayQuilloraPoint& contact = contacts_[input.id];
    float width = eraserWidth_;
    // Inverse of the radius formula in renderPath: size 30 with halfScale 1.5 stores width 20,
    // which is drawn with radius 30 again. A zero scale gives width 0 instead of a division by
    // zero.
    if (!(width > 0.0f)) width = drawable_.halfScale > 0.0f ? input.size / drawable_.halfScale : 0.0f;
    const int32_t flag = input.isLast() ? 1 : 0;
    const PointF page = mapping().map(input.x, input.y);
    const int index = contact.path.Add(QuilloraWidthPoint{flag, page.x, page.y, width});
    contact.active = 1 - flag;
    // Draws just the new point, since index is its place in the path and the earlier ones are
    // already in the coverage.
    growDirty(input.id, renderPath(contact.path, index, IRect::unbounded()));
    // Also after a point that drew nothing: the box may hold where the cursor was.
    if (!contactBox(input.id).isEmpty()) requestUpdate(input.id);
  }
  return 1;
}

void StrokeEraser::onDraw(bitmap::wSingleBufferBitmap* target, int, document::QuilloraArchive*, IRect& area, int dx,
                          int dy) {
  wCalcBitmap8* coverage = drawable_.coverage.get();
  // The mergers treat target pixels as 32-bit values, so any other depth has to be turned away
  // here.
  if (!target || !coverage || target->bitsPerPixel() != 32 || area.isEmpty()) return;
  const int x = area.left;
  const int y = area.top;
  const int w = area.right - area.left;
  const int h = area.bottom - area.top;
  bitmap::wBitmap32* background = drawable_.background.get();
  // Sizes must agree because the same x and y address both bitmaps.
  if (background && background->width() == coverage->width() && background->height() == coverage->height()) {
    ShowBackground merger(drawable_.weights);
    // dx and dy shift the target side alone: with area.left 40 and dx -10, column 40 of the
    // coverage lands in column 30 of the target.
    bitmap::wBitmap::merge2(target, x + dx, y + dy, w, h, coverage, background, x, y, merger);
  } else {
    ShowNothing merger(drawable_.weights);
    bitmap::wBitmap::merge(target, x + dx, y + dy, w, h, coverage, x, y, merger);
  }
}

void StrokeEraser::onDrawOverlay(bitmap::wSingleBufferBitmap* target, IRect& area, int dx, int dy) {
  // area is both input and result, so the given box is saved before it is emptied to collect what
  // the cursors cover.
  const IRect given = area;
  area = IRect::empty();
  if (!target) return;
  for (const auto& entry : contacts_) {
    const IdArrayQuilloraPoint& contact = entry.second;
    // Goes by the processed path, not by cursorVisible: a contact gets no cursor before its first
    // point is processed, and loses it once the last stored point ends a run.
    if (contact.path.IsEmpty() || contact.path[contact.path.GetUpperBound()].flag != 0) continue;
    IRect drawn(given.left + dx, given.top + dy, given.right + dx, given.bottom + dy);
    if (!target->DrawCursor(contact.cursorX + static_cast<float>(dx), contact.cursorY + static_cast<float>(dy),
                            contact.cursorRadius, kCursorColour, &drawn)) {
      continue;
    }
    if (drawn.left < drawn.right && drawn.top < drawn.bottom) {
      // Shifted back by dx and dy, since the caller's area is in view coordinates and the drawn
      // box in the target's.
      area.unite(IRect(drawn.left - dx, drawn.top - dy, drawn.right - dx, drawn.bottom - dy));
    }
  }
}

IRect StrokeEraser::takeDirtyRect(int level) {
  IRect box = Stroke::takeDirtyRect(level);
  if (level < 0 || level >= kContactLevels) return box;
  os::MutexLock lock(renderMutex());
  const auto it = contacts_.find(static_cast<uint8_t>(level));
  // Entries outlive their touch, so finding one does not mean that its cursor is showing.
  if (it == contacts_.end() || !it->second.cursorVisible) return box;
  const IdArrayQuilloraPoint& c = it->second;
  const IRect cursor(std::max(bitmap::ceilToInt(c.cursorX - c.cursorRadius), 0),
                     std::max(bitmap::ceilToInt(c.cursorY - c.cursorRadius), 0),
                     std::min(bitmap::ceilToInt(c.cursorX + c.cursorRadius), width()),
                     std::min(bitmap::ceilToInt(c.cursorY + c.cursorRadius), height()));
  if (cursor.isEmpty()) return box;
  box.unite(cursor);
  // process posts an update when this box is not empty, so even a point that draws nothing gets
  // the old cursor wiped.
  growContactBox(level, cursor);
  return box;
}

int StrokeEraser::control(int code, JObject* arg) {
  // dynamic_cast gives null for a null argument, which therefore answers 0.
  return code == -1 && dynamic_cast<EraserToolInfo*>(arg) != nullptr ? 1 : 0;
}

void StrokeEraser::free() {
  if (isFreed()) return;
  // Must precede Stroke::free, as the stroke is unbound after that.
  reportLastUpdateAndRelease();
  Stroke::free();
  logInfo(QX_HERE, kCategory, "free Stroke");
}

CArray<QuilloraWidthPoint> StrokeEraser::collectPath(bool endStoredRuns) {
  CArray<QuilloraWidthPoint> path;
  for (auto& entry : contacts_) {
    CArray<QuilloraWidthPoint>& points = entry.second.path;
    if (points.IsEmpty()) continue;
    // Closing the stored run also stops onDrawOverlay from drawing this contact's cursor, and a
    // later cancel no longer takes these points back.
    if (endStoredRuns) points[points.GetUpperBound()].flag = 1;
    const int first = path.GetSize();
    path.Append(points);
    // Without the flag, the next contact's first point would be joined to this one by a band. With
    // 3 points copied before and 2 appended, first is 3 and index 4 is flagged.
    path[first + points.GetUpperBound()].flag = 1;
  }
  return path;
}

CArray<QuilloraWidthPoint> StrokeEraser::wholePath() {
  os::MutexLock lock(renderMutex());
  // Leaves the stored flags alone, so a touch still under way goes on as one run.
  return collectPath(false);
}

bool StrokeEraser::contactOf(uint32_t id, IdArrayQuilloraPoint& out) {
  os::MutexLock lock(renderMutex());
  const auto it = contacts_.find(static_cast<uint8_t>(id));
  if (it == contacts_.end()) return false;
  out = it->second;
  return true;
}

void StrokeEraser::handOverPath(Stroke* target) {
  if (!target) return;
  CArray<QuilloraWidthPoint> path;
  {
    os::MutexLock lock(renderMutex());
    // The lock ends with this block, so it is not held while the target applies the path.
    path = collectPath(true);
  }
  target->applyEraserPath(path);
}

void StrokeEraser::commit(document::QuilloraArchive* archive) {
  if (!archive || isFreed()) return;
  Ptr<document::QuilloraPage> page = archive->getEditPage(false);
  if (!page) return;
  Ptr<document::QuilloraDocument> doc = archive->getEditDocument(false);
  if (!doc) return;
  CArray<QuilloraWidthPoint> path;
  int32_t workWidth = width();
  int32_t workHeight = height();
  {
    os::MutexLock lock(renderMutex());
    // Copied under the lock so that the slow work on the objects runs without it and does not
    // block the worker.
    path = collectPath(true);
    if (drawable_.coverage) {
      workWidth = drawable_.coverage->width();
      workHeight = drawable_.coverage->height();
    }
  }
  if (path.IsEmpty()) return;
  // One scratch bitmap for all objects; without one the objects keep the path uncut.
  Ptr<bitmap::wBitmap8> work = bitmap::wBitmap8::create(workWidth, workHeight);
  bool changed = false;
  // Runs downwards because removeObject(i) shifts the objects above i: after removing 3 of 0 to 4,
  // the indices 2 to 0 still to visit are unchanged.
  for (int i = page->count() - 1; i >= 0; --i) {
    Ptr<document::QuilloraObject> object = page->get(i);
    if (!object || (object->flags() & document::QuilloraObject::kFlagEraserSkips) != 0) continue;
    Ptr<document::QuilloraObject> result = object->erase(path, drawable_.mapping, work.get());
    // erase answers with the same object when the path leaves it as it is, and with null when
    // nothing remains.
    if (result == object) continue;
    if (!result) {
      page->removeObject(i);
      logInfo(QX_HERE, "QX", "removed a object");
      changed = true;
      continue;
    }
    // Id 0 marks a result the archive does not hold yet. If it cannot be added, the page keeps the
    // old object and this one does not count as a change.
    if (result->id() == 0 && !archive->addObject(result)) continue;
    page->setObject(i, result);
    changed = true;
  }
  if (changed) archive->commitPageEdit(page, doc);
}

}  // namespace stroke
}  // namespace quillora
