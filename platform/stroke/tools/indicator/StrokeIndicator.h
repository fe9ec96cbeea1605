// The indicator: a pointer for presenting. Where the user touches it draws a line that
// fades out point by point with the point's age (the tool bar's default: 1.5 s), and it
// marks each finger that is down with a small dark disc. It stores nothing in the
// document. One indicator stroke serves every touch while the tool is selected (its
// release delay is -1: the worker never releases it on its own), so each touch becomes a
// fading trace of that one stroke.
//
// Time: points carry the worker clock's tick when the worker took them, and their age is
// read from the same clock when they are drawn, so tests move it by hand. The fading is
// redrawn by a FramePacer at kFramePeriodMs while any trace has points left: a paced
// frame, never a redraw that asks for the next one at once.
//
// Threads: the UI thread builds, feeds, cancels, draws and frees the stroke; the worker
// thread takes the points in process. renderMutex guards the contact records, the traces,
// the line style, the cancelled markers' area and the shared coverage bitmap.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Bytes.h"
#include "platform/IRect.h"
#include "platform/Matrix23.h"
#include "platform/bitmap/wSingleBufferBitmap.h"
#include "platform/stroke/engine/FramePacer.h"
#include "platform/stroke/engine/LineInfo.h"
#include "platform/stroke/engine/Stroke.h"
#include "platform/stroke/engine/StrokeBitmapCache.h"
#include "platform/stroke/engine/ToolInfo.h"
#include "platform/stroke/engine/wCalcBitmap8.h"

namespace quillora {
namespace stroke {

class StrokeIndicator : public Stroke {
 public:
  static constexpr const char* kCategory = "StrokeIndicator";
  // The tool id's first byte.
  static constexpr uint8_t kToolKind = 7;
  // The fading's frame period: 20 frames a second.
  static constexpr uint32_t kFramePeriodMs = 50;
  // The soft rim of the line, view pixels.
  static constexpr float kEdgeWidth = 1.0f;
  // The finger marker: a black disc with a translucent grey disc one pixel smaller inside.
  static constexpr uint32_t kMarkerRim = 0xFF000000u;
  static constexpr uint32_t kMarkerInside = 0x3F7F7F7Fu;

  class StrokeIndicatorToolInfo : public ToolInfo {
   public:
    explicit StrokeIndicatorToolInfo(int16_t releaseDelay) : ToolInfo(kIndicator, releaseDelay) {}
    // Also has the worker's cache hold the coverage bitmap of that size.
    void prepare(StrokeWorker* worker, int width, int height) override;
    // Null without a line style that has a duration (VolatileSolidLineInfo).
    Ptr<Stroke> createStroke(StrokeWorker* worker, Ptr<LineInfo> lineInfo, const Matrix23& pageToView) override;
  };

  // One point of a trace: page coordinates and the worker's tick (ms) when it was taken.
  struct TimePoint {
    float x;
    float y;
    uint32_t tick;
  };

  // One trace: the points of one touch of a contact, from its down to its up, oldest
  // first, with the style the line had at the down.
  struct TimeStroke {
    std::vector<TimePoint> points;
    int32_t id;
    float width;       // page units
    uint32_t colour;   // only red, green and blue are used
    int32_t duration;  // ms a point stays visible; at least 1
    // A contact still adds to it (or will, once its down is taken): kept while empty.
    bool open;
  };

  // One contact that is down, or whose last point the worker has not taken yet.
  struct IdArrayQuilloraPoint {
    int32_t active = 0;  // 1 from the contact's down or move until its up
    float markerX = 0;   // the latest input position, view pixels
    float markerY = 0;
    float lastX = 0;  // the last point taken, after smoothing, view pixels
    float lastY = 0;
    TimeStroke* timeStroke = nullptr;  // not owned (the Drawable's); the touch being taken
    // Traces of touches that went down while the worker had not yet taken the previous
    // touch's last point, in order: each touch keeps its own trace.
    std::deque<TimeStroke*> waiting;  // not owned (the Drawable's)
  };

  // The traces and their fading composite over the worker's coverage bitmap.
  class Drawable {
   public:
    // coverage may be null (nothing is drawn then); it is cleared before each trace.
    Drawable(Ptr<wCalcBitmap8> coverage, const Matrix23& pageToView);
    Drawable(const Drawable&) = delete;
    Drawable& operator=(const Drawable&) = delete;

    // A new empty trace, appended last; owned by the Drawable. A duration below 1 ms is
    // taken as 1 ms.
    TimeStroke* addTrace(int32_t id, float width, uint32_t colour, int32_t duration);
    // The box of every point of the contact's traces with the line's margin, cut to the
    // coverage bitmap; empty when they have no point.
    IRect boundsOf(int32_t id) const;
    // The contact ids whose traces still have points, ascending.
    std::vector<int32_t> idsWithPoints() const;
    // Composites every trace onto a 32-bit target inside area, shifted by (dx, dy), newest
    // trace last, each faded by its points' ages at now (the worker clock's tick). Points
    // older than their trace's duration are dropped on the way, and then the traces that
    // are left without points and closed. Any other target depth draws nothing.
    void Draw(bitmap::wSingleBufferBitmap* target, const IRect& area, int dx, int dy, uint32_t now);

