// What the chalk and the crayon share around their own rules: the colour and grey
// renderers, the stored object, the texture, and the tool and record frame with the
// members the callers name (createToolInfo, toolBytes, install, ...). A grainy pen is
// `class Pen : public GrainPen<Pen>` and gives its tool (kCategory, kToolKind,
// kReleaseDelay, kDescription, its ToolInfo class as OwnToolInfo), its record (kRecordKind,
// kRecordTexts, kClassName), its grain (kGrainResource, kSolidScale: where its shapes stop
// being solid) and its rules: mixPixel (grain and coverage into the target), sizeRule,
// rampOpacity and agePoint.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/Bytes.h"
#include "platform/IRect.h"
#include "platform/Matrix23.h"
#include "platform/stroke/engine/PenFrame.h"
#include "platform/stroke/engine/StrokeBitmapCache.h"
#include "platform/stroke/engine/StrokeWorker.h"
#include "platform/stroke/engine/wCalcBitmap8.h"
#include "platform/stroke/pens/grain/GrainPenDrawable.h"
#include "platform/stroke/pens/grain/GrainPenObject.h"
#include "platform/stroke/pens/grain/GrainPenStroke.h"
#include "platform/stroke/pens/grain/GrainTexture.h"

namespace quillora {
namespace stroke {

template <class Pen>
class GrainPen : public GrainPenStroke {
 public:
  using IdArrayQuilloraPoint = ContactPoints;

  // The colour renderer: the pen's mixPixel for every pixel of coverage 1..255.
  class Drawable : public GrainPenDrawable {
   public:
    Drawable(uint32_t colour, float edgeWidth, Ptr<wCalcBitmap8> coverage, const Matrix23& pageToView,
             GrainTexture& grain = Pen::texture())
        : GrainPenDrawable(colour, edgeWidth, std::move(coverage), pageToView, Pen::kSolidScale, grain) {}
    // Composites area onto a 32-bit target at (area.left + dx, area.top + dy), making the
    // texture on first use. Any other depth draws nothing.
    void Draw(bitmap::wSingleBufferBitmap* target, const IRect& area, int dx, int dy) override {
      drawWith(target, area, dx, dy, &Drawable::mix);
    }
    // The pen's rule for one pixel of coverage 1..255.
    static uint32_t mix(uint32_t target, uint32_t coverage, uint32_t grain, const GrainInk& ink) {
      return Pen::mixPixel(target, coverage, grain, ink);
    }
  };

  // The grey silhouette for the selection layer: colour 0, rim 3.0, plain shapes.
  class DrawableGray : public Drawable {
   public:
    DrawableGray(Ptr<wCalcBitmap8> coverage, const Matrix23& pageToView)
        : Drawable(0, GrainPenDrawable::kGrayEdge, std::move(coverage), pageToView) {}
    void renderPoints(const CArray<Point>& points, int first, int count, IRect& clip) override {
      this->renderPlain(points, first, count, clip);
    }
    void Draw(bitmap::wSingleBufferBitmap* target, const IRect& area, int dx, int dy) override {
      this->drawGray(target, area, dx, dy);
    }
  };

  // A finished stroke of the pen on a page, record kind Pen::kRecordKind (head kind << 4).
  class MyObject : public GrainPenObject {
   public:
    // The record: the grain frame under this pen's kind.
    static constexpr Kind kKind =
        GrainPenObject::recordOf(Pen::kRecordKind, Pen::kRecordTexts, Pen::kCategory, Pen::kClassName);

    MyObject(uint8_t flags, uint32_t colour, int32_t owner) : GrainPenObject(kKind, flags, colour, owner) {}

    // Null unless (head & 0xFFF0) == kind << 4; null, traced, when the record does not
    // read whole ("Not support bin VERSION of <class>" for a later version and the like).
    static Ptr<document::QuilloraObject> fromBytes(uint16_t head, const Bytes& data) {
      return fromRecord<MyObject>(kKind, head, data);
    }

