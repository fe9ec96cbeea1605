/*
 * Turns the page description shared by a note's versions into its fixed-size record and back.
 * Reading checks the head first, then takes the fields in sequence, while writing puts each at an
 * explicit offset. The two lists must therefore keep the same order and widths.
 */
#include "platform/document/QuilloraMetaDocument.h"

#include <utility>

#include "platform/BinHead.h"
#include "platform/RecordError.h"
#include "platform/RecordKind.h"
#include "platform/RecordTexts.h"
#include "platform/document/CheckedRecord.h"

namespace quillora {
namespace document {

QuilloraMetaDocument::QuilloraMetaDocument(float pageWidth, float pageHeight, float extra, float marginLeft,
                                           float marginTop, float marginRight, float marginBottom)
    : pageWidth_(pageWidth),
      pageHeight_(pageHeight),
      extra_(extra),
      marginLeft_(marginLeft),
      marginTop_(marginTop),
      marginRight_(marginRight),
      marginBottom_(marginBottom) {}

Ptr<QuilloraMetaDocument> QuilloraMetaDocument::read(const uint8_t* data, int32_t length) {
  BytesReader reader(data, length);
  // Must come before the field reads: it takes the two head bytes, leaving the reader at the page
  // width.
  readCheckedHead(reader, recordkind::kMetaDocument, kMetaDocumentTexts);
  Ptr<QuilloraMetaDocument> meta = new QuilloraMetaDocument();
  meta->pageWidth_ = reader.readFloat();
  meta->pageHeight_ = reader.readFloat();
  meta->extra_ = reader.readFloat();
  meta->marginLeft_ = reader.readFloat();
  meta->marginTop_ = reader.readFloat();
  meta->marginRight_ = reader.readFloat();
  meta->marginBottom_ = reader.readFloat();
  meta->colour1_ = reader.readUInt32();
  meta->colour2_ = reader.readUInt32();
  // The reads above are not checked one by one; this single check rejects a record that ended in
  // any of them, before the half-filled object can be returned.
  reader.throwIfFailed(kTextRecordTruncated);
  return meta;
}

Ptr<QuilloraMetaDocument> QuilloraMetaDocument::fromBytes(const uint8_t* data, int32_t length) {
  return readOrNull([&] { return read(data, length); });
}

Bytes QuilloraMetaDocument::toBin() const {
  Bytes record(kRecordSize);
  BytesWriter writer(record);
  putHead(writer, 0, recordkind::kMetaDocument);
  // Seven floats follow the head at 2 to 26, then the colours at 30 and 34, ending at 34 + 4 = 38,
  // which is kRecordSize.
  writer.putFloat(2, pageWidth_);
  writer.putFloat(6, pageHeight_);
  writer.putFloat(10, extra_);
  writer.putFloat(14, marginLeft_);
  writer.putFloat(18, marginTop_);
  writer.putFloat(22, marginRight_);
  writer.putFloat(26, marginBottom_);
  writer.putInt32(30, static_cast<int32_t>(colour1_));
  writer.putInt32(34, static_cast<int32_t>(colour2_));
  return checkedRecord(writer, std::move(record), "MetaDocument", 0);
}

}  // namespace document
}  // namespace quillora
