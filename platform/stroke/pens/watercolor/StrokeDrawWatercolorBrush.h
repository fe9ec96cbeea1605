// The watercolour brush: a translucent brush whose line widens after it is laid. Every
// point is born at a tenth of the line width (times the size factor of the input) and
// widens over its first 250 ms; points laid in the first 250 ms of a touch are held back
// by a cap that grows with the time they were laid, so the line starts thin and swells.
// The ink keeps at most alpha 224, and where its alpha is at least the target's it first
// thins the target's alpha. Tool id {17, 0, 0} (released as soon as no contact is down),
// line style Solid, record kind 0x209.
//
// Live stroke: PenStroke, with each contact's tick record kept here. Stored object:
// PenObject with a width per point. This file adds the growth, the renderers and the
// record.
#pragma once

#include <cstdint>
#include <map>

#include "classlib/CArray.h"
#include "platform/Bytes.h"
#include "platform/IRect.h"
#include "platform/Matrix23.h"
#include "platform/RecordKind.h"
#include "platform/RecordTexts.h"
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

class StrokeDrawWatercolorBrush : public PenStroke<document::QuilloraWidthPoint> {
 public:
  using Point = document::QuilloraWidthPoint;

  // The pen tag of the traces.
  static constexpr const char* kCategory = "Watercolor";
  static constexpr uint8_t kToolKind = 17;
  // A point grows for this long (ms), and points laid this early in a touch are capped.
  static constexpr int32_t kGrowthTime = 250;
  // The ink's largest alpha.
  static constexpr uint32_t kAlphaCap = 224;

  // Null without a line style that has a colour (traced by LineInfo::withColour).
  class StrokeDrawWatercolorBrushToolInfo : public PenToolInfoOf<StrokeDrawWatercolorBrush> {
   public:
    using PenToolInfoOf::PenToolInfoOf;
  };
  static constexpr PenDescription kDescription{ToolInfo::kWatercolour, kToolKind, 0, kCategory,
                                               document::PenRecordReaders::kWatercolour, &needsColour};
  using Frame = PenFrame<StrokeDrawWatercolorBrush, StrokeDrawWatercolorBrushToolInfo>;

  // The colour renderer: discs and line pieces of each point's own radius; coverage c is
  // the ink alpha c * 224 / 255 (the colour's own alpha is not used).
  class Drawable : public PenDrawable {
   public:
    Drawable(uint32_t colour, float edgeWidth, Ptr<wCalcBitmap8> coverage, const Matrix23& pageToView)
        : PenDrawable(colour, edgeWidth, std::move(coverage), pageToView) {}
    // Draws points first .. first + count - 1 (count < 0, or past the end: to the last
    // point); box comes in as the clip and goes out as the box drawn.
    void renderPoints(const CArray<Point>& points, int first, int count, IRect& box);
    void Draw(bitmap::wSingleBufferBitmap* target, const IRect& area, int dx, int dy) override;
  };

  // The grey silhouette: colour 0, rim 3.0.
  class DrawableGray : public Drawable {
   public:
    DrawableGray(Ptr<wCalcBitmap8> coverage, const Matrix23& pageToView)
        : Drawable(0, kGrayEdge, std::move(coverage), pageToView) {}
    void Draw(bitmap::wSingleBufferBitmap* target, const IRect& area, int dx, int dy) override {
      drawGray(target, area, dx, dy);
    }
  };

  // A finished watercolour stroke on a page. Record 0x209 in the pen frame (PenRecord):
  // mark 0x84, colour, the points as x, y, width, and a closing 0 byte.
  class MyObject : public PenObject<Point> {
   public:
    static constexpr PenRecord<Point> kRecord{recordkind::kWatercolorBrush, &kWatercolorBrushTexts, kCategory, "StrokeDrawWatercolorBrush", 0x84, 4, true};

    MyObject(uint8_t flags, uint32_t colour, int32_t owner) : PenObject(flags, owner), colour_(colour) {}

    // Null unless (head & 0xFFF0) == 0x2090; null, traced, when the record does not read
    // whole (a version other than 0, a record shorter than its counts, a negative count).
    // Bytes after the last point group, the closing byte among them, are ignored.
    static Ptr<document::QuilloraObject> fromBytes(uint16_t head, const Bytes& data) {
      return kRecord.readOrNull(head, data, [&data] { return new MyObject(data); });
    }
    // The record's length: 28 + 12 (E + N) + ceil(E / 8) + ceil(N / 8).
    static int64_t recordSize(int64_t eraseCount, int64_t pointCount) { return kRecord.size(eraseCount, pointCount); }

