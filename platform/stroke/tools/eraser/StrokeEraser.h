// The eraser tool. While the user erases, its path goes into the eraser worker's coverage
// bitmap and the view's background shows through it, so what is erased seems to vanish at
// once, with a round cursor under each contact. On release, commit runs the path over
// every object of the page that is not locked against erasing: each stays, is replaced by
// what remains of it, or goes. The input router keeps an eraser of its own for palms
// (eraser width 0: each point's width comes from the contact size), whose path is also
// handed to the live pen when it is released. Also the footprint routine that clears an
// eraser path from any bitmap (every pen's drawable and the objects' erasing use it).
//
// Threads: the UI thread builds, feeds, cancels, draws, commits and frees the stroke; the
// eraser worker's thread renders in process. The contacts, the area a cancel left to clear
// and the coverage are guarded by renderMutex.
#pragma once

#include <array>
#include <cstdint>
#include <map>

#include "classlib/CArray.h"
#include "platform/Bytes.h"
#include "platform/IRect.h"
#include "platform/Matrix23.h"
#include "platform/RectF.h"
#include "platform/bitmap/wBitmap32.h"
#include "platform/bitmap/wBitmap8.h"
#include "platform/document/QuilloraPoint.h"
#include "platform/stroke/engine/LineInfo.h"
#include "platform/stroke/engine/Stroke.h"
#include "platform/stroke/engine/StrokeBitmapCache.h"
#include "platform/stroke/engine/ToolInfo.h"
#include "platform/stroke/engine/wCalcBitmap8.h"

namespace quillora {
namespace stroke {

class StrokeEraser : public Stroke {
 public:
  // The category of the eraser's traces.
  static constexpr const char* kCategory = "StrokeEraser";
  static constexpr int16_t kReleaseDelay = 100;
  // Contact sizes are taken as this at most (view pixels).
  static constexpr float kMaxSize = 1000.0f;
  // The cursor drawn under each contact while it is down: translucent grey in a white rim.
  static constexpr uint32_t kCursorColour = 0x3F7F7F7F;

  class EraserToolInfo : public ToolInfo {
   public:
    // background: the view's background bitmap (its layer-1 page bitmap), shown where the
    // eraser passes; may be null (the erased area then becomes transparent).
    explicit EraserToolInfo(Ptr<bitmap::wBitmap32> background);
    // Remembers the size and has worker's cache make the coverage bitmap. UI thread.
    void prepare(StrokeWorker* worker, int width, int height) override;
    // An eraser as wide as lineInfo says (page units); null without a line style.
    Ptr<Stroke> createStroke(StrokeWorker* worker, Ptr<LineInfo> lineInfo, const Matrix23& pageToView) override;
    // The input router's palm eraser: each point as wide as its contact size. Virtual so
    // that a test can hand the router a stand-in.
    virtual Ptr<Stroke> createPalmStroke(StrokeWorker* worker, const Matrix23& pageToView);

    bitmap::wBitmap32* background() const { return background_.get(); }

   private:
    Ptr<bitmap::wBitmap32> background_;  // counted
  };

  // The state of one contact id.
  struct IdArrayQuilloraPoint {
    int32_t cursorVisible;  // 1 from the contact's down or move until its up
    float cursorX;          // cursor centre and radius, coverage pixels
    float cursorY;
    float cursorRadius;
    int32_t active;  // 1 while the last point processed was not the contact's last one
    // The points processed, page coordinates; width in page units; flag 1 ends a touch.
    CArray<document::QuilloraWidthPoint> path;
  };

  // The live renderer's state: where the path goes and what shows through it.
  struct Drawable {
    Drawable(const Matrix23& pageToView, Ptr<wCalcBitmap8> coverage, Ptr<bitmap::wBitmap32> background);
    Matrix23 mapping;                   // page coordinates to coverage pixels
    Ptr<wCalcBitmap8> coverage;         // counted; the worker's shared one, cleared when built
    Ptr<bitmap::wBitmap32> background;  // counted; may be null
    float halfScale;                    // half the view pixels per page unit
    float feather = 1.0f;               // soft rim of the path, coverage pixels
    std::array<int16_t, 256> weights;   // 255 - coverage: how much of the old pixel stays
  };

  // The eraser's tool id: the one byte 0.
  static Bytes toolBytes();
  // The eraser's ToolInfo (what ToolInfo::createEraser gives once installed).
  static Ptr<ToolInfo> createToolInfo(Ptr<bitmap::wBitmap32> background);
  // The coverage bitmap of a view of that size from cache, made and kept there on a miss
  // (traced "create calcBitmap").
  static Ptr<wCalcBitmap8> getCalcBitmap(StrokeBitmapCache* cache, int width, int height);
  // Installs the eraser's tool factory (ToolInfo::createEraser). Any thread.
  static void install();

