// The normal pen: a line of one width and one colour, drawn as discs and line pieces into
// the coverage bitmap and composited over the view with source-over through an alpha
// table, anti-aliased ink on a translucent layer kept at alpha 224 at most. It is the
// views' default tool (release delay 500 ms) and draws the highlighter (tool id 12, a
// colour of alpha 0x60) and every tool kind without a pen of its own. Its finished strokes
// are stored as MyObject, record kind 0x201.
//
// Live stroke: PenStroke (contacts, process, cancel, commit). Stored object: PenObject
// (Regions, selection, drawing, transformation, erasing). This file adds what is the
// normal pen's own: its tool id, its renderers and renderPoints, and its record.
#pragma once

#include <array>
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

class StrokeDrawNormal : public PenStroke<document::QuilloraPoint> {
 public:
  // The pen tag of the traces.
  static constexpr const char* kCategory = "Normal";
  // The tool id's first byte, and the views' default release delay.
  static constexpr uint8_t kToolKind = 9;
  static constexpr int16_t kDefaultReleaseDelay = 500;

  // Null without a line style that has a colour (traced by LineInfo::withColour).
  class StrokeDrawNormalToolInfo : public PenToolInfoOf<StrokeDrawNormal> {
   public:
    using PenToolInfoOf::PenToolInfoOf;
  };
  static constexpr PenDescription kDescription{ToolInfo::kNormal, kToolKind, 0, kCategory,
                                               document::PenRecordReaders::kNormal, &needsColour};
  using Frame = PenFrame<StrokeDrawNormal, StrokeDrawNormalToolInfo>;

  using IdArrayQuilloraPoint = ContactPoints;

  // The colour renderer: radius = scale * width * 0.5 view pixels; coverage c becomes
  // source alpha alphaTable[c] = c * A / 255 (A the colour's alpha).
  class Drawable : public PenDrawable {
   public:
    Drawable(uint32_t colour, float width, float edgeWidth, Ptr<wCalcBitmap8> coverage, const Matrix23& pageToView);
    float radius() const { return radius_; }
    uint16_t alpha(int coverage) const { return alphaTable_[static_cast<size_t>(coverage)]; }
    // Composites area of the coverage onto a 32-bit target at (area.left + dx,
    // area.top + dy). Any other depth draws nothing.
    void Draw(bitmap::wSingleBufferBitmap* target, const IRect& area, int dx, int dy) override;

   private:
    float radius_;
    std::array<uint16_t, 256> alphaTable_;
  };

  // The grey silhouette for the selection layer: colour 0, rim 3.0.
  class DrawableGray : public Drawable {
   public:
    DrawableGray(float width, Ptr<wCalcBitmap8> coverage, const Matrix23& pageToView)
        : Drawable(0, width, kGrayEdge, std::move(coverage), pageToView) {}
    void Draw(bitmap::wSingleBufferBitmap* target, const IRect& area, int dx, int dy) override {
      drawGray(target, area, dx, dy);
    }
  };

  // A finished normal-pen stroke on a page. Record 0x201, big-endian: head 0x2010, id
  // (48 bits), owner (int32, written, read as 0), flags, 0, width (float), colour, E and
  // the erase path in flag groups of x, y, width, N and the points in flag groups of x, y.
  class MyObject : public PenObject<document::QuilloraPoint> {
   public:
    // No mark byte and no closing byte.
    static constexpr PenRecord<document::QuilloraPoint> kRecord{
        recordkind::kNormalPen, &kNormalPenTexts, kCategory, "StrokeDrawNormal", -1, 8, false};

    MyObject(uint8_t flags, float width, uint32_t colour, int32_t owner)
        : PenObject(flags, owner), colour_(colour), width_(width) {}

    // Null unless (head & 0xFFF0) == 0x2010; null, traced, when the record does not read
    // whole (a version other than 0, a record shorter than its counts, a negative count).
    // Bytes after the points are ignored.
    static Ptr<document::QuilloraObject> fromBytes(uint16_t head, const Bytes& data) {
      return kRecord.readOrNull(head, data, [&data] { return new MyObject(data); });
    }
    // The record's length for E erase points and N points: 30 + 12 E + ceil(E / 8) +
    // 8 N + ceil(N / 8).
    static int64_t recordSize(int64_t eraseCount, int64_t pointCount) { return kRecord.size(eraseCount, pointCount); }

