// The airbrush: it sprays paint, so the longer the tip lingers over a place the denser the
// paint there. Each input sample becomes a point whose opacity is the paint deposited in
// the time since the previous sample (from the line style's flow, the tip's smoothed speed
// and the width), and each segment between two points is laid down as a row of soft dabs
// that accumulate in the coverage bitmap. Tool id {14, 0, 0} (released as soon as no
// contact is down), line style Fog (width, colour, flow), record kind 0x206.
//
// Live stroke: PenStroke (contacts, process, cancel, commit), with the spray state of each
// contact kept here. Stored object: PenObject. This file adds the deposit law, the dab
// renderer and the record.
#pragma once

#include <cstdint>
#include <map>

#include "classlib/CArray.h"
#include "platform/Bytes.h"
#include "platform/IRect.h"
#include "platform/Matrix23.h"
#include "platform/RecordKind.h"
#include "platform/RecordTexts.h"
#include "platform/bitmap/wBitmap8.h"
#include "platform/document/QuilloraPoint.h"
#include "platform/stroke/engine/LineInfo.h"
#include "platform/stroke/engine/PenDrawable.h"
#include "platform/stroke/engine/PenFrame.h"
#include "platform/stroke/engine/PenObject.h"
#include "platform/stroke/engine/PenRecord.h"
#include "platform/stroke/engine/PenStroke.h"
#include "platform/stroke/engine/PenToolInfo.h"
#include "platform/stroke/engine/StrokeBitmapCache.h"
#include "platform/stroke/engine/wCalcBitmap8.h"

namespace quillora {
namespace stroke {

class StrokeDrawAirbrush : public PenStroke<document::QuilloraOpacityPoint> {
 public:
  using Point = document::QuilloraOpacityPoint;

  // The pen tag of the traces.
  static constexpr const char* kCategory = "Airbrush";
  // The tool id's first byte.
  static constexpr uint8_t kToolKind = 14;

  // Null without a Fog line style (traced by LineInfo::withFlow).
  class StrokeDrawAirbrushToolInfo : public PenToolInfoOf<StrokeDrawAirbrush> {
   public:
    using PenToolInfoOf::PenToolInfoOf;
  };
  static constexpr PenDescription kDescription{ToolInfo::kAirbrush, kToolKind, 0, kCategory,
                                               document::PenRecordReaders::kAirbrush, &needsFlow};
  using Frame = PenFrame<StrokeDrawAirbrush, StrokeDrawAirbrushToolInfo>;

  // What one contact's spraying remembers between samples, view pixels and ms.
  struct Spray {
    float lastX;  // the last sample that had a new time stamp
    float lastY;
    uint16_t lastTick;
    float speed;  // smoothed, view pixels per ms
    float dabX;   // the last sample of any time stamp
    float dabY;
    float lastSpeed;  // the last one measured
  };

  // The colour renderer: dabs of radius scale * width * 0.5 plus the rim, whose deposit
  // falls off as the square root of 1 minus the squared normalised distance; coverage is
  // composited as the source alpha itself (the colour's own alpha is not used), uncapped.
  class Drawable : public PenDrawable {
   public:
    Drawable(uint32_t colour, float width, float edgeWidth, Ptr<wCalcBitmap8> coverage, const Matrix23& pageToView);
    float radius() const { return radius_; }
    float width() const { return width_; }

    // The deposit of a dab at normalised squared distance: entry i = floor(sqrt(i)).
    static const uint8_t* depositTable();

    // Draws points first .. first + count - 1 (count < 0, or past the end: to the last
    // point). Each segment gets ceil(length / (radius / 2)) dabs (at least 1) from its end
    // point back towards, not onto, its start, each of the end point's opacity divided
    // among them (at least 1); a run's first point leaves no mark by itself, a point
    // repeating the previous one in place and opacity adds nothing. box comes in as the
    // clip and goes out as the box drawn, coverage pixels.
    virtual void renderPoints(const CArray<Point>& points, int first, int count, IRect& box);
    // The same dabs into target (a bitmap of the coverage's pixels from (originX, originY)
    // on), clip in those coverage pixels.
    void renderDabs(bitmap::wBitmap8* target, int originX, int originY, const CArray<Point>& points, int first,
                    int count, IRect& box) const;
    void Draw(bitmap::wSingleBufferBitmap* target, const IRect& area, int dx, int dy) override;

   private:
    float radius_;
    float width_;
  };

  // The grey silhouette for the selection layer: rim 3.0, discs and line pieces of the
  // radius, the opacity not used.
  class DrawableGray : public Drawable {
   public:
    DrawableGray(float width, Ptr<wCalcBitmap8> coverage, const Matrix23& pageToView)
        : Drawable(0, width, kGrayEdge, std::move(coverage), pageToView) {}
    void renderPoints(const CArray<Point>& points, int first, int count, IRect& box) override;
    void Draw(bitmap::wSingleBufferBitmap* target, const IRect& area, int dx, int dy) override {
      drawGray(target, area, dx, dy);
    }
  };

  // A finished airbrush stroke on a page. Record 0x206 in the pen frame (PenRecord): mark
  // 0x41, colour, width (float), the points as x, y (float) and opacity (1 byte), and a
  // closing 0 byte.
  class MyObject : public PenObject<Point> {
   public:
    static constexpr PenRecord<Point> kRecord{recordkind::kAirbrush, &kAirbrushTexts, kCategory, "StrokeDrawAirbrush", 0x41, 8, true};

