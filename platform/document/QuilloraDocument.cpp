/*
 * Holds a document's ordered page ids with a page position and a rectangle, and codes them as one
 * big-endian record. The editing methods work on the list alone and leave the position as it is;
 * getPageIndex fits the position to the current page count when asked. The position may therefore
 * lie outside the list at times, and callers get a usable index from getPageIndex rather than from
 * the stored value.
 */
#include "platform/document/QuilloraDocument.h"

#include <utility>

#include "platform/BinHead.h"
#include "platform/ByteOrder.h"
#include "platform/Log.h"
#include "platform/RecordError.h"
#include "platform/RecordKind.h"
#include "platform/RecordTexts.h"
#include "platform/document/CheckedRecord.h"
#include "platform/document/QuilloraMetaDocument.h"

namespace quillora {
namespace document {

namespace {

// Largest page count whose record size fits a Bytes.
constexpr int kMaxPages = (0x7FFFFFFF - QuilloraDocument::kRecordFixedSize) / 8;

}  // namespace

// Starts without pages; the rectangle takes only its width from meta and has no height yet.
QuilloraDocument::QuilloraDocument(const QuilloraMetaDocument& meta, int64_t id)
    : id_(id), extent_(0.0f, 0.0f, meta.contentWidth(), 0.0f) {}

// The copy has the same pages, position and rectangle, but id 0 instead of the source's id.
QuilloraDocument::QuilloraDocument(const QuilloraDocument& other)
    : JObject(), id_(0), pageIds_(other.pageIds_), pagePosition_(other.pagePosition_), extent_(other.extent_) {}

Ptr<QuilloraDocument> QuilloraDocument::read(const uint8_t* data, int32_t length) {
  BytesReader reader(data, length);
  Ptr<QuilloraDocument> document = new QuilloraDocument();
  document->id_ = readCheckedHeadAndId(reader, recordkind::kDocument, kDocumentTexts);
  reader.skip(8);  // reserved
  document->pagePosition_ = reader.readFloat();
  document->extent_.left = reader.readFloat();
  document->extent_.top = reader.readFloat();
  document->extent_.right = reader.readFloat();
  document->extent_.bottom = reader.readFloat();
  const int32_t count = reader.readInt32();
  // The count comes from the record, so it is checked before count * 8 sizes the read and the
  // list.
  if (reader.checkCount(count, 8)) {
    const uint8_t* at = reader.readSpan(count * 8);
    document->pageIds_.SetSize(count);
    int64_t* ids = document->pageIds_.GetData();
    for (int32_t i = 0; i < count; ++i) ids[i] = getInt64BE(at, 8 * i);
  }
  reader.throwIfFailed(kTextRecordTruncated);
  return document;
}

Ptr<QuilloraDocument> QuilloraDocument::fromBytes(const uint8_t* data, int32_t length) {
  return readOrNull([&] { return read(data, length); });
}

Ptr<QuilloraDocument> QuilloraDocument::clone() const { return new QuilloraDocument(*this); }

// Writes the caller's position and rectangle in place of the stored ones, without changing the
// document.
Bytes QuilloraDocument::toBin(float pagePosition, float left, float top, float right, float bottom) const {
  const int count = pageCount();
  // Checked first because 8 * count below is 32-bit arithmetic and could overflow.
  if (count > kMaxPages) {
    logError(QX_HERE, "QX", "Document %lld: %d pages too many for a record", static_cast<long long>(id_), count);
    return Bytes();
  }
  Bytes record(kRecordFixedSize + 8 * count);
  BytesWriter writer(record);
  putHeadAndId(writer, 0, recordkind::kDocument, id_);
  writer.putInt64(8, 0);
  writer.putFloat(16, pagePosition);
  writer.putFloat(20, left);
  writer.putFloat(24, top);
  writer.putFloat(28, right);
  writer.putFloat(32, bottom);
  writer.putInt32(36, count);
  uint8_t* at = writer.span(kRecordFixedSize, 8 * count);
  if (at) {
    const int64_t* ids = pageIds_.GetData();
    for (int i = 0; i < count; ++i) putInt64BE(at, 8 * i, ids[i]);
  }
  return checkedRecord(writer, std::move(record), "Document", id_);
}

Bytes QuilloraDocument::toBin() const {
  return toBin(pagePosition_, extent_.left, extent_.top, extent_.right, extent_.bottom);
}

int QuilloraDocument::getPageIndex() const {
  const int count = pageCount();
  // Compared as floats before any conversion: a position from a record may be huge or NaN.
  int index;
  // Negated so that NaN goes to page 0 along with negative positions.
  if (!(pagePosition_ >= 0.0f)) {
    index = 0;
  } else if (pagePosition_ >= static_cast<float>(count)) {
    index = count;
  } else {
    index = static_cast<int>(pagePosition_);
  }
  // With 3 pages, position 1.7 gives 1 and 3.0 gives 2. An empty document gives -1, so callers
  // must be ready for that.
  return index >= count ? count - 1 : index;
}

int QuilloraDocument::setPageIndex(int index) {
  const int count = pageCount();
  if (index < 0) index = 0;
  // Runs after the lower limit, so an empty document ends at -1: that is stored as the position,
  // while 0 is returned. getPageIndex reads it as the first page once pages exist.
  if (index >= count) index = count - 1;
  pagePosition_ = static_cast<float>(index);
  return index < 0 ? 0 : index;
}

void QuilloraDocument::insertPage(int64_t pageId, int index) {
  // An index equal to the page count appends; others outside the list are ignored.
  if (index >= 0 && index <= pageCount()) pageIds_.InsertAt(index, pageId);
}

void QuilloraDocument::removePage(int index) {
  // With position 2 of 3 pages, removing one leaves the position at 2, and getPageIndex then
  // answers 1.
  if (index >= 0 && index < pageCount()) pageIds_.RemoveAt(index);
}

int64_t QuilloraDocument::replacePage(int index, int64_t pageId) {
  // Returns 0 and leaves the list unchanged when there is no page at index.
  if (index < 0 || index >= pageCount()) return 0;
  const int64_t previous = pageIds_[index];
  pageIds_[index] = pageId;
  return previous;
}

}  // namespace document
}  // namespace quillora
