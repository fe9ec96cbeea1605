// The crayon: a grainy pen like the chalk. A negative input size (a pen's pressure)
// scales its width (a size below -2 counts as -2; a size of 0 gives width 0, only the
// rim); its ramp inks fully whatever the size; fresh ink reaches full strength 50 ms
// after it is laid. Its capsules are solid over five sixths of their radius and the disc
// that starts a run is small (solid to a sixth, soft to a third). Its grain (resource
// 1128) has its own rule: bright grain inks fully even where the coverage is low. Finished
// strokes are stored as MyObject, record kind 0x205 (the chalk's layout).
//
// Live stroke: GrainPenStroke over PenStroke. Renderer: GrainPenDrawable. Stored object:
// GrainPenObject over PenObject. This file adds what is the crayon's own.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/Bytes.h"
#include "platform/IRect.h"
#include "platform/Matrix23.h"
#include "platform/document/QuilloraPoint.h"
#include "platform/stroke/pens/grain/GrainPenDrawable.h"
#include "platform/stroke/pens/grain/GrainPenObject.h"
#include "platform/stroke/pens/grain/GrainPenStroke.h"
#include "platform/stroke/pens/grain/GrainTexture.h"
#include "platform/stroke/engine/LineInfo.h"
#include "platform/stroke/engine/PenFrame.h"
#include "platform/stroke/engine/PenToolInfo.h"
#include "platform/stroke/engine/StrokeBitmapCache.h"
#include "platform/stroke/engine/wCalcBitmap8.h"

namespace quillora {
namespace stroke {

class StrokeDrawCrayon : public GrainPenStroke {
 public:
  // The pen tag of the traces.
  static constexpr const char* kCategory = "Crayon";
  // The tool id: {13, 0x02, 0xBC}, release delay 700 ms.
  static constexpr uint8_t kToolKind = 13;
  static constexpr int16_t kReleaseDelay = 700;

  // Null without a line style that has a colour (traced by LineInfo::withColour).
  class StrokeDrawCrayonToolInfo : public PenToolInfoOf<StrokeDrawCrayon> {
   public:
    using PenToolInfoOf::PenToolInfoOf;
  };
  static constexpr PenDescription kDescription{ToolInfo::kCrayon, kToolKind, kReleaseDelay, kCategory,
                                               document::PenRecordReaders::kCrayon, &needsColour};
  using Frame = PenFrame<StrokeDrawCrayon, StrokeDrawCrayonToolInfo>;

  using IdArrayQuilloraPoint = ContactPoints;

  // The colour renderer. Per pixel with coverage c, crayon grain t and target D:
  // c = 255: alpha 2t + 2 (opaque from t = 127 on); 0 < c < 255: alpha
  // ((9c - 2295) / 2 + 6t) / 2, at least 0; source-over.
  class Drawable : public GrainPenDrawable {
   public:
    Drawable(uint32_t colour, float edgeWidth, Ptr<wCalcBitmap8> coverage, const Matrix23& pageToView,
             GrainTexture& grain = StrokeDrawCrayon::texture())
        : GrainPenDrawable(colour, edgeWidth, std::move(coverage), pageToView, 6.0f, grain) {}
    // Composites area onto a 32-bit target at (area.left + dx, area.top + dy), making the
    // texture on first use. Any other depth draws nothing.
    void Draw(bitmap::wSingleBufferBitmap* target, const IRect& area, int dx, int dy) override;
    // The crayon's rule for one pixel of coverage 1..255.
    static uint32_t mix(uint32_t target, uint32_t coverage, uint32_t grain, const GrainInk& ink);
  };

  // The grey silhouette for the selection layer: colour 0, rim 3.0, plain shapes.
  class DrawableGray : public Drawable {
   public:
    DrawableGray(Ptr<wCalcBitmap8> coverage, const Matrix23& pageToView)
        : Drawable(0, kGrayEdge, std::move(coverage), pageToView) {}
    void renderPoints(const CArray<Point>& points, int first, int count, IRect& clip) override {
      renderPlain(points, first, count, clip);
    }
    void Draw(bitmap::wSingleBufferBitmap* target, const IRect& area, int dx, int dy) override {
      drawGray(target, area, dx, dy);
    }
  };

