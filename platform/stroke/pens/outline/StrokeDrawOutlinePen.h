// The outline pen: a core line in the pen's colour wrapped in a band of a second colour,
// as if the line had been outlined. The coverage carries two levels: 127 the band, 255 the
// core, below 127 the band's soft outer rim, between them the seam. A touch draws at full
// width for its first 100 ms; after that every new point starts at a third of the width
// and widens to the full width over its next 30 ms, so the end of a line tapers. Tool id
// {16, 0x02, 0xBC} (release delay 700 ms), line style TwoColorSolid, record kind 0x208.
//
// Live stroke: PenStroke, with each contact's tick record kept here. Stored object:
// PenObject, every reach grown by the band. This file adds the two-colour profile, the
// tapering and the record.
#pragma once

#include <array>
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

// The band width, page units, of a line of width w: w / 2, at least 0.5.
float outlinePenHalfWidth(float w);

class StrokeDrawOutlinePen : public PenStroke<document::QuilloraWidthPoint> {
 public:
  using Point = document::QuilloraWidthPoint;

  // The pen tag of the traces.
  static constexpr const char* kCategory = "OutlinePen";
  static constexpr uint8_t kToolKind = 16;
  static constexpr int16_t kReleaseDelay = 700;
  // A touch draws at full width this long (ms); then each new point starts at a third
  // and reaches the full width after kTaperTime.
  static constexpr int32_t kFullWidthTime = 100;
  static constexpr int32_t kTaperTime = 30;

  // Null without a TwoColorSolid line style (traced by LineInfo::withSecondColour).
  class StrokeDrawOutlinePenToolInfo : public PenToolInfoOf<StrokeDrawOutlinePen> {
   public:
    using PenToolInfoOf::PenToolInfoOf;
  };
  static constexpr PenDescription kDescription{ToolInfo::kOutline, kToolKind, kReleaseDelay, kCategory,
                                               document::PenRecordReaders::kOutline, &needsSecondColour};
  using Frame = PenFrame<StrokeDrawOutlinePen, StrokeDrawOutlinePenToolInfo>;

  // The colour renderer: a point of width pw is a core of radius pw * scale / 2 wrapped in
  // a band of bandWidth * scale plus the rim, shaded by the profile; coverage 255 is the
  // core colour, 127 the band colour, below it the band colour translucent, between them
  // an opaque mix.
  class Drawable : public PenDrawable {
   public:
    Drawable(uint32_t colour, uint32_t secondColour, float bandWidth, float edgeWidth, Ptr<wCalcBitmap8> coverage,
             const Matrix23& pageToView);
    uint32_t secondColour() const { return secondColour_; }
    float bandWidth() const { return bandWidth_; }
    // Coverage across the band: index 0 at its outer rim, 1023 at the core's edge (and
    // the core itself).
    const std::array<uint8_t, 1024>& profile() const { return profile_; }

    // Draws points first .. first + count - 1 (count < 0, or past the end: to the last
    // point); box comes in as the clip and goes out as the box drawn.
    virtual void renderPoints(const CArray<Point>& points, int first, int count, IRect& box);
    void Draw(bitmap::wSingleBufferBitmap* target, const IRect& area, int dx, int dy) override;

   private:
    std::array<uint8_t, 1024> profile_;
    uint32_t secondColour_;
    float bandWidth_;
  };

  // The grey silhouette: plain discs and capsules of the core radius plus the band, rim
  // 3.0.
  class DrawableGray : public Drawable {
   public:
    DrawableGray(float bandWidth, Ptr<wCalcBitmap8> coverage, const Matrix23& pageToView)
        : Drawable(0, 0, bandWidth, kGrayEdge, std::move(coverage), pageToView) {}
    void renderPoints(const CArray<Point>& points, int first, int count, IRect& box) override;
    void Draw(bitmap::wSingleBufferBitmap* target, const IRect& area, int dx, int dy) override {
      drawGray(target, area, dx, dy);
    }
  };

  // A finished outline stroke on a page. Record 0x208 in the pen frame (PenRecord): mark
  // 0xC4, colour, second colour, band width (float), the points as x, y, width, and a
  // closing 0 byte.
  class MyObject : public PenObject<Point> {
   public:
    static constexpr PenRecord<Point> kRecord{recordkind::kOutlinePen, &kOutlinePenTexts, kCategory, "StrokeDrawOutlinePen", 0xC4, 12, true};

    MyObject(uint8_t flags, uint32_t colour, uint32_t secondColour, float bandWidth, int32_t owner)
        : PenObject(flags, owner), colour_(colour), secondColour_(secondColour), bandWidth_(bandWidth) {}

    // Null unless (head & 0xFFF0) == 0x2080; null, traced, when the record does not read
    // whole (a version other than 0, a record shorter than its counts, a negative count).
    // Bytes after the last point group, the closing byte among them, are ignored.
    static Ptr<document::QuilloraObject> fromBytes(uint16_t head, const Bytes& data) {
      return kRecord.readOrNull(head, data, [&data] { return new MyObject(data); });
    }
    // The record's length: 36 + 12 (E + N) + ceil(E / 8) + ceil(N / 8).
    static int64_t recordSize(int64_t eraseCount, int64_t pointCount) { return kRecord.size(eraseCount, pointCount); }

