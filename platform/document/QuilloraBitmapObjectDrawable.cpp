// Drawing of bitmap objects: the picture in colour onto a 32-bit layer (Drawable), or its
// grey silhouette with a soft three-pixel frame onto the 16-bit selection layer
// (DrawableGray). Both sample the picture into a scratch bitmap of the target's size,
// erase the object's erase path from it and composite the result.
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/Log.h"
#include "platform/bitmap/wBitmap16.h"
#include "platform/bitmap/wBitmap32.h"
#include "platform/document/QuilloraBitmapObject.h"
#include "platform/document/QuilloraResourceBitmap.h"
#include "platform/bitmap/BitmapCache.h"
#include "platform/bitmap/EraserFootprint.h"

namespace quillora {
namespace document {

namespace {

constexpr wchar_t kScratchName[] = L"wBitmap32";

// floor(v) and ceil(v) limited to [low, high], computed in float so that a huge or
// undefined coordinate (from a damaged record) never overflows the conversion.
int floorWithin(float v, int low, int high) {
  const float f = std::floor(v);
  if (!(f > static_cast<float>(low))) return low;
  if (f >= static_cast<float>(high)) return high;
  return static_cast<int>(f);
}

int ceilWithin(float v, int low, int high) {
  const float c = std::ceil(v);
  if (!(c > static_cast<float>(low))) return low;
  if (c >= static_cast<float>(high)) return high;
  return static_cast<int>(c);
}

IRect intersection(const IRect& a, const IRect& b) {
  IRect out(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom));
  if (out.left >= out.right || out.top >= out.bottom) return IRect::empty();
  return out;
}

// The box of four points, each side the minimum or maximum of its coordinate.
struct CornerBox {
  float minX, maxX, minY, maxY;
};

CornerBox boxOf(const PointF (&corners)[4]) {
  CornerBox box{corners[0].x, corners[0].x, corners[0].y, corners[0].y};
  for (const PointF& p : corners) {
    box.minX = std::min(box.minX, p.x);
    box.maxX = std::max(box.maxX, p.x);
    box.minY = std::min(box.minY, p.y);
    box.maxY = std::max(box.maxY, p.y);
  }
  return box;
}

}  // namespace

class QuilloraBitmapObject::Drawable {
 public:
  // A renderer onto targets of width x height: placement maps picture pixels to the
  // page, pageToView the page to target pixels; border is the rim its render adds
  // around the picture, in target pixels.
  Drawable(int width, int height, bitmap::BitmapCache* cache, const Matrix23& placement,
           const Matrix23& pageToView, float border)
      : pageToView_(pageToView), border_(border) {
    if (cache) scratch_ = dynamic_cast<bitmap::wBitmap32*>(cache->getBitmap(kScratchName, width, height).get());
    if (!scratch_) {
      scratch_ = bitmap::wBitmap32::create(width, height);
      if (scratch_) scratch_->Clear();
      if (scratch_ && cache) cache->setBitmap(kScratchName, scratch_);
    }
    Matrix23::multiply(composed_, placement, pageToView);
    composed_.invert(inverse_);
    scale_ = std::sqrt(std::fabs(pageToView.determinant()));
  }
  virtual ~Drawable() = default;
  Drawable(const Drawable&) = delete;
  Drawable& operator=(const Drawable&) = delete;

  bool ready() const { return static_cast<bool>(scratch_); }
  bitmap::wBitmap32* scratch() const { return scratch_.get(); }
  float scale() const { return scale_; }
  float border() const { return border_; }

  // Samples picture into the scratch over the target pixels it covers within area (the
  // clip) and sets area to that rectangle; the empty box when picture is no loaded
  // picture. Every pixel of the rectangle is written, so the scratch needs no clearing.
  virtual void render(const QuilloraResource* picture, IRect& area) {
    const auto* bitmap = loaded(picture);
    // A picture whose bytes did not decode is loaded but has no pixel to sample.
    if (!bitmap || bitmap->width() <= 0 || bitmap->height() <= 0) {
      area = IRect::empty();
      return;
    }
    area = coveredArea(bitmap->width(), bitmap->height(), 0.0f, area);
    const float w = static_cast<float>(bitmap->width());
    const float h = static_cast<float>(bitmap->height());
    sample(area, [&](float u, float v) {
      // Truncated towards zero, the index lies in the picture exactly when -1 < u < w.
      const bool inside = u > -1.0f && u < w && v > -1.0f && v < h;
      return inside ? bitmap->pixel(static_cast<int>(u), static_cast<int>(v)) : 0u;
    });
  }