    Ptr<document::QuilloraObject> clone() const override { return new MyObject(*this); }

   protected:
    Ptr<DrawableStroke> createRenderer(bitmap::BitmapCache* cache, bool grey, int width, int height,
                                       const Matrix23& pageToView) const override {
      if (grey) return GrainPen::createDrawableGray(cache, width, height, pageToView);
      return GrainPen::createDrawable(cache, this->colour(), width, height, pageToView);
    }
    void renderRun(DrawableStroke* renderer, int first, int count, IRect& clip) const override {
      static_cast<GrainPenDrawable*>(renderer)->renderPoints(this->points_, first, count, clip);
    }
    Ptr<PenObject> newPart(int32_t owner) const override { return new MyObject(this->flags_, this->colour(), owner); }

   private:
    MyObject(const MyObject& other) = default;
  };

  // The pen's texture: made on first use from its grain image, for the whole process.
  static GrainTexture& texture() {
    static GrainTexture grain(Pen::kGrainResource, Pen::kCategory);
    return grain;
  }
  // Makes the texture if it does not exist yet.
  static void ensureTexture() { texture().tile(); }

  // A ToolInfo of the pen with the delay (negative as 0), prepared for 1 x 1.
  static Ptr<ToolInfo> createToolInfo(int16_t releaseDelay) { return Frame::createToolInfo(releaseDelay); }
  // {kToolKind, 0x02, 0xBC}.
  static Bytes toolBytes() { return Frame::toolBytes(); }
  // The coverage bitmap of a view of that size from cache (made and kept there on a
  // miss, traced "create calcBitmap").
  static Ptr<wCalcBitmap8> getCalcBitmap(StrokeBitmapCache* cache, int width, int height) {
    return Frame::getCalcBitmap(cache, width, height);
  }
  // Renderers on getCalcBitmap(cache, bitmapWidth, bitmapHeight), for page objects and the
  // tool bar's preview: colour with rim 1.0, grey with rim 3.0. Building one clears that
  // bitmap. Null when the bitmap cannot be made.
  static Ptr<Drawable> createDrawable(StrokeBitmapCache* cache, uint32_t colour, int bitmapWidth, int bitmapHeight,
                                      const Matrix23& pageToView) {
    Ptr<wCalcBitmap8> coverage = getCalcBitmap(cache, bitmapWidth, bitmapHeight);
    if (!coverage) return nullptr;
    return new Drawable(colour, PenDrawable::kColourEdge, std::move(coverage), pageToView);
  }
  static Ptr<DrawableGray> createDrawableGray(StrokeBitmapCache* cache, int bitmapWidth, int bitmapHeight,
                                              const Matrix23& pageToView) {
    Ptr<wCalcBitmap8> coverage = getCalcBitmap(cache, bitmapWidth, bitmapHeight);
    if (!coverage) return nullptr;
    return new DrawableGray(std::move(coverage), pageToView);
  }

  // Installs the pen's tool factory (ToolInfo) and record reader (PenRecordReaders).
  static void install() { Frame::install(); }

 protected:
  // UI thread, through Stroke::make from the ToolInfo.
  GrainPen(StrokeWorker* worker, int32_t width, int32_t height, int16_t releaseDelay, Ptr<LineInfo> lineInfo,
           const Matrix23& pageToView)
      : GrainPenStroke(worker, width, height, releaseDelay, std::move(lineInfo), Pen::kCategory) {
    setDrawable(new Drawable(colour(), PenDrawable::kColourEdge, getCalcBitmap(worker, width, height), pageToView));
  }

  bool isOwnToolInfo(const ToolInfo* info) const override { return Frame::isOwnToolInfo(info); }
  Ptr<PenObject<Point>> newObject() override { return new MyObject(0, colour(), 0); }

 private:
  struct Frame : PenFrame<Pen, typename Pen::OwnToolInfo> {};
};

}  // namespace stroke
}  // namespace quillora
