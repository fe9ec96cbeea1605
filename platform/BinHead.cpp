/*
 * Reads, writes and checks the opening bytes of a record along two paths. One works in place on
 * raw pointers, the other goes through BytesReader and BytesWriter, which check lengths. Both
 * checked readers end in checkBinHead, which throws RecordError.
 */
#include "platform/BinHead.h"

#include "platform/ByteOrder.h"
#include "platform/RecordError.h"

namespace quillora {

BinHead readBinHead(const uint8_t* record) {
  return BinHead::fromWord(getUInt16BE(record, 0));
}

int64_t readBinId(const uint8_t* record) { return binIdOf(getInt64BE(record, 0)); }

void writeHeadAndId(uint8_t* record, uint16_t kind, int64_t id) {
  putInt64BE(record, 0, headAndId(kind, id));
}

void checkBinHead(uint16_t head, uint16_t kind, const RecordTexts& texts) {
  // The kind is tested first: a record of another kind fails as such, whatever its version.
  if (texts.kindMismatch && (head & 0xFFF0) != headWord(kind)) {
    // The offset passed on is the byte where the field lies: the kind starts in byte 0, the
    // version is the low half of byte 1.
    throw RecordError(texts.kindMismatch, 0);
  }
  if ((head & 0x000F) != 0) throw RecordError(texts.versionMismatch, 1);
}

void readCheckedHead(BytesReader& reader, uint16_t kind, const RecordTexts& texts) {
  const uint16_t head = reader.readUInt16();
  if (!reader.ok()) {
    // Texts without a kindMismatch still need a message, so a short record is then reported as
    // truncated.
    throw RecordError(texts.kindMismatch ? texts.kindMismatch : kTextRecordTruncated,
                      reader.failedAt());
  }
  checkBinHead(head, kind, texts);
}

int64_t readCheckedHeadAndId(BytesReader& reader, uint16_t kind, const RecordTexts& texts) {
  readCheckedHead(reader, kind, texts);
  return reader.readUInt48();
}

void putHead(BytesWriter& writer, int32_t pos, uint16_t kind) {
  writer.putInt16(pos, headWord(kind));
}

void putHeadAndId(BytesWriter& writer, int32_t pos, uint16_t kind, int64_t id) {
  writer.putInt64(pos, headAndId(kind, id));
}

}  // namespace quillora