    Ptr<document::QuilloraObject> clone() const override { return new MyObject(*this); }
    // Empty, traced, when the record would not fit in 2^31 bytes.
    Bytes toBin() const override;

    uint32_t colour() const { return colour_; }
    float width() const { return width_; }

   protected:
    float halfWidthOf(const document::QuilloraPoint&) const override { return width_ * 0.5f; }
    Ptr<DrawableStroke> createRenderer(bitmap::BitmapCache* cache, bool grey, int width, int height,
                                       const Matrix23& pageToView) const override;
    void renderRun(DrawableStroke* renderer, int first, int count, IRect& clip) const override;
    float paintRadius(const document::QuilloraPoint&, float scale) const override {
      return width_ * scale * 0.5f + 1.0f;
    }
    void scaleWidths(float scale) override { width_ *= scale; }
    Ptr<PenObject> newPart(int32_t owner) const override { return new MyObject(flags_, width_, colour_, owner); }

   private:
    MyObject(const MyObject& other) = default;
    // Reads a record; throws RecordError.
    explicit MyObject(const Bytes& data);

    uint32_t colour_;
    float width_;
  };

  // A normal-pen ToolInfo with the delay (negative as 0), prepared for 1 x 1.
  static Ptr<ToolInfo> createToolInfo(int16_t releaseDelay) { return Frame::createToolInfo(releaseDelay); }
  // The tool id: {9, delay >> 8, delay & 0xFF}.
  static Bytes toolBytes(int16_t releaseDelay) { return Frame::toolBytes(releaseDelay); }
  // The coverage bitmap of a view of that size, from cache (made and kept there on a
  // miss, traced "create calcBitmap").
  static Ptr<wCalcBitmap8> getCalcBitmap(StrokeBitmapCache* cache, int width, int height) {
    return Frame::getCalcBitmap(cache, width, height);
  }
  // Renderers on getCalcBitmap(cache, bitmapWidth, bitmapHeight), for page objects and the
  // tool bar's previews: colour with rim 1.0, grey with rim 3.0. Building one clears that
  // bitmap. Null when the bitmap cannot be made.
  static Ptr<Drawable> createDrawable(StrokeBitmapCache* cache, float width, uint32_t colour, int bitmapWidth,
                                      int bitmapHeight, const Matrix23& pageToView);
  static Ptr<DrawableGray> createDrawableGray(StrokeBitmapCache* cache, float width, int bitmapWidth,
                                              int bitmapHeight, const Matrix23& pageToView);
  // Draws points first .. first + count - 1 (count < 0, or past the end: to the last
  // point) into drawable's coverage: a disc where a run starts, else the line piece from
  // the previous point; a point repeating the previous position adds nothing (its flag
  // included). box comes in as the clip (shapes wholly beyond it by more than the margin
  // are skipped) and goes out as the box drawn, coverage pixels.
  static void renderPoints(int first, int count, Drawable* drawable, const CArray<document::QuilloraPoint>& points,
                           IRect& box);

  // Installs the pen's tool factory (ToolInfo) and record reader (PenRecordReaders).
  static void install() { Frame::install(); }

  // UI thread, through Stroke::make from the ToolInfo: lineInfo has a colour; pageToView
  // maps page coordinates to the view (coverage) pixels.
  StrokeDrawNormal(StrokeWorker* worker, int32_t width, int32_t height, int16_t releaseDelay, Ptr<LineInfo> lineInfo,
                   const Matrix23& pageToView);

 protected:
  bool isOwnToolInfo(const ToolInfo* info) const override {
    return Frame::isOwnToolInfo(info);
  }
  IRect addInput(ContactPoints& contact, const InputPt& input, float x, float y) override REQUIRES(renderMutex());
  void renderPoints(const CArray<document::QuilloraPoint>& points, int first, int count, IRect& clip) override
      REQUIRES(renderMutex());
  float cancelMargin() override REQUIRES(renderMutex());
  Ptr<PenObject<document::QuilloraPoint>> newObject() override;

 private:
  Drawable* penDrawable() const { return static_cast<Drawable*>(drawable()); }

  float width_;     // page units
  uint32_t colour_;  // ARGB
};

}  // namespace stroke
}  // namespace quillora
