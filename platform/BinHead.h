// The head that opens every note record and the 48-bit item id that follows it.
// Head: one big-endian 16-bit word, kind << 4 | version (version is always 0 when
// written). Id field: bytes 2-7, so bytes 0-7 read as one big-endian 64-bit value are
// head << 48 | id. Page and brief-page records use bit 47 of the id as a page flag.
#pragma once

#include <cstdint>

#include "platform/BytesReader.h"
#include "platform/BytesWriter.h"
#include "platform/RecordTexts.h"

namespace quillora {

struct BinHead {
  uint16_t kind;    // 12 bits, RecordKind.h
  uint8_t version;  // 4 bits

  static constexpr BinHead fromWord(uint16_t word) {
    return BinHead{static_cast<uint16_t>(word >> 4), static_cast<uint8_t>(word & 0x000F)};
  }
  constexpr uint16_t word() const {
    return static_cast<uint16_t>((kind & 0x0FFF) << 4 | (version & 0x000F));
  }
};

// The head word a writer writes for kind (version 0).
constexpr uint16_t headWord(uint16_t kind) { return BinHead{kind, 0}.word(); }

constexpr int64_t kBinIdMask = (int64_t{1} << 48) - 1;

// Bytes 0-7 of an item record; only the lower 48 bits of id are kept.
constexpr int64_t headAndId(uint16_t kind, int64_t id) {
  return static_cast<int64_t>(uint64_t{headWord(kind)} << 48 |
                              (static_cast<uint64_t>(id) & uint64_t{kBinIdMask}));
}

// The id in the 64-bit value of bytes 0-7 (the head cleared).
constexpr int64_t binIdOf(int64_t headAndIdValue) { return headAndIdValue & kBinIdMask; }

// In place, without bounds checks: the record owner has checked the length.
BinHead readBinHead(const uint8_t* record);
int64_t readBinId(const uint8_t* record);
void writeHeadAndId(uint8_t* record, uint16_t kind, int64_t id);

constexpr int64_t kPageFlagBit = int64_t{1} << 47;

// The id field of page and brief-page records: a page flag and a 47-bit page id.
struct PageIdField {
  int64_t id;
  bool flag;

  static constexpr PageIdField fromBinId(int64_t binId) {
    return PageIdField{binId & (kPageFlagBit - 1), (binId & kPageFlagBit) != 0};
  }
  constexpr int64_t binId() const { return (id & (kPageFlagBit - 1)) | (flag ? kPageFlagBit : 0); }
};

// Throws RecordError when head is not of kind (texts.kindMismatch, checked first and
// skipped when null) or its version is not 0 (texts.versionMismatch).
void checkBinHead(uint16_t head, uint16_t kind, const RecordTexts& texts);

// Reads the head from the reader and checks it as above, before anything else is read.
// A record too short for a head is not of the kind. Throws RecordError.
void readCheckedHead(BytesReader& reader, uint16_t kind, const RecordTexts& texts);

// readCheckedHead, then the 48-bit id. A record that ends inside the id leaves the
// reader failed (the caller's throwIfFailed reports it) and gives 0.
int64_t readCheckedHeadAndId(BytesReader& reader, uint16_t kind, const RecordTexts& texts);

// Writes the head (and id) at pos and leaves the writer's position behind them.
void putHead(BytesWriter& writer, int32_t pos, uint16_t kind);
void putHeadAndId(BytesWriter& writer, int32_t pos, uint16_t kind, int64_t id);

}  // namespace quillora
