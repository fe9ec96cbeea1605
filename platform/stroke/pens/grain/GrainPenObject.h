// The stored object of the grainy pens (chalk, crayon): points that carry their own width
// and opacity, one colour for the whole object and no width of its own. Both pens keep
// one record layout under their own head, in the pen frame (PenRecord): mark 0xC4,
// colour, the points as x, y, the three high bytes of width, opacity, and a closing 0.
//
// A width keeps only the top 24 bits of its float: it reads back with the lowest 8 bits 0.
#pragma once

#include <cstdint>

#include "platform/Bytes.h"
#include "platform/RecordTexts.h"
#include "platform/document/QuilloraPoint.h"
#include "platform/stroke/engine/PenObject.h"
#include "platform/stroke/engine/PenRecord.h"

namespace quillora {
namespace stroke {

class GrainPenObject : public PenObject<document::QuilloraWidthOpacityPoint> {
 public:
  using Point = document::QuilloraWidthOpacityPoint;

  // A pen's record: what tells the two pens' records apart is the kind, the refusals'
  // texts, the trace tag and the class a writer's trace names.
  using Kind = PenRecord<Point>;
  static constexpr Kind recordOf(uint16_t recordKind, const RecordTexts* texts, const char* category,
                                 const char* name) {
    return Kind{recordKind, texts, category, name, 0xC4, 4, true};
  }

  // The record's length for E erase points and N points: 28 + 12 (E + N) + ceil(E / 8)
  // + ceil(N / 8).
  static int64_t recordSize(int64_t eraseCount, int64_t pointCount) {
    return recordOf(0, nullptr, nullptr, nullptr).size(eraseCount, pointCount);
  }

  // Empty, traced, when the record would not fit in 2^31 bytes.
  Bytes toBin() const override;

  uint32_t colour() const { return colour_; }

 protected:
  GrainPenObject(const Kind& kind, uint8_t flags, uint32_t colour, int32_t owner)
      : PenObject(flags, owner), kind_(&kind), colour_(colour) {}
  GrainPenObject(const GrainPenObject& other) = default;

  // The object of a record of kind, or null: null unless head is of the kind (any
  // version); null, traced, when the record does not read whole (a version other than
  // 0, a record shorter than its counts, a negative count). Bytes after the last point
  // group are not read. Object derives from this class and is made by
  // Object(kind) before read fills it.
  template <class Object>
  static Ptr<document::QuilloraObject> fromRecord(const Kind& kind, uint16_t head, const Bytes& data) {
    return kind.readOrNull(head, data, [&data] {
      Ptr<Object> object = new Object(0, 0, 0);
      static_cast<GrainPenObject*>(object.get())->read(data);
      return object;
    });
  }

  float halfWidthOf(const Point& p) const override { return p.width * 0.5f; }
  float paintRadius(const Point& p, float scale) const override { return p.width * scale * 0.5f + 1.0f; }
  void scaleWidths(float) override {}
  void scalePoint(Point& p, float scale) const override { p.width *= scale; }

 private:
  // Fills this empty object from a record; throws RecordError when it does not read whole.
  void read(const Bytes& data);

  const Kind* kind_;  // not owned; static
  uint32_t colour_;
};

}  // namespace stroke
}  // namespace quillora
