// The chalk: a pen whose ink is broken up by a grain texture. A touch swells from half to
// full width in its first 100 ms and inks that ramp with an opacity taken from the input
// size; after it each new point is born faint and darkens over 50 ms; at the lift the end
// fades out. Points carry their own width and opacity; shapes are solid to half their
// radius and soft outside; the colour renderer mixes the ink into the view through the
// chalk grain (resource 1127), the grain fixed to the view's pixels. Finished strokes are
// stored as MyObject, record kind 0x202.
//
// Live stroke: GrainPenStroke over PenStroke. Renderer: GrainPenDrawable. Stored object:
// GrainPenObject over PenObject. This file adds what is the chalk's own: its tool, its
// size and ageing rules and its rule of mixing grain and coverage.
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

class StrokeDrawChalk : public GrainPenStroke {
 public:
  // The pen tag of the traces.
  static constexpr const char* kCategory = "Chalk";
  // The tool id: {10, 0x02, 0xBC}, release delay 700 ms.
  static constexpr uint8_t kToolKind = 10;
  static constexpr int16_t kReleaseDelay = 700;

  // Null without a line style that has a colour (traced by LineInfo::withColour).
  class StrokeDrawChalkToolInfo : public PenToolInfoOf<StrokeDrawChalk> {
   public:
    using PenToolInfoOf::PenToolInfoOf;
  };
  static constexpr PenDescription kDescription{ToolInfo::kChalk, kToolKind, kReleaseDelay, kCategory,
                                               document::PenRecordReaders::kChalk, &needsColour};
  using Frame = PenFrame<StrokeDrawChalk, StrokeDrawChalkToolInfo>;

  using IdArrayQuilloraPoint = ContactPoints;

  // The colour renderer. Per pixel with coverage c, chalk grain t and target D:
  // c = 255: alpha 2t + 2 (opaque from t = 127 on); 0 < c < 255: alpha 2ct / 255, and
  // the target's own alpha thinned around alpha 128; source-over otherwise.
  class Drawable : public GrainPenDrawable {
   public:
    Drawable(uint32_t colour, float edgeWidth, Ptr<wCalcBitmap8> coverage, const Matrix23& pageToView,
             GrainTexture& grain = StrokeDrawChalk::texture())
        : GrainPenDrawable(colour, edgeWidth, std::move(coverage), pageToView, 2.0f, grain) {}
    // Composites area onto a 32-bit target at (area.left + dx, area.top + dy), making the
    // texture on first use. Any other depth draws nothing.
    void Draw(bitmap::wSingleBufferBitmap* target, const IRect& area, int dx, int dy) override;
    // The chalk's rule for one pixel of coverage 1..255.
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

  // A finished chalk stroke on a page, record kind 0x202 (head 0x2020).
  class MyObject : public GrainPenObject {
   public:
    // The record: the grain frame under this pen's kind.
    static const Kind kKind;

    MyObject(uint8_t flags, uint32_t colour, int32_t owner) : GrainPenObject(kKind, flags, colour, owner) {}

    // Null unless (head & 0xFFF0) == 0x2020; null, traced, when the record does not read
    // whole ("Not support bin VERSION of StrokeDrawChalk" for head 0x2021 and the like).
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

  // The chalk texture: made on first use from image 1127, for the whole process.
  static GrainTexture& texture();
  // Makes the chalk texture if it does not exist yet.
  static void ensureTexture() { texture().tile(); }

  // A chalk ToolInfo with the delay (negative as 0), prepared for 1 x 1.
  static Ptr<ToolInfo> createToolInfo(int16_t releaseDelay) { return Frame::createToolInfo(releaseDelay); }
  // {10, 0x02, 0xBC}.
  static Bytes toolBytes() { return Frame::toolBytes(); }
  // The coverage bitmap of a view of that size from cache (made and kept there on a
  // miss, traced "create calcBitmap"), and the chalk texture made.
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
  StrokeDrawChalk(StrokeWorker* worker, int32_t width, int32_t height, int16_t releaseDelay, Ptr<LineInfo> lineInfo,
                  const Matrix23& pageToView);

 protected:
  bool isOwnToolInfo(const ToolInfo* info) const override {
    return Frame::isOwnToolInfo(info);
  }
  // A size of 0 or below counts as -1.5 times itself (a mouse's -1 as 1.5).
  SizeRule sizeRule(float size) const override;
  // 255 x strength, at most 255.
  uint8_t rampOpacity(float strength) const override;
  // Until 50 ms old: 2 + strength x (253 x age / 50), at most 255; older points stop the walk.
  bool agePoint(Point& p, uint32_t age, float strength) const override;
  Ptr<PenObject<Point>> newObject() override { return new MyObject(0, colour(), 0); }
};

}  // namespace stroke
}  // namespace quillora