  // A finished crayon stroke on a page, record kind 0x205 (head 0x2050).
  class MyObject : public GrainPenObject {
   public:
    // The record: the grain frame under this pen's kind.
    static const Kind kKind;

    MyObject(uint8_t flags, uint32_t colour, int32_t owner) : GrainPenObject(kKind, flags, colour, owner) {}

    // Null unless (head & 0xFFF0) == 0x2050; null, traced, when the record does not read
    // whole ("Not support bin VERSION of StrokeDrawCrayon" for head 0x2051 and the like).
    static Ptr<document::QuilloraObject> fromBytes(uint16_t head, const Bytes& data) {
      return fromRecord<MyObject>(kKind, head, data);
    }

    Ptr<document::QuilloraObject> clone() const override { return new MyObject(*this); }

   protected:
    Ptr<DrawableStroke> createRenderer(bitmap::BitmapCache* cache, bool grey, int width, int height,
                                       const Matrix23& pageToView) const override;
    void renderRun(DrawableStroke* renderer, int first, int count, IRect& clip) const override {
      static_cast<GrainPenDrawable*>(renderer)->renderPoints(points_, first, count, clip);
    }
    Ptr<PenObject> newPart(int32_t owner) const override { return new MyObject(flags_, colour(), owner); }

   private:
    MyObject(const MyObject& other) = default;
  };

  // The crayon texture: made on first use from image 1128, for the whole process.
  static GrainTexture& texture();
  // Makes the crayon texture if it does not exist yet.
  static void ensureTexture() { texture().tile(); }

  // A crayon ToolInfo with the delay (negative as 0), prepared for 1 x 1.
  static Ptr<ToolInfo> createToolInfo(int16_t releaseDelay) { return Frame::createToolInfo(releaseDelay); }
  // {13, 0x02, 0xBC}.
  static Bytes toolBytes() { return Frame::toolBytes(); }
  // The coverage bitmap of a view of that size from cache (made and kept there on a
  // miss, traced "create calcBitmap"), and the crayon texture made.
  static Ptr<wCalcBitmap8> getCalcBitmap(StrokeBitmapCache* cache, int width, int height) {
    return Frame::getCalcBitmap(cache, width, height);
  }
  // Renderers on getCalcBitmap(cache, bitmapWidth, bitmapHeight), for page objects and the
  // tool bar's preview: colour with rim 1.0, grey with rim 3.0. Building one clears that
  // bitmap. Null when the bitmap cannot be made.
  static Ptr<Drawable> createDrawable(StrokeBitmapCache* cache, uint32_t colour, int bitmapWidth, int bitmapHeight,
                                      const Matrix23& pageToView);
  static Ptr<DrawableGray> createDrawableGray(StrokeBitmapCache* cache, int bitmapWidth, int bitmapHeight,
                                              const Matrix23& pageToView);

  // Installs the pen's tool factory (ToolInfo) and record reader (PenRecordReaders).
  static void install() { Frame::install(); }

  // UI thread, through Stroke::make from the ToolInfo.
  StrokeDrawCrayon(StrokeWorker* worker, int32_t width, int32_t height, int16_t releaseDelay, Ptr<LineInfo> lineInfo,
                  const Matrix23& pageToView);

 protected:
  bool isOwnToolInfo(const ToolInfo* info) const override {
    return Frame::isOwnToolInfo(info);
  }
  // A size of 0 or below scales the width by -size, by 2 at most; the size sets no opacity.
  SizeRule sizeRule(float size) const override;
  // 255.
  uint8_t rampOpacity(float) const override { return 255; }
  // 2 + 253 x age / 50, and 255 once older than 50 ms; a point at 255 stops the walk.
  bool agePoint(Point& p, uint32_t age, float) const override;
  Ptr<PenObject<Point>> newObject() override { return new MyObject(0, colour(), 0); }
};

}  // namespace stroke
}  // namespace quillora
