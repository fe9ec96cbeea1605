// The part of every pen's live stroke that does not depend on its point type: the line
// style, the eraser points handed over while the stroke is live, the area a cancel left to
// redraw, the live renderer, and the operations that use only those: drawing onto the
// view, the eraser hand-over, the tool check, free, and commit (the archive's sequence
// that stores the finished stroke as a page object). PenStroke<Point> adds the contacts.
//
// Threads: the UI thread builds, feeds, cancels, draws, commits and frees the stroke; the
// worker thread renders in process. Everything here except the line style and the
// renderer (fixed once built) is guarded by the render mutex.
#pragma once

#include <cstdint>

#include "classlib/CArray.h"
#include "platform/IRect.h"
#include "platform/JObject.h"
#include "platform/document/QuilloraObject.h"
#include "platform/document/QuilloraPoint.h"
#include "platform/stroke/engine/DrawableStroke.h"
#include "platform/stroke/engine/LineInfo.h"
#include "platform/stroke/engine/Stroke.h"
#include "platform/stroke/engine/ToolInfo.h"

namespace quillora {
namespace stroke {

class PenStrokeBase : public Stroke {
 public:
  // 1 for code -1 with a ToolInfo of this pen (isOwnToolInfo) of the stroke's release
  // delay: the view keeps the stroke for that tool. 0 otherwise.
  int control(int code, JObject* arg) override;
  // UI thread. Clears path (page coordinates) from the live coverage at once and keeps it,
  // so that ink drawn later under it stays erased and the stored object carries the cut.
  // The previous path is ended first: the two are never joined. Posts no update (the
  // eraser's own stroke reports the erased area).
  void applyEraserPath(const CArray<document::QuilloraWidthPoint>& path) override;
  // Reports the last update and the release when still due, then unbinds.
  void free() override;
  // UI thread. Stores the finished contacts as one page object through the archive:
  // addObject, insert on top of the edit page, commitPage, replacePage at the edit
  // document's page index, commitDocument. Nothing without an archive, after free,
  // without an edit page or document, or when there is no point (a stroke cancelled
  // away) or the eraser points handed over leave nothing (traced "removed a my object").
  // The contacts stay as they are, their last points flagged.
  void commit(document::QuilloraArchive* archive) override;

  // The line style given at construction; never null.
  const LineInfo* lineInfo() const { return lineInfo_.get(); }

 protected:
  // Traces "create Stroke" under category (a string constant, the pen tag). lineInfo is
  // not null (the ToolInfo makes no stroke without one).
  PenStrokeBase(StrokeWorker* worker, int32_t width, int32_t height, int16_t releaseDelay, Ptr<LineInfo> lineInfo,
                const char* category);
  // Traces "destory Stroke".
  ~PenStrokeBase() override;

  // ---- What each pen supplies. ----
  // Whether info is this pen's ToolInfo (a dynamic type test).
  virtual bool isOwnToolInfo(const ToolInfo* info) const = 0;
  // The object the contacts make (each contact's last point then
  // flagged in the live array too); null when there is no point.
  virtual Ptr<document::QuilloraObject> buildObject() REQUIRES(renderMutex()) = 0;

  // The live renderer, set once by the pen's constructor before the stroke is bound.
  void setDrawable(Ptr<DrawableStroke> drawable) { drawable_ = drawable; }
  DrawableStroke* drawable() const { return drawable_.get(); }
  const char* category() const { return category_; }

  // ---- The eraser points handed over and the area a cancel left. ----
  const CArray<document::QuilloraWidthPoint>& erasePath() const REQUIRES(renderMutex()) { return erasePath_; }
  // Clears the kept eraser points from the live coverage inside box (coverage pixels).
  void eraseKeptPath(const IRect& box) REQUIRES(renderMutex());
  // Grows the area left to redraw by a removed point (page coordinates).
  void growCancelBox(float x, float y) REQUIRES(renderMutex());
  // The area left to redraw in coverage pixels, grown by margin on each side, and resets
  // it; the empty box when there is none.
  IRect takeCancelBox(float margin) REQUIRES(renderMutex());

  // Layer 0x80: the live renderer's composite; other layers draw nothing.
  void onDraw(bitmap::wSingleBufferBitmap* target, int layer, document::QuilloraArchive* archive, IRect& area, int dx,
              int dy) override REQUIRES(renderMutex());

 private:
  const Ptr<LineInfo> lineInfo_;  // counted
  const char* category_;          // not owned; static
  Ptr<DrawableStroke> drawable_;  // counted; owned by this stroke
  CArray<document::QuilloraWidthPoint> erasePath_ GUARDED_BY(renderMutex());  // page coordinates, in the order received
  // Page coordinates; empty while minX > maxX.
  float cancelMinX_ GUARDED_BY(renderMutex());
  float cancelMinY_ GUARDED_BY(renderMutex());
  float cancelMaxX_ GUARDED_BY(renderMutex());
  float cancelMaxY_ GUARDED_BY(renderMutex());
};

}  // namespace stroke
}  // namespace quillora