  // Composites the scratch's area onto a 32-bit target, source over. Other targets are
  // left alone.
  virtual void Draw(bitmap::wSingleBufferBitmap* target, const IRect& area) {
    auto* colour = dynamic_cast<bitmap::wBitmap32*>(target);
    if (!colour) return;
    bitmap::wBitmap32::drawOver(scratch_.get(), colour, area.left, area.top, area.right - area.left,
                                area.bottom - area.top, area.left, area.top);
  }

 protected:
  // Stores pixel(u, v) into each scratch pixel of area, (u, v) being the picture point
  // that the target pixel maps back to. Forced inline: called out of line, the loop
  // would read the pixel rule's values through its closure at every pixel.
  template <class Pixel>
  [[gnu::always_inline]] void sample(const IRect& area, Pixel&& pixel) {
    const Matrix23& q = inverse_;
    for (int y = area.top; y < area.bottom; ++y) {
      const float fy = static_cast<float>(y);
      const float rowU = q.m2 * fy + q.m4;
      const float rowV = q.m3 * fy + q.m5;
      uint32_t* out = scratch_->row(y);
      for (int x = area.left; x < area.right; ++x) {
        const float fx = static_cast<float>(x);
        out[x] = pixel(rowU + q.m0 * fx, rowV + q.m1 * fx);
      }
    }
  }

  static const QuilloraResourceBitmap* loaded(const QuilloraResource* picture) {
    if (!picture || picture->state() != QuilloraResource::kLoaded) return nullptr;
    return dynamic_cast<const QuilloraResourceBitmap*>(picture);
  }

  // The target pixels that the centres of the picture's corner pixels span, each side
  // moved outwards by outset, within clip and the scratch.
  IRect coveredArea(int w, int h, float outset, const IRect& clip) const {
    const float right = static_cast<float>(w - 1);
    const float bottom = static_cast<float>(h - 1);
    const CornerBox box = boxOf({composed_.map(0.0f, 0.0f), composed_.map(right, 0.0f),
                                 composed_.map(0.0f, bottom), composed_.map(right, bottom)});
    const int sw = scratch_->width();
    const int sh = scratch_->height();
    const IRect covered(floorWithin(box.minX - outset, 0, sw), floorWithin(box.minY - outset, 0, sh),
                        std::min(ceilWithin(box.maxX + outset, -1, sw) + 1, sw),
                        std::min(ceilWithin(box.maxY + outset, -1, sh) + 1, sh));
    return intersection(covered, clip);
  }

  Matrix23 pageToView_;
  Ptr<bitmap::wBitmap32> scratch_;  // counted; shared through the cache
  Matrix23 composed_;               // picture pixels to target pixels
  Matrix23 inverse_;                // target pixels to picture pixels
  float scale_;                     // target pixels per page unit
  float border_;
};

class QuilloraBitmapObject::DrawableGray : public QuilloraBitmapObject::Drawable {
 public:
  DrawableGray(int width, int height, bitmap::BitmapCache* cache, const Matrix23& placement,
               const Matrix23& pageToView)
      : Drawable(width, height, cache, placement, pageToView, 3.0f) {
    // The frame in picture pixels. The absolute determinant keeps a mirrored view sane.
    frame_ = border_ * std::sqrt(std::fabs(inverse_.determinant()));
  }

  // The silhouette: opaque inside, grey by the picture pixel's mean of A, R, G and B
  // (dark for bright pixels); along the inside of the edges a black frame whose alpha
  // rises from 0 at the outer edge to 255 at the inner one.
  void render(const QuilloraResource* picture, IRect& area) override {
    const auto* bitmap = loaded(picture);
    if (!bitmap) {
      area = IRect::empty();
      return;
    }
    area = coveredArea(bitmap->width(), bitmap->height(), border_, area);
    const float w = static_cast<float>(bitmap->width());
    const float h = static_cast<float>(bitmap->height());
    const float b = frame_;
    const float nearEdge = b - 0.5f;
    const float farU = w - 0.5f - b;
    const float farV = h - 0.5f - b;
    sample(area, [&](float u, float v) {
      const float dt = v + 0.5f;
      const float db = h - 0.5f - v;
      float d;
      if (u <= nearEdge || u >= farU) {
        const float side = u <= nearEdge ? u + 0.5f : w - 0.5f - u;
        d = v <= nearEdge ? side + dt - b : v >= farV ? side + db - b : side;
      } else if (v <= nearEdge) {
        d = dt;
      } else if (v >= farV) {
        d = db;
      } else {
        return insidePixel(*bitmap, u, v);
      }
      return frameAlpha(d, b) << 24;
    });
  }

