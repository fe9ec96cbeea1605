/*
 * Reads a self-describing pen record far enough to draw, select and erase it, and keeps the raw
 * bytes so that writing changes only what the object owns. A head is first judged by its kind, its
 * version and the readers installed at that moment; a parse failure then becomes a null result.
 * Parsing notes where the erase path and the point section begin, and writing uses these two
 * offsets to set the current path between the kept bytes. Drawing is handed to the marker pen's
 * renderers.
 */
#include "platform/stroke/pens/unknown/QuilloraUnknownStroke.h"

#include <cstring>
#include <utility>

#include "platform/BinHead.h"
#include "platform/ByteOrder.h"
#include "platform/BytesReader.h"
#include "platform/BytesWriter.h"
#include "platform/Log.h"
#include "platform/RecordError.h"
#include "platform/RecordKind.h"
#include "platform/RecordTexts.h"
#include "platform/document/CheckedRecord.h"
#include "platform/document/FlagGroups.h"
#include "platform/document/PenRecordReaders.h"
#include "platform/stroke/pens/marker/StrokeDrawMarkerPen.h"

namespace quillora {
namespace stroke {
namespace {

using document::QuilloraWidthPoint;

// Decides in toBin between the path's bytes as read and a fresh encoding. The empty test spares
// memcmp the pointer of an empty array, which need not be valid.
bool samePath(const CArray<QuilloraWidthPoint>& a, const CArray<QuilloraWidthPoint>& b) {
  // Bit for bit: a NaN read from a record is the same NaN.
  return a.GetSize() == b.GetSize() &&
         (a.IsEmpty() || std::memcmp(a.GetData(), b.GetData(), sizeof(QuilloraWidthPoint) * a.GetSize()) == 0);
}

}  // namespace

// A later version of a pen known here may have changed its layout, and a record the
// installed pen refused is damaged: both are left to the unrecognised object.
bool QuilloraUnknownStroke::readsHead(uint16_t head) {
  // Asked anew on each call, so the answer for a known pen changes once its reader is installed.
  const auto installed = [](document::PenRecordReaders::Pen pen) { return document::PenRecordReaders::installed(pen); };
  if (head < 0x2000 || head > 0x2FFF) return false;
  const BinHead h = BinHead::fromWord(head);
  switch (h.kind) {
    case recordkind::kNormalPen:
    case recordkind::kOutlinePen:
      return false;
    case recordkind::kChalk:
      return h.version == 0 && !installed(document::PenRecordReaders::kChalk);
    case recordkind::kMarkerPen:
      return h.version == 0 && !installed(document::PenRecordReaders::kMarker);
    case recordkind::kCrayon:
      return h.version == 0 && !installed(document::PenRecordReaders::kCrayon);
    case recordkind::kAirbrush:
      return h.version == 0 && !installed(document::PenRecordReaders::kAirbrush);
    case recordkind::kWatercolorBrush:
      return h.version == 0 && !installed(document::PenRecordReaders::kWatercolour);
    // A kind without a case is taken at any version, while a known pen passes at version 0 only:
    // 0x2091 is refused even with no watercolour reader installed.
    default:
      return true;
  }
}

void QuilloraUnknownStroke::install() {
  document::PenRecordReaders::install(document::PenRecordReaders::kUnknownStroke, &fromBytes);
}

QuilloraUnknownStroke::QuilloraUnknownStroke(const Bytes& data) : PenObject(0, 0), record_(data) {
  BytesReader reader(data);
  head_ = reader.readUInt16();
  id_ = reader.readUInt48();
  reader.skip(4);  // the owner when written: a stroke is read unselected
  flags_ = reader.readUInt8();
  reader.skip(1);
  style_ = reader.readUInt8();
  colour_ = reader.readUInt32();
  // Style 0xC4, for example, has bit 7 set, no extra bytes and 4 more bytes per point: points are
  // 12 bytes, no common width is stored, and the erase path starts at offset 19.
  const bool widthPerPoint = (style_ & kWidthPerPoint) != 0;
  const int32_t extraBytes = style_ >> 3 & 0x03;
  const int32_t pointExtra = style_ & 0x07;
  if (!widthPerPoint) width_ = reader.readFloat();
  reader.skip(extraBytes);
  eraseAt_ = reader.position();
  if (reader.ok()) document::readErasePath(reader, erasePath_);
  pointsAt_ = reader.position();
  int32_t count = reader.readInt32();
  if (count < 0) count = 0;
  // The width is bytes 8-11 of a point: a shorter point cannot hold it.
  if (widthPerPoint && pointExtra < 4) reader.fail();
  if (reader.ok()) {
    const float width = width_;
    document::readFlagGroups(reader, count, 8 + pointExtra, points_, [=](const uint8_t* at, QuilloraWidthPoint& p) {
      p.x = getFloatBE(at, 0);
      p.y = getFloatBE(at, 4);
      p.width = widthPerPoint ? getFloatBE(at, 8) : width;
    });
  }
  // Failures collect in the reader, so this one check covers every read above. It must come before
  // the regions are built from the points.
  reader.throwIfFailed(kTextRecordTruncated);
  erasePathRead_ = erasePath_;
  float widest = 0.0f;
  regionsOfReadPoints([this](const QuilloraWidthPoint& p) { return QuilloraUnknownStroke::halfWidthOf(p); },
                      [&widest](const QuilloraWidthPoint& p) {
                        if (p.width > widest) widest = p.width;
                      });
  // Set only for the width accessor: toBin copies the width bytes from the record and never writes
  // this field.
  if (widthPerPoint) width_ = widest;
}

Ptr<document::QuilloraObject> QuilloraUnknownStroke::fromBytes(uint16_t head, const Bytes& data) {
  if (head < 0x2000 || head > 0x2FFF) return nullptr;
  if (data.size() < 2 || (data.data()[0] << 8 | data.data()[1]) != head) return nullptr;
  // A head out of range or unlike the record's own returns null silently above; from here on each
  // refusal is logged.
  if (!readsHead(head)) {
    logError(QX_HERE, kCategory, "record %04X of %d bytes left as it is: not this layout", head, data.size());
    return nullptr;
  }
  try {
    return new QuilloraUnknownStroke(data);
  } catch (const RecordError& error) {
    logError(QX_HERE, kCategory, "record %04X of %d bytes refused at %d: %s", head, data.size(), error.offset(),
             error.text());
    return nullptr;
  }
}

Bytes QuilloraUnknownStroke::toBin() const {
  const bool keptPath = samePath(erasePath_, erasePathRead_);
  const int64_t pathSize = keptPath ? pointsAt_ - eraseAt_ : document::erasePathRecordSize(erasePath_.GetSize());
  // With the path at 19, the points at 23 and a record of 60 bytes, an unchanged path gives 19 + 4
  // + 37 = 60, the size read. The sum is 64 bits wide so that a long path cannot overflow before
  // the limit is tested.
  const int64_t size = int64_t{eraseAt_} + pathSize + (record_.size() - pointsAt_);
  if (size > 0x7FFFFFFF) {
    logError(QX_HERE, kCategory, "object %lld: erase path too long for a record", static_cast<long long>(id_));
    return Bytes();
  }
  Bytes out(static_cast<int32_t>(size));
  BytesWriter writer(out);
  const uint8_t* kept = record_.data();
  writer.putInt16(0, head_);
  writer.putInt16(2, static_cast<uint16_t>(id_ >> 32));
  writer.putInt32(4, static_cast<int32_t>(id_));
  // The owner is read as 0: the bytes as read stand for an unselected stroke.
  if (owner_ != 0) {
    writer.putInt32(8, owner_);
  } else {
    writer.putBytes(8, kept + 8, 4);
  }
  writer.putInt8(12, flags_);
  // Carries over byte 13, the style, the colour, any common width and the extra bytes in one
  // piece.
  writer.putBytes(13, kept + 13, eraseAt_ - 13);
  if (keptPath) {
    writer.putBytes(eraseAt_, kept + eraseAt_, pointsAt_ - eraseAt_);
  } else {
    document::putErasePath(writer, eraseAt_, erasePath_);
  }
  // Relies on the writer standing at the end of the path, whichever branch wrote it, since a new
  // path may differ in length.
  writer.putBytes(writer.position(), kept + pointsAt_, record_.size() - pointsAt_);
  return document::checkedRecord(writer, std::move(out), "QuilloraUnknownStroke", id_);
}

int QuilloraUnknownStroke::selectInPolygon(const float* xs, const float* ys, int n, int owner) {
  const int taken = PenObject::selectInPolygon(xs, ys, n, owner);
  // When the base call leaves owner_ negative, the owner moves from the single regions to the
  // object, so that no run stays selected alone.
  if (taken && xs && ys && owner_ < 0) {
    owner_ = owner;
    for (Region& g : regions_) g.owner = 0;
  }
  return taken;
}

Ptr<DrawableStroke> QuilloraUnknownStroke::createRenderer(bitmap::BitmapCache* cache, bool grey, int width,
                                                          int height, const Matrix23& pageToView) const {
  if (grey) return StrokeDrawMarkerPen::createDrawableGray(cache, width, height, pageToView);
  return StrokeDrawMarkerPen::createDrawable(cache, colour_, width, height, pageToView);
}

// The marker's renderPoints takes count before first, the reverse of this method; both are ints,
// so a swap would compile unnoticed.
void QuilloraUnknownStroke::renderRun(DrawableStroke* renderer, int first, int count, IRect& clip) const {
  StrokeDrawMarkerPen::renderPoints(count, first, static_cast<StrokeDrawMarkerPen::Drawable*>(renderer), points_,
                                    clip);
}

}  // namespace stroke
}  // namespace quillora