    MyObject(uint8_t flags, float width, uint32_t colour, int32_t owner)
        : PenObject(flags, owner), colour_(colour), width_(width) {}

    // Null unless (head & 0xFFF0) == 0x2060; null, traced, when the record does not read
    // whole (a version other than 0, a record shorter than its counts, a negative count).
    // Bytes after the last point group, the closing byte among them, are ignored.
    static Ptr<document::QuilloraObject> fromBytes(uint16_t head, const Bytes& data) {
      return kRecord.readOrNull(head, data, [&data] { return new MyObject(data); });
    }
    // The record's length for E erase points and N points: 32 + 12 E + ceil(E / 8) +
    // 9 N + ceil(N / 8).
    static int64_t recordSize(int64_t eraseCount, int64_t pointCount) { return kRecord.size(eraseCount, pointCount); }

    Ptr<document::QuilloraObject> clone() const override { return new MyObject(*this); }
    // Empty, traced, when the record would not fit in 2^31 bytes.
    Bytes toBin() const override;

    uint32_t colour() const { return colour_; }
    float width() const { return width_; }

   protected:
    float halfWidthOf(const Point&) const override { return width_ * 0.5f; }
    Ptr<DrawableStroke> createRenderer(bitmap::BitmapCache* cache, bool grey, int width, int height,
                                       const Matrix23& pageToView) const override;
    void renderRun(DrawableStroke* renderer, int first, int count, IRect& clip) const override;
    float paintRadius(const Point&, float scale) const override { return width_ * scale * 0.5f + 1.0f; }
    void scaleWidths(float scale) override { width_ *= scale; }
    Ptr<PenObject> newPart(int32_t owner) const override { return new MyObject(flags_, width_, colour_, owner); }

   private:
    MyObject(const MyObject& other) = default;
    // Reads a record; throws RecordError.
    explicit MyObject(const Bytes& data);

    uint32_t colour_;
    float width_;
  };

  // The share of the remaining transparency that survives 1 ms of spraying at flow
  // (0..255; outside that range clamped): (1 - flow / 255) ^ 0.1.
  static float depositBaseOf(int32_t flow);
  // The opacity of a point whose tip travelled dist at the smoothed speed (view pixels,
  // per ms): (1 - depositBase ^ (dist / speed)) / width * 255; a size of 0 or below
  // multiplies it by -size. Always 0..255: a width of 0 or values that do not make a
  // number give 0, large ones 255.
  static uint8_t opacityOf(float depositBase, float width, float dist, float speed, float size);

  // An airbrush ToolInfo with the delay (negative as 0), prepared for 1 x 1.
  static Ptr<ToolInfo> createToolInfo(int16_t releaseDelay) { return Frame::createToolInfo(releaseDelay); }
  // The tool id: {14, 0, 0}.
  static Bytes toolBytes() { return Frame::toolBytes(); }
  // The coverage bitmap of a view of that size, from cache (made and kept there on a
  // miss, traced "create calcBitmap").
  static Ptr<wCalcBitmap8> getCalcBitmap(StrokeBitmapCache* cache, int width, int height) {
    return Frame::getCalcBitmap(cache, width, height);
  }
  // Renderers on getCalcBitmap(cache, bitmapWidth, bitmapHeight): colour with rim 1.0,
  // grey with rim 3.0. Building one clears that bitmap. Null when the bitmap cannot be
  // made.
  static Ptr<Drawable> createDrawable(StrokeBitmapCache* cache, float width, uint32_t colour, int bitmapWidth,
                                      int bitmapHeight, const Matrix23& pageToView);
  static Ptr<DrawableGray> createDrawableGray(StrokeBitmapCache* cache, float width, int bitmapWidth,
                                              int bitmapHeight, const Matrix23& pageToView);

  // Installs the pen's tool factory (ToolInfo) and record reader (PenRecordReaders).
  static void install() { Frame::install(); }

  // UI thread, through Stroke::make from the ToolInfo: lineInfo is a Fog style;
  // pageToView maps page coordinates to the view (coverage) pixels.
  StrokeDrawAirbrush(StrokeWorker* worker, int32_t width, int32_t height, int16_t releaseDelay,
                     Ptr<LineInfo> lineInfo, const Matrix23& pageToView);

  float depositBase() const { return depositBase_; }

 protected:
  bool isOwnToolInfo(const ToolInfo* info) const override {
    return Frame::isOwnToolInfo(info);
  }
  // The raw sample, not the smoothed one: where the tip lingered is what counts.
  IRect addInput(ContactPoints& contact, const InputPt& input, float x, float y) override REQUIRES(renderMutex());
  // The redraw after a cancel: the dabs are drawn apart and added only inside clip, so that
  // the paint around the cleared area is not laid twice.
  void renderPoints(const CArray<Point>& points, int first, int count, IRect& clip) override REQUIRES(renderMutex());
  float cancelMargin() override REQUIRES(renderMutex());
  Ptr<PenObject<Point>> newObject() override;

 private:
  Drawable* penDrawable() const { return static_cast<Drawable*>(drawable()); }

  float width_;       // page units
  uint32_t colour_;   // ARGB
  int32_t flow_;      // 0..255
  float depositBase_;
  std::map<uint8_t, Spray> sprays_ GUARDED_BY(renderMutex());  // by contact id
};

}  // namespace stroke
}  // namespace quillora
