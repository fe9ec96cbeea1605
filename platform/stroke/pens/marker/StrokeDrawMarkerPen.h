// The marker: an opaque pen of one width whose anti-aliased ink covers what lies beneath
// it. Every point carries its own width, the colour's alpha byte is never used (coverage
// is the only alpha, composited source-over), and the stored record (kind 0x203) keeps
// the width per point. Tool id {11, 0x02, 0xBC}, release delay 700 ms.
//
// Its renderer also serves the unrecognised stroke (records of pens this version does not
// read) and the watercolour brush, which draw and store their points like the marker.
//
// Live stroke: PenStroke (contacts, process, cancel, commit). Stored object: PenObject
// (Regions, selection, drawing, transformation, erasing). This file adds what is the
// marker's own: its tool id, its renderers and renderPoints, and its record.
#pragma once

#include <cstdint>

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

class StrokeDrawMarkerPen : public PenStroke<document::QuilloraWidthPoint> {
 public:
  // The pen tag of the traces.
  static constexpr const char* kCategory = "MarkerPen";
  static constexpr uint8_t kToolKind = 11;
  static constexpr int16_t kReleaseDelay = 700;

  // Null without a line style that has a colour (traced by LineInfo::withColour).
  class StrokeDrawMarkerPenToolInfo : public PenToolInfoOf<StrokeDrawMarkerPen> {
   public:
    using PenToolInfoOf::PenToolInfoOf;
  };
  static constexpr PenDescription kDescription{ToolInfo::kMarker, kToolKind, kReleaseDelay, kCategory,
                                               document::PenRecordReaders::kMarker, &needsColour};
  using Frame = PenFrame<StrokeDrawMarkerPen, StrokeDrawMarkerPenToolInfo>;

  using IdArrayQuilloraPoint = ContactPoints;

  // The colour renderer. The radius comes from each point (width * scale * 0.5); coverage
  // c composites the ink source-over with alpha c, whatever the colour's own alpha.
  class Drawable : public PenDrawable {
   public:
    Drawable(uint32_t colour, float edgeWidth, Ptr<wCalcBitmap8> coverage, const Matrix23& pageToView)
        : PenDrawable(colour, edgeWidth, std::move(coverage), pageToView) {}
    // Composites area of the coverage onto a 32-bit target at (area.left + dx,
    // area.top + dy). Any other depth draws nothing.
    void Draw(bitmap::wSingleBufferBitmap* target, const IRect& area, int dx, int dy) override;
  };

  // The grey silhouette for the selection layer: colour 0, rim 3.0.
  class DrawableGray : public Drawable {
   public:
    DrawableGray(Ptr<wCalcBitmap8> coverage, const Matrix23& pageToView)
        : Drawable(0, kGrayEdge, std::move(coverage), pageToView) {}
    void Draw(bitmap::wSingleBufferBitmap* target, const IRect& area, int dx, int dy) override {
      drawGray(target, area, dx, dy);
    }
  };

  // A finished marker stroke on a page. Record 0x203 in the pen frame (PenRecord): mark
  // 0x84 (the layout the unrecognised stroke reads: a width per point), colour, the points
  // as x, y, width, and a closing 0 byte.
  class MyObject : public PenObject<document::QuilloraWidthPoint> {
   public:
    static constexpr PenRecord<document::QuilloraWidthPoint> kRecord{
        recordkind::kMarkerPen, &kMarkerPenTexts, kCategory, "StrokeDrawMarkerPen", 0x84, 4, true};

    MyObject(uint8_t flags, uint32_t colour, int32_t owner) : PenObject(flags, owner), colour_(colour) {}

    // Null unless (head & 0xFFF0) == 0x2030; null, traced, when the record does not read
    // whole (a version other than 0, a record shorter than its counts, a negative count).
    // Bytes after the last point group, the closing byte among them, are ignored.
    static Ptr<document::QuilloraObject> fromBytes(uint16_t head, const Bytes& data) {
      return kRecord.readOrNull(head, data, [&data] { return new MyObject(data); });
    }
    // The record's length for E erase points and N points: 28 + 12 (E + N) + ceil(E / 8)
    // + ceil(N / 8).
    static int64_t recordSize(int64_t eraseCount, int64_t pointCount) { return kRecord.size(eraseCount, pointCount); }

    Ptr<document::QuilloraObject> clone() const override { return new MyObject(*this); }
    // Empty, traced, when the record would not fit in 2^31 bytes.
    Bytes toBin() const override;

    uint32_t colour() const { return colour_; }
    // The widest point's width (0 without points): the reach with which erase tests points.
    float maxWidth() const { return maxWidth_; }

