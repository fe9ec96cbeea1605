/*
 * Turns one finger's drag into a crop rectangle and, on request, into a cut-out picture. process
 * takes queued points on the worker thread and hands those of the drawing contact to addCorner,
 * which keeps at most two corners in corners_ and marks the changed area for redrawing. A lift
 * either reports the stroke or drops a rectangle too small to keep. The dashes move in a loop: a
 * redraw reaches onUpdated, which arms the pacer, whose onFrame asks for the next redraw.
 * setSource must come before cropResult, which fails without a background, and before snapping can
 * take effect.
 */
#include "platform/stroke/tools/crop/StrokeCrop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "classlib/CProfile.h"
#include "os/TickCount.h"
#include "platform/Log.h"
#include "platform/bitmap/ScanMath.h"
#include "platform/bitmap/wBitmap.h"
#include "platform/stroke/tools/select/SelectPaint.h"
#include "platform/stroke/tools/select/StrokeSelect.h"
#include "platform/stroke/engine/StrokeWorker.h"

namespace quillora {
namespace stroke {

using document::QuilloraPoint;

namespace {

Ptr<ToolInfo> makeToolInfo(const ToolInfo::Params& params) {
  return StrokeCrop::createToolInfo(params.cropFlags, params.cropFlags2);
}

int32_t toInt(float v) { return bitmap::truncToInt(v); }

}  // namespace

// ---- The tool. ----

void StrokeCrop::CropToolInfo::prepare(StrokeWorker* worker, int width, int height) {
  ToolInfo::prepare(worker, width, height);
  // The result is dropped on purpose: the StrokeCrop constructor asks for the same bitmap later,
  // to size its drawable.
  StrokeSelect::getCalcBitmap(worker, width, height);
}

Ptr<Stroke> StrokeCrop::CropToolInfo::createStroke(StrokeWorker* worker, Ptr<LineInfo>, const Matrix23& pageToView) {
  return Stroke::make<StrokeCrop>(worker, width(), height(), flags_, flags2_, pageToView);
}

Bytes StrokeCrop::toolBytes(uint8_t cropFlags, uint8_t cropFlags2) {
  Bytes bytes(3);
  bytes.data()[0] = kToolKind;
  bytes.data()[1] = cropFlags;
  bytes.data()[2] = cropFlags2;
  return bytes;
}

Ptr<ToolInfo> StrokeCrop::createToolInfo(uint8_t cropFlags, uint8_t cropFlags2) {
  return new CropToolInfo(cropFlags, cropFlags2);
}

void StrokeCrop::install() { ToolInfo::install(ToolInfo::kCrop, &makeToolInfo); }

// ---- The stroke. ----

StrokeCrop::StrokeCrop(StrokeWorker* worker, int32_t width, int32_t height, uint8_t cropFlags, uint8_t cropFlags2,
                       const Matrix23&)
    : Stroke(worker, width, height, -1), cropFlags_(cropFlags), cropFlags2_(cropFlags2) {
  logInfo(QX_HERE, kCategory, "create StrokeCrop");
  Ptr<wCalcBitmap8> coverage = StrokeSelect::getCalcBitmap(worker, width, height);
  drawable_.reset(coverage ? new Drawable(coverage->width(), coverage->height(), *this)
                           : new Drawable(width, height, *this));
  pacer_.reset(new FramePacer(SelectPaint::kDashPeriodMs, [this] { onFrame(); }));
}

StrokeCrop::~StrokeCrop() {
  logInfo(QX_HERE, kCategory, "destory StrokeCrop");
  // The pacer goes first because its callback captures this; the drawable holds a reference back
  // to the stroke as well.
  pacer_.reset();
  drawable_.reset();
  os::MutexLock lock(cornerLock_);
  corners_.clear();
  source_ = nullptr;
}

uint32_t StrokeCrop::now() const { return worker() ? worker()->clock().now() : os::tickCount(); }

std::vector<QuilloraPoint> StrokeCrop::corners() {
  os::MutexLock lock(cornerLock_);
  return corners_;
}

// Corners (50,30) and (10,80) in a large enough view give left 9, top 30, right 51, bottom 81:
// right and bottom are exclusive, so the frame column 50 and the frame row 80 are inside. A box
// that is empty after clipping becomes IRect::empty().
IRect StrokeCrop::rectangleBox(const QuilloraPoint& a, const QuilloraPoint& b) const {
  // The kept columns run up to the larger x exclusive and the frame lies one pixel
  // outside them; the frame rows are the corners' rows.
  const IRect box(std::max(toInt(std::min(a.x, b.x)) - 1, 0), std::max(toInt(std::min(a.y, b.y)), 0),
                  std::min(toInt(std::max(a.x, b.x)) + 1, drawable_->width()),
                  std::min(toInt(std::max(a.y, b.y)) + 1, drawable_->height()));
  return box.left < box.right && box.top < box.bottom ? box : IRect::empty();
}

// Returns 0 when the queue has run dry and 1 when the stroke is released or no longer bound.
int StrokeCrop::process() {
  while (isBound()) {
    // Once released the rectangle is the result: nothing moves it any more.
    if (isReleased()) return 1;
    InputPt input;
    if (!popPoint(input)) return 0;
    {
      os::MutexLock lock(cornerLock_);
      // A last point cannot claim the drag, so a stray lift while no contact is drawing falls
      // through to the test below and is dropped.
      if (cropContact_ == -1 && !input.isLast()) cropContact_ = input.id;
      // Every other finger is ignored.
      if (cropContact_ != input.id) continue;
    }
    if (cropFlags_ & kOff) continue;
    addCorner(input.id, QuilloraPoint{input.isLast() ? 1 : 0, input.x, input.y});
  }
  return 1;
}

void StrokeCrop::addCorner(uint8_t id, const QuilloraPoint& corner) {
  QuilloraPoint old0{}, old1{}, new0{}, new1{};
  bool hadRectangle;
  {
    os::MutexLock lock(cornerLock_);
    // A cancel took the contact while its point was on its way.
    if (cropContact_ != id) return;
    // One point makes no rectangle yet, so nothing is redrawn until the second arrives.
    if (corners_.empty()) {
      corners_.push_back(corner);
      anchorX_ = currentX_ = corner.x;
      anchorY_ = currentY_ = corner.y;
      return;
    }
    hadRectangle = corners_.size() >= 2;
    if (hadRectangle) {
      old0 = corners_[0];
      old1 = corners_[1];
    }
    // Keeps the start and replaces the previous moving corner, so corners_ never exceeds two
    // entries.
    corners_.resize(1);
    corners_.push_back(corner);
    currentX_ = corner.x;
    currentY_ = corner.y;
    IRect snapped;
    // The search starts from the raw anchor, not from corners_[0], which an earlier move may
    // already have snapped outward; feeding that back would let the rectangle creep larger with
    // every move.
    if ((cropFlags_ & kSnap) && source_ &&
        snapToContent(*source_, toInt(anchorX_), toInt(anchorY_), toInt(currentX_), toInt(currentY_), snapped)) {
      corners_[0] = QuilloraPoint{corners_[0].flag, static_cast<float>(snapped.left), static_cast<float>(snapped.top)};
      corners_[1] = QuilloraPoint{corner.flag, static_cast<float>(snapped.right), static_cast<float>(snapped.bottom)};
    }
    new0 = corners_[0];
    new1 = corners_[1];
  }
  // The rectangle it was too: where it shrank is dimmed again.
  IRect box = rectangleBox(new0, new1);
  if (hadRectangle) box.unite(rectangleBox(old0, old1));
  {
    // Taken only after the corner lock is released: drawing locks in the opposite nesting,
    // renderMutex first, so holding both here could deadlock.
    os::MutexLock lock(renderMutex());
    growContactBox(0, box);
  }
  requestUpdate(0);
  // The flag is 1 only for the lift; ordinary moves are finished here.
  if (!corner.flag) return;

  // Measured on the corners after snapping, so a 12 pixel drag that snapped out to 30 pixels
  // counts as a crop. One direction is enough: 25 by 3 is a crop, 19 by 19 a tap.
  if (std::fabs(new1.x - new0.x) >= tapLimit_ || std::fabs(new1.y - new0.y) >= tapLimit_) {
    logInfo(QX_HERE, kCategory, "crop %d,%d - %d,%d", toInt(new0.x), toInt(new0.y), toInt(new1.x), toInt(new1.y));
    if (worker()) worker()->reportStroke(this, TRUE);
    return;
  }
  // A tap: back to all dimmed, and the next touch starts a new rectangle.
  {
    os::MutexLock lock(cornerLock_);
    // Both resets are needed: -1 lets process accept another finger, and empty corners make its
    // first point a new anchor.
    cropContact_ = -1;
    corners_.clear();
  }
  {
    os::MutexLock lock(renderMutex());
    growContactBox(0, wholeView());
  }
  if (worker()) worker()->reportUpdate(this, 0);
}

void StrokeCrop::cancel(uint32_t id, uint32_t tick) {
  // Asked before Stroke::cancel, which ends the contact.
  const bool underWay = acceptsInput() && isDown(id);
  Stroke::cancel(id, tick);
  if (!underWay) return;
  {
    os::MutexLock lock(cornerLock_);
    // Another finger's cancel leaves the rectangle alone.
    if (cropContact_ != static_cast<int32_t>(id & 0xFF)) return;
    cropContact_ = -1;
    corners_.clear();
  }
  {
    os::MutexLock lock(renderMutex());
    growContactBox(0, wholeView());
  }
  if (worker()) worker()->reportUpdate(this, 0);
}

void StrokeCrop::commit(document::QuilloraArchive*) {}

// An argument of the wrong type becomes null in the dynamic_cast, and each of the three handlers
// answers null with false, hence 0.
int StrokeCrop::control(int code, JObject* arg) {
  switch (code) {
    case kSameTool:
      return isSameTool(dynamic_cast<const CropToolInfo*>(arg)) ? 1 : 0;
    case kSetSource:
      return setSource(dynamic_cast<bitmap::wBitmap32*>(arg)) ? 1 : 0;
    case kFillResult:
      return cropResult(dynamic_cast<StrokePictureParam*>(arg)) ? 1 : 0;
    default:
      return 0;
  }
}

bool StrokeCrop::isSameTool(const CropToolInfo* tool) const {
  return tool && tool->cropFlags() == cropFlags_ && tool->cropFlags2() == cropFlags2_;
}

bool StrokeCrop::setSource(bitmap::wBitmap32* picture) {
  if (!picture) return false;
  {
    os::MutexLock lock(cornerLock_);
    source_ = picture;
  }
  {
    os::MutexLock lock(renderMutex());
    growContactBox(0, wholeView());
  }
  if (worker()) worker()->reportUpdate(this, 0);
  return true;
}

bool StrokeCrop::cropResult(StrokePictureParam* param) {
  if (!param || (cropFlags_ & kOff)) return false;
  std::vector<QuilloraPoint> corners;
  Ptr<bitmap::wBitmap32> source;
  {
    // Corners and background are copied under one lock, so they belong together and the slow
    // cutting below runs without holding up the worker thread.
    os::MutexLock lock(cornerLock_);
    corners = corners_;
    source = source_;
  }
  // Emptied up front so that every failure from here on leaves the param without a picture; the
  // local Ptr keeps the given one alive for the copy.
  Ptr<bitmap::wBitmap32> given = std::move(param->picture);
  param->picture = nullptr;
  if (corners.size() < 2 || !source) return false;
  const int32_t left = toInt(std::min(corners[0].x, corners[1].x));
  const int32_t right = toInt(std::max(corners[0].x, corners[1].x));
  const int32_t top = toInt(std::min(corners[0].y, corners[1].y));
  const int32_t bottom = toInt(std::max(corners[0].y, corners[1].y));
  param->left = left;
  param->top = top;
  param->sourceWidth = source->width();
  param->sourceHeight = source->height();
  // Flags 0x38 give action 3, with kTransparent (0x08) set besides.
  param->action = (cropFlags_ >> kActionShift) & 7;
  if (param->action == StrokePictureParam::kClipboardWithBase64) {
    CProfile& profile = profile_ ? *profile_ : AfxGetProfile();
    if (profile.GetProfileInt(CString(L"General"), CString(L"CropBase64"), 0) == 0) {
      param->action = StrokePictureParam::kClipboard;
    }
  }
  if (!given) {
    logError(QX_HERE, kCategory, "no picture to crop");
    return false;
  }
  // Both edges count: left 10 and right 50 make 41 columns. The sum is done in 64 bits because the
  // difference of two int32_t values can overflow.
  const int64_t width = int64_t{right} - left + 1;
  const int64_t height = int64_t{bottom} - top + 1;
  Ptr<bitmap::wBitmap32> cut;
  if (width <= INT32_MAX && height <= INT32_MAX) {
    cut = bitmap::wBitmap32::create(static_cast<int>(width), static_cast<int>(height));
  }
  if (!cut) {
    logError(QX_HERE, kCategory, "no picture of %lld x %lld pixels", static_cast<long long>(width),
             static_cast<long long>(height));
    return false;
  }
  // What lies beyond the view's picture stays transparent.
  cut->FillRect(0, 0, cut->width(), cut->height(), 0);
  bitmap::wBitmap::copy(cut.get(), 0, 0, cut->width(), cut->height(), given.get(), left, top);
  if (cropFlags_ & kTransparent) makeBackgroundTransparent(*cut, param->backgroundColour);
  param->picture = cut;
  return true;
}

// Each redraw arms only one frame, so the dashes stop by themselves once the rectangle is gone or
// the stroke is released.
int StrokeCrop::onUpdated(int level) {
  if (level != 0 || isReleased() || isFreed() || (cropFlags_ & kOff) || !pacer_) return 0;
  bool shown;
  {
    os::MutexLock lock(cornerLock_);
    shown = corners_.size() >= 2;
  }
  if (shown) pacer_->schedule(now());
  return 0;
}

void StrokeCrop::onFrame() {
  if (isReleased() || isFreed() || !worker()) return;
  const std::vector<QuilloraPoint> shown = corners();
  if (shown.size() < 2) return;
  {
    os::MutexLock lock(renderMutex());
    growContactBox(0, rectangleBox(shown[0], shown[1]));
  }
  // On the UI thread the view redraws at once; its onUpdated arms the next frame.
  worker()->reportUpdate(this, 0);
}

void StrokeCrop::free() {
  if (isFreed()) return;
  // Must precede the reports below: the redraws they cause call onUpdated, which then finds no
  // pacer and arms nothing.
  pacer_.reset();
  // The view's answer to the release may free the stroke already.
  if (worker() && !isReleased()) worker()->reportStroke(this, TRUE);
  if (isFreed()) return;
  {
    os::MutexLock lock(renderMutex());
    growContactBox(0, wholeView());
  }
  if (worker()) {
    worker()->reportUpdate(this, 0);
    bool drawn;
    {
      // Read in its own scope so that renderMutex is free again before the report, whose redraw
      // may need it.
      os::MutexLock lock(renderMutex());
      drawn = !overallBox().isEmpty();
    }
    if (drawn) worker()->reportUpdate(this, kOverallLevel);
  }
  // Comes last because it unbinds the stroke, and the reports above go through worker().
  Stroke::free();
  logInfo(QX_HERE, kCategory, "free StrokeCrop");
}

void StrokeCrop::onDraw(bitmap::wSingleBufferBitmap* target, int layer, document::QuilloraArchive*, IRect& area, int dx,
                        int dy) {
  if (layer != kInkLayer || (cropFlags_ & kOff)) return;
  drawable_->modeRectangleDraw(target, area, dx, dy, SelectPaint::phaseAt(now()));
}

}  // namespace stroke
}  // namespace quillora
