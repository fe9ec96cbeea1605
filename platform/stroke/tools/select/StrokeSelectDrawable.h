// The select tool's display side: the lasso dots that trail a finger, the image of the
// selected objects, and the animated dashed outline over it. It holds the chain of
// transforms that shows a move or a zoom without touching the page: the selected objects
// are drawn once into a 16-bit image, which each frame resamples through a view-pixel
// transform until the gesture ends.
//
// Owned by its StrokeSelect. The dot operations and setGestureTransform run on the worker
// thread (under the stroke's renderMutex); the rest on the UI thread. The transforms and
// the selection bounds are guarded by the transform lock, held only to read or write them.
#pragma once

#include <cstdint>

#include "os/EventLock.h"
#include "os/ThreadAnnotations.h"
#include "platform/IRect.h"
#include "platform/JObject.h"
#include "platform/Matrix23.h"
#include "platform/bitmap/wBitmap16.h"
#include "platform/archive/QuilloraArchive.h"
#include "platform/stroke/tools/select/StrokeSelect.h"
#include "platform/stroke/engine/wCalcBitmap8.h"

namespace quillora {
namespace stroke {

class StrokeSelect::Drawable {
 public:
  // Outer radius of a lasso dot, view pixels.
  static constexpr float kDotRadius = 5.0f;

  // Clears the whole coverage bitmap (dots of an earlier stroke are not in its record of
  // touched pixels); the selection image has the coverage's size.
  Drawable(const Matrix23& pageToView, Ptr<wCalcBitmap8> coverage, StrokeSelect* stroke);
  ~Drawable();
  Drawable(const Drawable&) = delete;
  Drawable& operator=(const Drawable&) = delete;

  // Worker thread, renderMutex held: lays dots every dotSpacing view pixels along the
  // contact's path to page point p (and, on the contact's last point, back towards its
  // first dot), and marks the record movedAway once p is dotSpacing from its first dot.
  // The box drawn.
  IRect addLassoDots(IdArrayQuilloraPoint& record, const document::QuilloraPoint& p);
  // Removes the dots of contact id and clears their squares from the coverage (parts of
  // other contacts' dots there go too). The box cleared, clamped to the coverage.
  IRect eraseLassoDots(uint8_t id);
  // The view box where the selection is shown now; empty when nothing is.
  IRect selectionFrameBox();
  // Every transform but the latest gesture's back to the identity; clearBounds forgets
  // the image's area too.
  void resetTransforms(bool clearBounds);
  // Worker thread: the gesture so far as a transform of page units, G = translation by
  // -pivot, scaling by scale, translation by pivot + (dx, dy), shown from the next
  // composite. The view box where the selection will be shown.
  IRect setGestureTransform(float dx, float dy, float pivotX, float pivotY, float scale);
  // UI thread: draws the selected objects in grey into the image, moved by the pending
  // transform.
  void drawSelectionLayer(document::QuilloraArchive* archive);
  // UI thread: the selection image with its dashes onto target (the stroke's draw, layer
  // 0x80); redraws the image first when it is dirty.
  void drawSelection(bitmap::wSingleBufferBitmap* target, document::QuilloraArchive* archive, const IRect& area, int dx,
                     int dy);
  // UI thread: the lasso dots onto target (the stroke's drawOverlay); area becomes empty.
  void DrawCursor(bitmap::wSingleBufferBitmap* target, IRect& area, int dx, int dy);

  // The transform shown on the selection and not yet applied to the page.
  Matrix23 pendingTransform();
  const Matrix23& pageToView() const { return pageToView_; }
  // UI thread.
  void setLayerDirty() { layerDirty_ = 1; }
  bool layerDirty() const { return layerDirty_ != 0; }
  const bitmap::wBitmap16* layer() const { return layer_.get(); }
  wCalcBitmap8* coverage() const { return coverage_.get(); }
  IRect selectionBounds();

 private:
  // Draws one dot at view point n; its box.
  IRect drawDot(const PointF& n);
  // Lays dots from the record's last dot towards target, dotSpacing apart.
  void walkDots(IdArrayQuilloraPoint& record, const PointF& target, IRect& box);
  // The box of bounds mapped by m (corners floored, right and bottom + 1), clamped to the
  // coverage.
  IRect boxOf(const Matrix23& m, const IRect& bounds) const;

  const Matrix23 pageToView_;
  Matrix23 viewToPage_;
  os::EventLock lock_;
  Matrix23 layerTransform_ GUARDED_BY(lock_);    // the pending transform the image was last drawn with
  Matrix23 pendingTransform_ GUARDED_BY(lock_);  // page units; shown, not yet applied to the page
  Matrix23 nextTransform_ GUARDED_BY(lock_);     // layerTransform_ followed by the latest gesture
  bool nextPending_ GUARDED_BY(lock_) = false;   // nextTransform_ is newer than pendingTransform_
  IRect selectionBounds_ GUARDED_BY(lock_);      // view pixels the image covers
  Matrix23 displayTransform_ GUARDED_BY(lock_);  // view pixels: where the image was drawn to where it is shown
  Matrix23 displayInverse_ GUARDED_BY(lock_);

  Ptr<wCalcBitmap8> coverage_;    // counted; the worker's shared coverage bitmap
  Ptr<bitmap::wBitmap16> layer_;  // counted; the selection image; UI thread
  int32_t layerDirty_ = 1;        // UI thread
  StrokeSelect* stroke_;          // not owned; the owner
};

}  // namespace stroke
}  // namespace quillora