   protected:
    float halfWidthOf(const document::QuilloraWidthPoint& p) const override { return p.width * 0.5f; }
    Ptr<DrawableStroke> createRenderer(bitmap::BitmapCache* cache, bool grey, int width, int height,
                                       const Matrix23& pageToView) const override;
    void renderRun(DrawableStroke* renderer, int first, int count, IRect& clip) const override;
    float cutRadius(const document::QuilloraWidthPoint&, float scale) const override {
      return maxWidth_ * scale * 0.5f + 1.0f;
    }
    float paintRadius(const document::QuilloraWidthPoint& p, float scale) const override {
      return p.width * scale * 0.5f + 1.0f;
    }
    void scaleWidths(float scale) override { maxWidth_ *= scale; }
    void scalePoint(document::QuilloraWidthPoint& p, float scale) const override { p.width *= scale; }
    Ptr<PenObject> newPart(int32_t owner) const override { return new MyObject(flags_, colour_, owner); }
    void pointAdded(const document::QuilloraWidthPoint& p) override {
      if (p.width > maxWidth_) maxWidth_ = p.width;
    }

   private:
    MyObject(const MyObject& other) = default;
    // Reads a record; throws RecordError.
    explicit MyObject(const Bytes& data);

    uint32_t colour_;
    float maxWidth_ = 0.0f;
  };

  // A marker ToolInfo with the delay (negative as 0), prepared for 1 x 1.
  static Ptr<ToolInfo> createToolInfo(int16_t releaseDelay) { return Frame::createToolInfo(releaseDelay); }
  // The tool id: {11, 0x02, 0xBC}.
  static Bytes toolBytes() { return Frame::toolBytes(); }
  // The coverage bitmap of a view of that size, from cache (made and kept there on a
  // miss, traced "create calcBitmap").
  static Ptr<wCalcBitmap8> getCalcBitmap(StrokeBitmapCache* cache, int width, int height) {
    return Frame::getCalcBitmap(cache, width, height);
  }
  // Renderers on getCalcBitmap(cache, bitmapWidth, bitmapHeight), for page objects and the
  // tool bar's previews: colour with rim 1.0, grey with rim 3.0. Building one clears that
  // bitmap. Null when the bitmap cannot be made.
  static Ptr<Drawable> createDrawable(StrokeBitmapCache* cache, uint32_t colour, int bitmapWidth, int bitmapHeight,
                                      const Matrix23& pageToView);
  static Ptr<DrawableGray> createDrawableGray(StrokeBitmapCache* cache, int bitmapWidth, int bitmapHeight,
                                              const Matrix23& pageToView);
  // Draws points first .. first + count - 1 (count < 0, or past the end: to the last
  // point) into drawable's coverage, each with its own radius: a disc where a run starts,
  // else the piece from the previous point's disc to this one's; a point repeating the
  // previous position and width adds nothing (its flag included). clip comes in as the
  // clip (shapes wholly beyond it are skipped) and goes out as the box drawn, coverage
  // pixels. Note the order: count before first.
  static void renderPoints(int count, int first, Drawable* drawable,
                           const CArray<document::QuilloraWidthPoint>& points, IRect& clip);

  // Installs the pen's tool factory (ToolInfo) and record reader (PenRecordReaders).
  static void install() { Frame::install(); }

  // UI thread, through Stroke::make from the ToolInfo: lineInfo has a colour; pageToView
  // maps page coordinates to the view (coverage) pixels.
  StrokeDrawMarkerPen(StrokeWorker* worker, int32_t width, int32_t height, int16_t releaseDelay,
                      Ptr<LineInfo> lineInfo, const Matrix23& pageToView);

 protected:
  bool isOwnToolInfo(const ToolInfo* info) const override {
    return Frame::isOwnToolInfo(info);
  }
  // Appends the point with the line's width, unless it repeats the contact's last point
  // in all four fields, and renders from the previous point on.
  IRect addInput(ContactPoints& contact, const InputPt& input, float x, float y) override REQUIRES(renderMutex());
  void renderPoints(const CArray<document::QuilloraWidthPoint>& points, int first, int count, IRect& clip) override
      REQUIRES(renderMutex());
  float cancelMargin() override REQUIRES(renderMutex());
  Ptr<PenObject<document::QuilloraWidthPoint>> newObject() override;

 private:
  Drawable* penDrawable() const { return static_cast<Drawable*>(drawable()); }

  float width_;      // page units
  uint32_t colour_;  // ARGB
};

}  // namespace stroke
}  // namespace quillora