  // Onto a 16-bit grey layer (alpha high byte, grey low byte): a stronger alpha wins.
  // Other targets are left alone.
  void Draw(bitmap::wSingleBufferBitmap* target, const IRect& area) override {
    if (!target || target->bitsPerPixel() != 16) return;
    struct Stronger : bitmap::wBitmap::Merger {
      void operator()(uint8_t* dstData, int dstOffset, uint8_t* srcData, int srcOffset, int count, int, int) override {
        uint16_t* t = reinterpret_cast<uint16_t*>(dstData) + dstOffset;
        const uint32_t* s = reinterpret_cast<const uint32_t*>(srcData) + srcOffset;
        for (int i = 0; i < count; ++i) {
          const uint32_t alpha = s[i] >> 24;
          if (s[i] != 0 && (t[i] >> 8) < alpha) t[i] = static_cast<uint16_t>(alpha << 8 | (s[i] & 0xFF));
        }
      }
    } stronger;
    bitmap::wBitmap::merge(target, area.left, area.top, area.right - area.left, area.bottom - area.top,
                           scratch_.get(), area.left, area.top, stronger);
  }

 private:
  static uint32_t insidePixel(const QuilloraResourceBitmap& bitmap, float u, float v) {
    // Only a damaged placement brings an inside sample outside the picture.
    if (!(u > -1.0f && u < static_cast<float>(bitmap.width()) && v > -1.0f &&
          v < static_cast<float>(bitmap.height()))) {
      return 0;
    }
    const uint32_t p = bitmap.pixel(static_cast<int>(u), static_cast<int>(v));
    const uint32_t sum = (p >> 24) + ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
    return 0xFF000000u | (255u - (sum >> 2));
  }

  static uint32_t frameAlpha(float d, float b) {
    if (!(d >= 0.0f)) return 0;
    const float t = d * 255.0f / b;
    if (!(t < 255.0f)) return t >= 255.0f ? 255u : 0u;
    return static_cast<uint32_t>(t);
  }

  float frame_;
};

int QuilloraBitmapObject::Draw(bitmap::wSingleBufferBitmap* target, int mode, const Matrix23& pageToView,
                               IRect& area, bitmap::BitmapCache* cache) {
  const IRect clip(area.left - 1, area.top - 1, area.right + 1, area.bottom + 1);
  IRect drawn;
  std::unique_ptr<Drawable> renderer;
  if (target && (mode == owner_ || mode < 0)) {
    const CornerBox box = boxOf({pageToView.map(left_, top_), pageToView.map(left_, bottom_),
                                 pageToView.map(right_, top_), pageToView.map(right_, bottom_)});
    if (box.maxX >= static_cast<float>(clip.left) && box.minX < static_cast<float>(clip.right) &&
        box.maxY >= static_cast<float>(clip.top) && box.minY < static_cast<float>(clip.bottom)) {
      const int w = target->width();
      const int h = target->height();
      if (mode <= 0) {
        renderer.reset(new Drawable(w, h, cache, placement(), pageToView, 1.0f));
      } else {
        renderer.reset(new DrawableGray(w, h, cache, placement(), pageToView));
      }
      if (renderer->ready()) {
        IRect rendered = clip;
        renderer->render(resource_.get(), rendered);
        drawn.unite(rendered);
      } else {
        logError(QX_HERE, "QX", "QuilloraBitmapObject::Draw: no scratch bitmap of %dx%d", w, h);
        renderer.reset();
      }
    }
  }
  drawn = intersection(drawn, area);
  if (!drawn.isEmpty() && renderer) {
    bitmap::eraseFootprint(pageToView, erasePath_, renderer->scale(), renderer->border(),
                                         renderer->scratch(), drawn);
    renderer->Draw(target, drawn);
  }
  area = drawn;
  return resource_ && resource_->state() != QuilloraResource::kPending ? 1 : 0;
}

}  // namespace document
}  // namespace quillora
