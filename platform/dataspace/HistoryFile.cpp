/*
 * Converts a HistoryState to and from the bytes of history.bin. Writing has HistoryRecord lay out
 * the record with room for the trailer and then fills the trailer in; reading walks record and
 * trailer with a single BytesReader and reports a broken file by returning false.
 */
#include "platform/dataspace/HistoryFile.h"

#include "platform/ByteOrder.h"
#include "platform/BytesReader.h"
#include "platform/Log.h"
#include "platform/dataspace/HistoryRecord.h"

namespace quillora {
namespace dataspace {

Bytes HistoryFile::write(const HistoryState& state) {
  Bytes file = HistoryRecord::write(state.index, state.ids, kTrailerSize);
  if (file.empty()) return file;
  // The trailer's other bytes stay zero from HistoryRecord::write. With 2 ids the file has 52
  // bytes: trailer at 22, page index at 24, last id at 28.
  const int32_t trailer = file.size() - kTrailerSize;
  putUInt32BE(file.data(), trailer + 2, static_cast<uint32_t>(state.pageIndex));
  putInt64BE(file.data(), trailer + 6, state.lastId);
  return file;
}

bool HistoryFile::read(const Bytes& file, HistoryState& out) {
  BytesReader reader(file);
  const uint16_t head = reader.readUInt16();
  const int32_t index = reader.readInt16();
  const int32_t n = reader.readInt16();
  if (!reader.ok() || head != 0x0020 || n < 0) {
    logError(QX_HERE, "QX", "StorageFile: history.bin is broken: %d bytes, head 0x%04x, %d versions", file.size(),
             head, n);
    return false;
  }
  CArray<int64_t> ids;
  if (reader.checkCount(n, 8)) {
    for (int32_t i = 0; i < n; ++i) ids.Add(reader.readInt64());
  }
  const uint16_t word = reader.readUInt16();
  const int32_t pageIndex = reader.readInt32();
  const int64_t lastId = reader.readInt64();
  if (!reader.ok() || word != 0) {
    logError(QX_HERE, "QX", "StorageFile: history.bin is broken: %d bytes for %d versions, 0x%04x after the ids",
             file.size(), n, word);
    return false;
  }
  // Assigned only after the last check, so a false return leaves the caller's state untouched.
  out.ids = std::move(ids);
  out.index = index;
  out.pageIndex = pageIndex;
  out.lastId = lastId;
  return true;
}

}  // namespace dataspace
}  // namespace quillora
