// The readers of pen-stroke records, installed by the pens. The note model reads pages
// and keeps unrecognised records without depending on the stroke engine: the pens put
// their readers here when a mode starts, and a pen that is not built or not installed
// simply reads nothing, so its records fall through to the unrecognised stroke, whose
// reader (also in the stroke engine) sits in the slot after the pens.
#pragma once

#include <cstdint>

#include "platform/Bytes.h"
#include "platform/JObject.h"

namespace quillora {
namespace document {

class QuilloraObject;

class PenRecordReaders {
 public:
  // The order in which a record is offered to the pens, then the slot of the reader of
  // pen-stroke records that no pen reads.
  enum Pen { kNormal, kChalk, kMarker, kCrayon, kAirbrush, kOutline, kWatercolour, kUnknownStroke, kSlotCount };
  static constexpr int kPenCount = kUnknownStroke;

  // A pen's record reader: the object read from record (whose head word is head), or
  // null when the record is not this pen's or does not read.
  using Reader = Ptr<QuilloraObject> (*)(uint16_t head, const Bytes& record);

  // Installs (or, with null, removes) the reader of a slot. Any thread; a mode installs
  // its readers before it reads a note.
  static void install(Pen pen, Reader reader);
  // The object of the first installed pen reader, in pen order, that accepts the record;
  // null when none does. The unrecognised stroke's slot is not asked.
  static Ptr<QuilloraObject> read(uint16_t head, const Bytes& record);
  // The object the unrecognised stroke's reader makes of a record no pen reads; null when
  // it refuses the record or is not installed.
  static Ptr<QuilloraObject> readUnknownStroke(uint16_t head, const Bytes& record);
  // Whether a reader is installed in the slot.
  static bool installed(Pen pen);
};

}  // namespace document
}  // namespace quillora