  // Clears path from target. path is in page coordinates, each point with its own eraser
  // width and a flag that ends its run; pageToView maps it to target pixels and scale is
  // the view's pixels per page unit, so a point clears a disc of radius
  // width * scale * 0.5 with a soft rim of width edge. The first point of each run clears
  // a disc, the others the band from the previous point. Shapes that miss clip (in target
  // pixels; an unbounded box clears everywhere) are skipped; the others are erased whole.
  // target is any bitmap of the family: a coverage mask, or the 32-bit scratch in which
  // a picture is drawn. Nothing without a target.
  static void eraseFootprint(const Matrix23& pageToView, const CArray<document::QuilloraWidthPoint>& path, float scale,
                             float edge, bitmap::wBitmap* target, const IRect& clip);

  // UI thread, through Stroke::make from the ToolInfo. eraserWidth in page units; 0 for
  // the palm eraser.
  StrokeEraser(StrokeWorker* worker, int32_t width, int32_t height, float eraserWidth, const Matrix23& pageToView,
               Ptr<bitmap::wBitmap32> background);
  // Traces "destory Stroke".
  ~StrokeEraser() override;

  // Input, UI thread. A size of kMaxSize or more (or not a number) is taken as kMaxSize, a
  // negative one as 0. down and move show the contact's cursor; up hides it.
  void down(uint32_t id, float x, float y, float size, uint32_t tick) override;
  void move(uint32_t id, float x, float y, float size, uint32_t tick) override;
  void up(uint32_t id, float x, float y, float size, uint32_t tick) override;
  // Ends the contact's touch under way: its points still queued are dropped and the
  // points it processed are taken back. The worker's next pass clears their area from
  // the coverage, draws the other touches there again and posts an update of level 0.
  // The contact's earlier touches stay. Nothing for a contact that is not down.
  void cancel(uint32_t id, uint32_t tick) override;
  // The base box; for a contact level, also the cursor's square while it is shown (kept
  // in the contact's box too, so that the next update of it redraws where the cursor was).
  IRect takeDirtyRect(int level) override;
  // 1 for code -1 with an eraser's ToolInfo, else 0.
  int control(int code, JObject* arg) override;
  // Reports the last update and the release when still due, then unbinds.
  void free() override;
  // UI thread. Runs the whole path over every object of the archive's edit page from the
  // top down, skipping those locked against erasing: an object the path leaves is kept, a
  // changed copy replaces it (added to the archive first), one erased away is removed
  // (traced "removed a object"). Then the page and the document are committed. Nothing
  // without an archive, after free, without an edit page or document, or when the path
  // changed no object (no empty version is made).
  void commit(document::QuilloraArchive* archive) override;

  // Hands the whole path to target's applyEraserPath (the live pen under a palm). UI
  // thread, holding no stroke's lock.
  void handOverPath(Stroke* target);

  float eraserWidth() const { return eraserWidth_; }
  // A copy of the contact's state, for diagnostics and tests (false for none). UI thread.
  bool contactOf(uint32_t id, IdArrayQuilloraPoint& out);
  // The whole path: every contact's points in contact order, each contact's last point
  // flagged (in the copy only). UI thread.
  CArray<document::QuilloraWidthPoint> wholePath();

 protected:
  int process() override;
  // Any layer: the background shows through the coverage onto target (the pixel rule).
  void onDraw(bitmap::wSingleBufferBitmap* target, int layer, document::QuilloraArchive* archive, IRect& area, int dx,
              int dy) override REQUIRES(renderMutex());
  // The cursor of every contact whose path has not ended.
  void onDrawOverlay(bitmap::wSingleBufferBitmap* target, IRect& area, int dx, int dy) override REQUIRES(renderMutex());

 private:
  // The contact's cursor at view point (x, y) with the clamped size.
  void showCursor(uint32_t id, float x, float y, float size) REQUIRES(renderMutex());
  // Renders path from index first on into the coverage, the shapes
  // that meet clip; the box drawn (empty for nothing).
  IRect renderPath(const CArray<document::QuilloraWidthPoint>& path, int first, const IRect& clip)
      REQUIRES(renderMutex());
  // The whole path, each contact's last point flagged; with
  // endStoredRuns also in the contacts' own paths (the stroke is finished).
  CArray<document::QuilloraWidthPoint> collectPath(bool endStoredRuns) REQUIRES(renderMutex());
  // Clears what a cancel left from the coverage and draws the other
  // touches there again; the box to redraw on the view (empty for none).
  IRect clearCancelled() REQUIRES(renderMutex());

  const float eraserWidth_;                           // page units; 0: from each contact's size
  std::map<uint8_t, IdArrayQuilloraPoint> contacts_ GUARDED_BY(renderMutex());
  RectF cancelArea_ GUARDED_BY(renderMutex());        // page coordinates of the points a cancel took back
  IRect cancelCursor_ GUARDED_BY(renderMutex());      // coverage pixels of the cursors a cancel hid
  Drawable drawable_;                                 // fixed once built, but for the coverage's pixels (renderMutex)
};

}  // namespace stroke
}  // namespace quillora
