// The History record (kind 0x002) that a store sends after every change of its versions,
// and that opens the disk store's history file: the current version's index and the ids
// of the versions, oldest first.
#pragma once

#include <cstdint>

#include "classlib/CArray.h"
#include "platform/Bytes.h"

namespace quillora {
namespace dataspace {

struct HistoryRecord {
  // Record size without the ids: 6 + 8 n in all.
  static constexpr int32_t kFixedSize = 6;
  // The most ids the 16-bit count can name.
  static constexpr int32_t kMaxVersions = 0x7FFF;

  int32_t index = 0;    // signed 16-bit in the record
  CArray<int64_t> ids;  // full 64-bit ids, oldest first

  // 6 + 8 n + extra bytes: head 0x0020, index, n, the ids, then extra zero bytes that are
  // left for the caller. Empty (traced) when ids holds more than kMaxVersions.
  static Bytes write(int32_t index, const CArray<int64_t>& ids, int32_t extra = 0);

  // Reads a record whose kind the caller dispatched on. Throws RecordError: "Not support
  // bin VERSION of History" for a version other than 0, "bin is truncated" when the
  // record ends before its head, index, count or ids, or its count is negative. The
  // index is taken as read; bytes after the ids are ignored.
  static HistoryRecord read(const uint8_t* data, int32_t length);
};

}  // namespace dataspace
}  // namespace quillora
