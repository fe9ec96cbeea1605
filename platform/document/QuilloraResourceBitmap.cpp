/*
 * Makes picture resources from a bitmap or from a record, and writes them back. Each picture holds
 * its pixels for drawing and the image file for storing. Creation encodes the file from the
 * pixels, reading decodes the pixels from the file, and writing just puts the head and id before
 * the file, without needing a codec.
 */
#include "platform/document/QuilloraResourceBitmap.h"

#include <cstring>
#include <new>
#include <utility>

#include "platform/BinHead.h"
#include "platform/Log.h"
#include "platform/RecordError.h"
#include "platform/RecordKind.h"
#include "platform/RecordTexts.h"
#include "platform/bitmap/wBitmap32.h"
#include "platform/document/CheckedRecord.h"

namespace quillora {
namespace document {

QuilloraResourceBitmap::QuilloraResourceBitmap(int64_t id, PngPicture picture, Bytes png)
    : QuilloraResource(id, kLoaded), picture_(std::move(picture)), png_(std::move(png)) {}

Ptr<QuilloraResourceBitmap> QuilloraResourceBitmap::create(const bitmap::wBitmap32& source) {
  const auto* rows = reinterpret_cast<const uint32_t*>(source.pixels());
  PngCodec* codec = pngCodec();
  Bytes png;
  const PngCodec::EncodeStatus status =
      codec ? codec->encode(rows, source.width(), source.height(), source.pitch(), png) : kNoPngCodec;
  // An encoder that reports success but delivers no bytes counts as a failure too, traced with
  // status -1.
  if (!status.ok() || png.empty()) {
    logError(QX_HERE, "QX", "can't encode bitmap (%d:%d)", status.ok() ? -1 : status.status, status.lastError);
    return nullptr;
  }
  PngPicture picture;
  const size_t count = static_cast<size_t>(source.width()) * static_cast<size_t>(source.height());
  picture.pixels.reset(new (std::nothrow) uint32_t[count]);
  if (!picture.pixels) {
    logError(QX_HERE, "QX", "no memory for a picture of %dx%d", source.width(), source.height());
    return nullptr;
  }
  picture.width = source.width();
  picture.height = source.height();
  // Copied row by row because source rows may lie further apart than their width, while the
  // picture is packed: at width 3, row 2 starts at word 6.
  for (int y = 0; y < picture.height; ++y) {
    std::memcpy(picture.pixels.get() + static_cast<size_t>(y) * picture.width, source.row(y),
                static_cast<size_t>(picture.width) * sizeof(uint32_t));
  }
  return new QuilloraResourceBitmap(0, std::move(picture), std::move(png));
}

Ptr<QuilloraResourceBitmap> QuilloraResourceBitmap::read(const uint8_t* data, int32_t length) {
  BytesReader reader(data, length);
  reader.readUInt16();  // the head: the caller dispatched on it
  const int64_t id = reader.readUInt48();
  // Checked before the codec is looked at, so a record cut inside its id is reported as truncated
  // even when no codec is set.
  reader.throwIfFailed(kTextRecordTruncated);
  PngCodec* codec = pngCodec();
  if (!codec) throw RecordError(kTextCannotDecodePng, 8);
  const int32_t fileSize = reader.remaining();
  const uint8_t* file = reader.readSpan(fileSize);
  PngPicture picture;
  const PngCodec::Decoded decoded = codec->decode(file, fileSize, picture);
  // With no decoder available the bytes may still be a good picture, so this is an error and not
  // the 0 x 0 picture given for undecodable bytes.
  if (decoded == PngCodec::Decoded::kUnavailable) throw RecordError(kTextCannotDecodePng, 8);
  // Bytes that are no image still make a picture, 0 x 0, and are kept to be written back.
  if (decoded != PngCodec::Decoded::kPicture) picture = PngPicture();
  return new QuilloraResourceBitmap(id, std::move(picture), Bytes(file, fileSize));
}

Bytes QuilloraResourceBitmap::toBin() const {
  // Two bytes of head and six of id come first, so a 6-byte image file makes a 14-byte record.
  Bytes record(8 + png_.size());
  BytesWriter writer(record);
  putHeadAndId(writer, 0, recordkind::kBitmapResource, id());
  writer.putBytes(8, png_.data(), png_.size());
  return checkedRecord(writer, std::move(record), "QuilloraResourceBitmap", id());
}

}  // namespace document
}  // namespace quillora