    Ptr<document::QuilloraObject> clone() const override { return new MyObject(*this); }
    Bytes toBin() const override;

    uint32_t colour() const { return colour_; }
    uint32_t secondColour() const { return secondColour_; }
    float bandWidth() const { return bandWidth_; }
    // The largest width of a point added (0 without points; not stored); the cut of an
    // erasing reaches every point with it.
    float maxWidth() const { return maxWidth_; }

   protected:
    // Every reach is the point's half width plus the band.
    float halfWidthOf(const Point& p) const override { return p.width * 0.5f + bandWidth_; }
    float erasePathReach() const override { return bandWidth_; }
    Ptr<DrawableStroke> createRenderer(bitmap::BitmapCache* cache, bool grey, int width, int height,
                                       const Matrix23& pageToView) const override;
    void renderRun(DrawableStroke* renderer, int first, int count, IRect& clip) const override;
    float cutRadius(const Point&, float scale) const override {
      return (maxWidth_ * 0.5f + bandWidth_) * scale + 1.0f;
    }
    float paintRadius(const Point& p, float scale) const override {
      return (p.width * 0.5f + bandWidth_) * scale + 1.0f;
    }
    void pointAdded(const Point& p) override {
      if (p.width > maxWidth_) maxWidth_ = p.width;
    }
    void scaleWidths(float scale) override {
      bandWidth_ *= scale;
      maxWidth_ *= scale;
    }
    void scalePoint(Point& p, float scale) const override { p.width *= scale; }
    Ptr<PenObject> newPart(int32_t owner) const override {
      return new MyObject(flags_, colour_, secondColour_, bandWidth_, owner);
    }

   private:
    MyObject(const MyObject& other) = default;
    // Reads a record; throws RecordError.
    explicit MyObject(const Bytes& data);

    uint32_t colour_;
    uint32_t secondColour_;
    float bandWidth_;  // page units
    float maxWidth_ = 0.0f;
  };

  // An outline-pen ToolInfo with the delay (negative as 0), prepared for 1 x 1.
  static Ptr<ToolInfo> createToolInfo(int16_t releaseDelay) { return Frame::createToolInfo(releaseDelay); }
  // The tool id: {16, 0x02, 0xBC}.
  static Bytes toolBytes() { return Frame::toolBytes(); }
  static Ptr<wCalcBitmap8> getCalcBitmap(StrokeBitmapCache* cache, int width, int height) {
    return Frame::getCalcBitmap(cache, width, height);
  }
  // Renderers on getCalcBitmap(cache, bitmapWidth, bitmapHeight): colour with rim 1.0,
  // grey with colours 0 and rim 3.0. Building one clears that bitmap. Null when the
  // bitmap cannot be made.
  static Ptr<Drawable> createDrawable(StrokeBitmapCache* cache, uint32_t colour, uint32_t secondColour,
                                      float bandWidth, int bitmapWidth, int bitmapHeight, const Matrix23& pageToView);
  static Ptr<DrawableGray> createDrawableGray(StrokeBitmapCache* cache, float bandWidth, int bitmapWidth,
                                              int bitmapHeight, const Matrix23& pageToView);

  // Installs the pen's tool factory (ToolInfo) and record reader (PenRecordReaders).
  static void install() { Frame::install(); }

  // UI thread, through Stroke::make from the ToolInfo: lineInfo is a TwoColorSolid style.
  StrokeDrawOutlinePen(StrokeWorker* worker, int32_t width, int32_t height, int16_t releaseDelay,
                       Ptr<LineInfo> lineInfo, const Matrix23& pageToView);

 protected:
  bool isOwnToolInfo(const ToolInfo* info) const override {
    return Frame::isOwnToolInfo(info);
  }
  IRect addInput(ContactPoints& contact, const InputPt& input, float x, float y) override REQUIRES(renderMutex());
  void renderPoints(const CArray<Point>& points, int first, int count, IRect& clip) override REQUIRES(renderMutex());
  float cancelMargin() override REQUIRES(renderMutex());
  Ptr<PenObject<Point>> newObject() override;

 private:
  // What one contact's tapering remembers: when its touch began, the index of the point
  // at which the touch was 100 ms old (0 before), and each point's tick.
  struct Taper {
    uint16_t runStartTick = 0;
    int32_t rampEnd = 0;
    CArray<uint16_t> ticks;
  };

  Drawable* penDrawable() const { return static_cast<Drawable*>(drawable()); }

  float width_;  // page units
  uint32_t colour_;
  uint32_t secondColour_;
  float bandWidth_;
  std::map<uint8_t, Taper> tapers_ GUARDED_BY(renderMutex());  // by contact id
};

}  // namespace stroke
}  // namespace quillora