    // The coverage profile of a point of that age (ms, clamped to 0) for duration (>= 1):
    // entry j is j * (duration - age) / duration / 4, so the core (entry 1023) falls from 255
    // when new to 0 at the duration.
    static void lifeProfile(std::array<uint8_t, 1024>& profile, int32_t age, int32_t duration);

    const std::vector<std::unique_ptr<TimeStroke>>& traces() const { return traces_; }
    const Matrix23& mapping() const { return mapping_; }
    float scale() const { return scale_; }
    float edgeWidth() const { return edgeWidth_; }
    wCalcBitmap8* coverage() const { return coverage_.get(); }

   private:
    // Draws trace's points that meet area into the cleared coverage, dropping the expired
    // ones; the box drawn.
    IRect renderTrace(TimeStroke& trace, const IRect& area, uint32_t now);

    std::vector<std::unique_ptr<TimeStroke>> traces_;  // owned; oldest first
    Matrix23 mapping_;                                 // page coordinates to coverage pixels
    Ptr<wCalcBitmap8> coverage_;                       // counted; the worker's shared one
    float scale_;
    float edgeWidth_;
  };

  // The tool id: {7, 0, 0}.
  static Bytes toolBytes();
  // An indicator ToolInfo with the delay (negative as 0; the stroke does not use it).
  static Ptr<ToolInfo> createToolInfo(int16_t releaseDelay);
  // The coverage bitmap of a view of that size, from cache (made and kept there on a miss,
  // traced "create calcBitmap").
  static Ptr<wCalcBitmap8> getCalcBitmap(StrokeBitmapCache* cache, int width, int height);
  // Installs the tool's factory for tool ids of kind 7.
  static void install();

  // UI thread, through Stroke::make from the ToolInfo: lineInfo has a duration.
  StrokeIndicator(StrokeWorker* worker, int32_t width, int32_t height, Ptr<LineInfo> lineInfo,
                  const Matrix23& pageToView);
  ~StrokeIndicator() override;

  // A trace per touch; the marker follows the contact's latest position.
  void down(uint32_t id, float x, float y, float size, uint32_t tick) override;
  void move(uint32_t id, float x, float y, float size, uint32_t tick) override;
  void up(uint32_t id, float x, float y, float size, uint32_t tick) override;
  // Ends a contact that is down: its marker goes (the worker's next pass redraws where it
  // was), its trace stays and fades.
  void cancel(uint32_t id, uint32_t tick) override;
  // The base box, and for a contact level the active marker's box, which is also kept for
  // the next update, so a moving marker's old place is redrawn too.
  IRect takeDirtyRect(int level) override;
  // Stores nothing.
  void commit(document::QuilloraArchive* archive) override;
  // -1: 1 for an indicator ToolInfo (any delay). -2: arg, a line style with a duration,
  // becomes the style of later touches and the markers (traces begun keep theirs); 1, or 0
  // when arg is not such a style. Others: 0.
  int control(int code, JObject* arg) override;
  // The commands of the codes above, typed: -1 and -2.
  bool isSameTool(JObject* tool) const;
  bool setLineStyle(LineInfo* style);
  // UI thread, after the view redrew level: arms the next fading frame while any trace
  // has points left.
  int onUpdated(int level) override;
  // Redraws where contacts and traces still show, reports the release when still due,
  // then unbinds. No frame runs afterwards.
  void free() override;

  // ---- Diagnostics and tests, UI thread. ----
  // The point counts of the traces, oldest first, as "id:count".
  std::vector<std::string> traceCounts();
  // Whether the contact has a record (its marker is drawn).
  bool hasContact(uint32_t id);
  // A fading frame is armed.
  bool isFading() const { return pacer_ && pacer_->armed(); }

 protected:
  int process() override;
  // Layer 0x80: the traces, faded by the worker clock's now.
  void onDraw(bitmap::wSingleBufferBitmap* target, int layer, document::QuilloraArchive* archive, IRect& area, int dx,
              int dy) override REQUIRES(renderMutex());
  // The markers of every contact record; area becomes their box.
  void onDrawOverlay(bitmap::wSingleBufferBitmap* target, IRect& area, int dx, int dy) override REQUIRES(renderMutex());

 private:
  // The marker's radius with the current style, view pixels.
  float markerRadius() const REQUIRES(renderMutex());
  // View position of the marker for input at view (x, y). UI thread.
  void placeMarker(IdArrayQuilloraPoint& record, float x, float y);
  // The paced frame: redraws the traces that still have points.
  void onFrame();
  uint32_t now() const;

  Ptr<LineInfo> lineInfo_ GUARDED_BY(renderMutex());  // counted; has a duration
  std::map<uint8_t, std::unique_ptr<IdArrayQuilloraPoint>> contactPoints_ GUARDED_BY(renderMutex());  // owned
  // View-pixel area of markers removed by cancel, still to redraw; empty while
  // cancelMaxX_ < cancelMinX_.
  float cancelMinX_ GUARDED_BY(renderMutex());
  float cancelMinY_ GUARDED_BY(renderMutex());
  float cancelMaxX_ GUARDED_BY(renderMutex());
  float cancelMaxY_ GUARDED_BY(renderMutex());
  std::unique_ptr<Drawable> drawable_;  // owned; its traces under renderMutex
  std::unique_ptr<FramePacer> pacer_;   // owned; UI thread; gone once freed
};

}  // namespace stroke
}  // namespace quillora
