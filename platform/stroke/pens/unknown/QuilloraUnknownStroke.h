// A pen-stroke record (kinds 0x200-0x2FF) of a pen no installed reader reads: a newer pen,
// or one not built yet. Its self-describing layout (a style byte telling where the width
// lies and how long a point is) is enough to draw it like a marker stroke, select it as a
// whole and erase it; everything else of the record is kept and written back as read.
//
// Record (big-endian): head, id (48 bits), owner (ignored), flags, a byte, style S, colour,
// the width when bit 7 of S is clear, (S >> 3) & 3 extra bytes, the erase path (count and
// flag groups of x, y, width), then the point section: N (a negative N counts as 0) and N
// points in flag groups, each 8 + (S & 7) bytes: x, y, and when bit 7 of S is set its width
// in bytes 8-11. Whatever follows the points is kept too.
//
// Not read (left to the unrecognised object, which keeps the bytes and draws nothing):
// a version other than 0 of a pen kind this version knows, a record of a pen whose reader
// is installed (that reader refused it), and the kinds of the normal and the outline pen,
// whose own layouts do not describe themselves this way.
//
// The stroke is never moved or cut: transform changes nothing, and erase only adds the
// eraser points that erase some of its ink. Only the erase path, the flags and, while the
// stroke is selected, the owner are written from the object.
#pragma once

#include <cstdint>

#include "classlib/CArray.h"
#include "platform/Bytes.h"
#include "platform/document/QuilloraPoint.h"
#include "platform/stroke/engine/PenObject.h"

namespace quillora {
namespace stroke {

class QuilloraUnknownStroke : public PenObject<document::QuilloraWidthPoint> {
 public:
  static constexpr const char* kCategory = "UnknownStroke";
  // Style bits.
  static constexpr uint8_t kWidthPerPoint = 0x80;

  // Null unless 0x2000 <= head <= 0x2FFF and the record opens with head; null, traced,
  // for the heads above that it leaves alone and for a record that does not read whole
  // (shorter than its counts, a negative erase count, a width per point in a point of
  // fewer than 12 bytes).
  static Ptr<document::QuilloraObject> fromBytes(uint16_t head, const Bytes& data);
  // Whether fromBytes reads records of head with the self-describing layout.
  static bool readsHead(uint16_t head);

  // Installs fromBytes as the reader after the pens (PenRecordReaders).
  static void install();

  Ptr<document::QuilloraObject> clone() const override { return new QuilloraUnknownStroke(*this); }
  // The record as read, with the id, the flags, the erase path and, when selected, the
  // owner of this object. Empty, traced, when it would not fit in 2^31 bytes.
  Bytes toBin() const override;
  // A lasso that takes any run selects the whole stroke.
  int selectInPolygon(const float* xs, const float* ys, int n, int owner) override;
  // Null; the stroke is never moved.
  Ptr<document::QuilloraObject> transform(int, const Matrix23*) override { return nullptr; }

  uint16_t head() const { return head_; }
  uint8_t style() const { return style_; }
  uint32_t colour() const { return colour_; }
  // The record's width, or the widest point's with a width per point.
  float width() const { return width_; }

 protected:
  float halfWidthOf(const document::QuilloraWidthPoint& p) const override { return p.width * 0.5f; }
  Ptr<DrawableStroke> createRenderer(bitmap::BitmapCache* cache, bool grey, int width, int height,
                                     const Matrix23& pageToView) const override;
  void renderRun(DrawableStroke* renderer, int first, int count, IRect& clip) const override;
  float paintRadius(const document::QuilloraWidthPoint& p, float scale) const override {
    return p.width * scale * 0.5f + 1.0f;
  }
  // transform is not the frame's: nothing is scaled or split off.
  void scaleWidths(float) override {}
  Ptr<PenObject> newPart(int32_t) const override { return nullptr; }
  bool keepsPoints() const override { return true; }

 private:
  QuilloraUnknownStroke(const QuilloraUnknownStroke& other) = default;
  // Reads a record; throws RecordError.
  explicit QuilloraUnknownStroke(const Bytes& data);

  float width_ = 0.0f;
  uint32_t colour_ = 0;
  uint16_t head_ = 0;
  uint8_t style_ = 0;
  Bytes record_;                                        // the whole record as read
  int32_t eraseAt_ = 0;                                 // offset of the erase count in record_
  int32_t pointsAt_ = 0;                                // offset of the point section in record_
  CArray<document::QuilloraWidthPoint> erasePathRead_;  // the erase path as read
};

}  // namespace stroke
}  // namespace quillora
