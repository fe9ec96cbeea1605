/*
 * Gathers eraser points and cancelled areas while a pen stroke is live, then turns the finished
 * contacts into a page object. An eraser path cuts the live coverage at once and is kept, so that
 * commit can apply the same cut to the object it builds. growCancelBox and takeCancelBox collect
 * and hand out the region to redraw. The worker thread renders meanwhile, so the eraser points and
 * cancel bounds need the render mutex.
 */
#include "platform/stroke/engine/PenStrokeBase.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/Log.h"
#include "platform/PointF.h"
#include "platform/bitmap/ScanMath.h"
#include "platform/bitmap/wBitmap8.h"
#include "platform/archive/QuilloraArchive.h"

namespace quillora {
namespace stroke {
namespace {

// Minimums start at plus and maximums at minus infinity, so a first point (3, 5) replaces all four
// bounds and already counts as a box.
constexpr float kNoCancel = std::numeric_limits<float>::infinity();

}  // namespace

PenStrokeBase::PenStrokeBase(StrokeWorker* worker, int32_t width, int32_t height, int16_t releaseDelay,
                             Ptr<LineInfo> lineInfo, const char* category)
    : Stroke(worker, width, height, releaseDelay),
      lineInfo_(std::move(lineInfo)),
      category_(category),
      cancelMinX_(kNoCancel),
      cancelMinY_(kNoCancel),
      cancelMaxX_(-kNoCancel),
      cancelMaxY_(-kNoCancel) {
  logInfo(QX_HERE, category_, "create Stroke");
}

PenStrokeBase::~PenStrokeBase() { logInfo(QX_HERE, category_, "destory Stroke"); }

int PenStrokeBase::control(int code, JObject* arg) {
  if (code != -1) return 0;
  // A null arg or an object of another type makes the cast yield null, which answers 0.
  const auto* info = dynamic_cast<const ToolInfo*>(arg);
  return info && isOwnToolInfo(info) && info->releaseDelay() == releaseDelay() ? 1 : 0;
}

void PenStrokeBase::applyEraserPath(const CArray<document::QuilloraWidthPoint>& path) {
  os::MutexLock lock(renderMutex());
  // Done before the empty check, so even an empty path ends the previous one.
  if (!erasePath_.IsEmpty()) erasePath_[erasePath_.GetUpperBound()].flag = 1;
  if (path.IsEmpty()) return;
  if (drawable_) drawable_->eraseFootprint(path, IRect::unbounded());
  erasePath_.Append(path);
}

void PenStrokeBase::eraseKeptPath(const IRect& box) {
  if (drawable_ && !erasePath_.IsEmpty() && !box.isEmpty()) drawable_->eraseFootprint(erasePath_, box);
}

void PenStrokeBase::free() {
  if (isFreed()) return;
  // Must come before the stroke is marked freed: commit stores nothing once isFreed holds.
  reportLastUpdateAndRelease();
  Stroke::free();
  logInfo(QX_HERE, category_, "free Stroke");
}

void PenStrokeBase::growCancelBox(float x, float y) {
  cancelMinX_ = std::min(cancelMinX_, x);
  cancelMinY_ = std::min(cancelMinY_, y);
  cancelMaxX_ = std::max(cancelMaxX_, x);
  cancelMaxY_ = std::max(cancelMaxY_, y);
}

IRect PenStrokeBase::takeCancelBox(float margin) {
  if (!(cancelMaxX_ >= cancelMinX_ && cancelMaxY_ >= cancelMinY_)) return IRect::empty();
  const Matrix23 m = drawable_ ? drawable_->mapping() : Matrix23();
  // A mirrored mapping can swap the corners, so the bounds are sorted again below: a.x 10, b.x 4
  // and margin 2 give 2 to 13.
  const PointF a = m.map(cancelMinX_, cancelMinY_);
  const PointF b = m.map(cancelMaxX_, cancelMaxY_);
  cancelMinX_ = cancelMinY_ = kNoCancel;
  cancelMaxX_ = cancelMaxY_ = -kNoCancel;
  // Truncated toward zero as the coverage's own conversions, saturating far outside.
  return IRect(bitmap::truncToInt(std::min(a.x, b.x) - margin), bitmap::truncToInt(std::min(a.y, b.y) - margin),
               bitmap::truncToInt(std::max(a.x, b.x) + margin) + 1,
               bitmap::truncToInt(std::max(a.y, b.y) + margin) + 1);
}

void PenStrokeBase::onDraw(bitmap::wSingleBufferBitmap* target, int layer, document::QuilloraArchive*, IRect& area,
                           int dx, int dy) {
  if (layer != kInkLayer || !drawable_) return;
  drawable_->Draw(target, area, dx, dy);
}

void PenStrokeBase::commit(document::QuilloraArchive* archive) {
  if (!archive || isFreed()) return;
  Ptr<document::QuilloraPage> page = archive->getEditPage(false);
  if (!page) return;
  Ptr<document::QuilloraDocument> doc = archive->getEditDocument(false);
  if (!doc) return;
  Ptr<document::QuilloraObject> object;
  {
    // Building and cutting share one lock, so the contacts and eraser points cannot change in
    // between; the archive is changed only after the lock is let go.
    os::MutexLock lock(renderMutex());
    object = buildObject();
    if (object && !erasePath_.IsEmpty() && drawable_) {
      Ptr<bitmap::wBitmap8> work = bitmap::wBitmap8::create(width(), height());
      object = object->erase(erasePath_, drawable_->mapping(), work.get());
      if (!object) logInfo(QX_HERE, category_, "removed a my object");
    }
  }
  if (!object) return;
  page->insert(page->count(), object);
  archive->commitPageEdit(page, doc, {object});
}

}  // namespace stroke
}  // namespace quillora
