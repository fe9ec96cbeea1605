/*
 * Draws a page's objects into a small bitmap and carries that picture, with the page's fields, in
 * and out of a big-endian record. The constructor picks the pixel size from the page's shape, then
 * draws through a matrix and gathers bounds. toBin writes the fields followed by a PNG, and read
 * takes them back in the same order. Both ask pngCodec() during the call, so their result depends
 * on the codec current at that moment.
 */
#include "platform/document/QuilloraBriefPage.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/BinHead.h"
#include "platform/Log.h"
#include "platform/RecordError.h"
#include "platform/RecordKind.h"
#include "platform/RecordTexts.h"
#include "platform/document/CheckedRecord.h"
#include "platform/document/PageMatrix.h"
#include "platform/document/PngCodec.h"
#include "platform/document/QuilloraMetaDocument.h"
#include "platform/document/QuilloraPage.h"
#include "platform/bitmap/DrawBitmapCache.h"

namespace quillora {
namespace document {

namespace {

// trunc(size * part / whole) for 0 < part <= whole, at least one pixel. size * part
// may overflow to infinity for sides near the float range.
int scaledSide(int size, float part, float whole) {
  const float side = static_cast<float>(size) * part / whole;
  // The negated less-than also sends infinity and NaN out here, before a cast to int that would be
  // undefined for them.
  if (!(side < static_cast<float>(size))) return size;
  // Size 200 with sides 300 of 400 gives 150; with 1 of 10000 it gives 0.02, cut to 0 and raised
  // to 1.
  return std::max(1, static_cast<int>(side));
}

}  // namespace

QuilloraBriefPage::QuilloraBriefPage(QuilloraPage& page, int size, const QuilloraMetaDocument* meta)
    : id_(page.id()), pageFlag_(page.pageFlag()), width_(page.width()), height_(page.height()) {
  const float w = width_;
  float e = height_;
  if (height_ <= 0.0f) {
    // A page without a fixed height is shown for the height of the note's content.
    if (!meta) {
      e = w;
    } else {
      e = w == meta->contentWidth() ? meta->contentHeight() : meta->contentWidth();
    }
  }
  size_ = std::clamp(size, kMinSize, kMaxSize);
  // Negated comparisons refuse NaN as well as zero and negative sides. Returning here leaves size_
  // set, thumbHeight_ at 0 and thumbnail_ null.
  if (!(w > 0.0f) || !(e > 0.0f) || !std::isfinite(w) || !std::isfinite(e)) {
    logError(QX_HERE, "BriefPage", "page %lld has no area (%g x %g)", static_cast<long long>(id_), w, e);
    return;
  }
  int tw, th;
  // The longer side gets size_, so part <= whole holds for scaledSide in both branches.
  if (e > w) {
    th = size_;
    tw = scaledSide(size_, w, e);
  } else {
    tw = size_;
    th = scaledSide(size_, e, w);
  }
  thumbHeight_ = th;
  Matrix23 m;
  // Pixel height goes before pixel width here, but the page's sides follow as width, then height.
  makePageMatrix(th, tw, m, w, e, 0, 0, 0.0f);

  // Size 200 gives 250 rows, yet the matrix still scales the page to th rows.
  const int bitmapHeight = height_ <= 0.0f ? size_ + size_ * 25 / 100 : th;
  Ptr<bitmap::wBitmap32> bitmap = bitmap::wBitmap32::create(tw, bitmapHeight);
  if (!bitmap) {
    logError(QX_HERE, "BriefPage", "no bitmap of %dx%d", tw, bitmapHeight);
    return;
  }
  bitmap->Clear();
  bitmap::DrawBitmapCache cache;
  for (int i = 0; i < page.count(); ++i) {
    Ptr<QuilloraObject> object = page.get(i);
    IRect rect(0, 0, tw, bitmapHeight);
    // A failed object is skipped and the rest still drawn. Only drawn objects widen bounds_, which
    // keeps it in step with the picture.
    if (object->Draw(bitmap.get(), -1, m, rect, &cache)) {
      object->getBounds(-1, bounds_);
    } else {
      logError(QX_HERE, "BriefPage", "draw object fail");
    }
  }
  thumbnail_ = bitmap;
}

Ptr<QuilloraBriefPage> QuilloraBriefPage::read(const uint8_t* data, int32_t length) {
  BytesReader reader(data, length);
  Ptr<QuilloraBriefPage> brief = new QuilloraBriefPage();
  const PageIdField field =
      PageIdField::fromBinId(readCheckedHeadAndId(reader, recordkind::kBriefPage, kBriefPageTexts));
  brief->id_ = field.id;
  brief->pageFlag_ = field.flag ? 1 : 0;
  brief->width_ = reader.readFloat();
  brief->height_ = reader.readFloat();
  brief->size_ = reader.readInt16();
  brief->thumbHeight_ = reader.readInt32();
  brief->bounds_.left = reader.readFloat();
  brief->bounds_.top = reader.readFloat();
  brief->bounds_.right = reader.readFloat();
  brief->bounds_.bottom = reader.readFloat();
  // Short reads are not checked one by one but here, before the PNG, so a record cut inside its
  // fields is reported as truncated and not as a bad picture.
  reader.throwIfFailed(kTextRecordTruncated);

  PngCodec* codec = pngCodec();
  if (!codec) throw RecordError(kTextCannotDecodePng, kRecordFixedSize);
  // The record stores no PNG length: everything after the fields belongs to the picture.
  const int32_t fileSize = reader.remaining();
  const uint8_t* file = reader.readSpan(fileSize);
  PngPicture picture;
  // A thumbnail that does not decode is refused with the record: a brief page without
  // its picture would show as a blank page.
  if (codec->decode(file, fileSize, picture) != PngCodec::Decoded::kPicture) {
    throw RecordError(kTextCannotDecodePng, kRecordFixedSize);
  }
  brief->thumbnail_ = bitmap::wBitmap32::create(picture.width, picture.height);
  if (!brief->thumbnail_) throw RecordError(kTextCannotDecodePng, kRecordFixedSize);
  brief->thumbnail_->copyPixels(picture.height, picture.width, picture.pixels.get(), picture.width);
  return brief;
}

Ptr<QuilloraBriefPage> QuilloraBriefPage::fromBytes(const uint8_t* data, int32_t length) {
  return readOrNull([&] { return read(data, length); });
}

Bytes QuilloraBriefPage::toBin() const {
  if (!thumbnail_) return Bytes();
  PngCodec* codec = pngCodec();
  Bytes png;
  const PngCodec::EncodeStatus status =
      codec ? codec->encode(reinterpret_cast<const uint32_t*>(thumbnail_->pixels()), thumbnail_->width(),
                            thumbnail_->height(), thumbnail_->pitch(), png)
            : kNoPngCodec;
  // The size limit keeps the 32-bit sum for the record's length below from overflowing.
  if (!status.ok() || png.empty() || png.size() > 0x7FFFFFFF - kRecordFixedSize) {
    logError(QX_HERE, "QX", "can't encode bitmap (%d:%d)", status.ok() ? -1 : status.status, status.lastError);
    return Bytes();
  }
  Bytes record(kRecordFixedSize + png.size());
  BytesWriter writer(record);
  // Any nonzero flag is stored as one bit together with the id, so read gives back 1 or 0.
  putHeadAndId(writer, 0, recordkind::kBriefPage, PageIdField{id_, pageFlag_ != 0}.binId());
  writer.putFloat(8, width_);
  writer.putFloat(12, height_);
  // These two bytes put thumbHeight at 18, and the bounds then end at 38, where the PNG starts.
  writer.putInt16(16, static_cast<uint16_t>(size_));
  writer.putInt32(18, thumbHeight_);
  writer.putFloat(22, bounds_.left);
  writer.putFloat(26, bounds_.top);
  writer.putFloat(30, bounds_.right);
  writer.putFloat(34, bounds_.bottom);
  writer.putBytes(kRecordFixedSize, png.data(), png.size());
  return checkedRecord(writer, std::move(record), "Brief-Page", id_);
}

}  // namespace document
}  // namespace quillora