    Ptr<document::QuilloraObject> clone() const override { return new MyObject(*this); }
    Bytes toBin() const override;

    uint32_t colour() const { return colour_; }

   protected:
    float halfWidthOf(const Point& p) const override { return p.width * 0.5f; }
    Ptr<DrawableStroke> createRenderer(bitmap::BitmapCache* cache, bool grey, int width, int height,
                                       const Matrix23& pageToView) const override;
    void renderRun(DrawableStroke* renderer, int first, int count, IRect& clip) const override;
    float paintRadius(const Point& p, float scale) const override { return p.width * scale * 0.5f + 1.0f; }
    void scaleWidths(float) override {}
    void scalePoint(Point& p, float scale) const override { p.width *= scale; }
    Ptr<PenObject> newPart(int32_t owner) const override { return new MyObject(flags_, colour_, owner); }

   private:
    MyObject(const MyObject& other) = default;
    // Reads a record; throws RecordError.
    explicit MyObject(const Bytes& data);

    uint32_t colour_;
  };

  // The size factor of an input size: the size itself when positive, else -size but at
  // most 2 (a mouse's -1 gives 1, a size of 0 gives 0).
  static float sizeFactor(float size);
  // The width a point laid at ms laidAt of its touch reaches at age ms, for a line of
  // width lineWidth and size factor f: (age / 277.78 + 0.1) * lineWidth * f while younger
  // than 250 ms, but at most (laidAt / 312.5 + 0.2) * lineWidth when laid in the touch's
  // first 250 ms; width (no growth) from 250 ms on.
  static float grownWidth(float width, int32_t age, int32_t laidAt, float lineWidth, float f);

  // A watercolour ToolInfo with the delay (negative as 0), prepared for 1 x 1.
  static Ptr<ToolInfo> createToolInfo(int16_t releaseDelay) { return Frame::createToolInfo(releaseDelay); }
  // The tool id: {17, 0, 0}.
  static Bytes toolBytes() { return Frame::toolBytes(); }
  static Ptr<wCalcBitmap8> getCalcBitmap(StrokeBitmapCache* cache, int width, int height) {
    return Frame::getCalcBitmap(cache, width, height);
  }
  // Renderers on getCalcBitmap(cache, bitmapWidth, bitmapHeight): colour with rim 1.0,
  // grey with colour 0 and rim 3.0. Building one clears that bitmap. Null when the bitmap
  // cannot be made.
  static Ptr<Drawable> createDrawable(StrokeBitmapCache* cache, uint32_t colour, int bitmapWidth, int bitmapHeight,
                                      const Matrix23& pageToView);
  static Ptr<DrawableGray> createDrawableGray(StrokeBitmapCache* cache, int bitmapWidth, int bitmapHeight,
                                              const Matrix23& pageToView);

  // Installs the pen's tool factory (ToolInfo) and record reader (PenRecordReaders).
  static void install() { Frame::install(); }

  // UI thread, through Stroke::make from the ToolInfo: lineInfo has a colour.
  StrokeDrawWatercolorBrush(StrokeWorker* worker, int32_t width, int32_t height, int16_t releaseDelay,
                            Ptr<LineInfo> lineInfo, const Matrix23& pageToView);

 protected:
  bool isOwnToolInfo(const ToolInfo* info) const override {
    return Frame::isOwnToolInfo(info);
  }
  IRect addInput(ContactPoints& contact, const InputPt& input, float x, float y) override REQUIRES(renderMutex());
  void renderPoints(const CArray<Point>& points, int first, int count, IRect& clip) override REQUIRES(renderMutex());
  // The widest point of all contacts' radius plus the rim.
  float cancelMargin() override REQUIRES(renderMutex());
  Ptr<PenObject<Point>> newObject() override;

 private:
  // What one contact's growth remembers: when its touch began and each point's tick.
  struct Growth {
    uint16_t runStartTick = 0;
    CArray<uint16_t> ticks;
  };

  Drawable* penDrawable() const { return static_cast<Drawable*>(drawable()); }

  float lineWidth_;  // page units
  uint32_t colour_;
  std::map<uint8_t, Growth> growths_ GUARDED_BY(renderMutex());  // by contact id
};

}  // namespace stroke
}  // namespace quillora
