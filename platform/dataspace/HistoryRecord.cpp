/*
 * Writes and parses the History record. Both directions share one layout, so a change to the order
 * or width of a field has to be made in write and read alike, and in HistoryFile::read, which
 * parses the same fields itself.
 */
#include "platform/dataspace/HistoryRecord.h"

#include <cstring>

#include "platform/BinHead.h"
#include "platform/BytesReader.h"
#include "platform/BytesWriter.h"
#include "platform/Log.h"
#include "platform/RecordKind.h"
#include "platform/RecordTexts.h"

namespace quillora {
namespace dataspace {

Bytes HistoryRecord::write(int32_t index, const CArray<int64_t>& ids, int32_t extra) {
  const int32_t n = ids.GetSize();
  // The count is read back as a signed 16-bit number: 0x8000 ids would come back as -32768.
  if (n > kMaxVersions || extra < 0) {
    logError(QX_HERE, "QX", "History of %d versions does not fit a record", n);
    return Bytes();
  }
  Bytes record(kFixedSize + 8 * n + extra);
  std::memset(record.data(), 0, static_cast<size_t>(record.size()));
  BytesWriter w(record);
  putHead(w, 0, recordkind::kHistory);
  w.putInt16(2, static_cast<uint16_t>(index));
  w.putInt16(4, static_cast<uint16_t>(n));
  for (int32_t i = 0; i < n; ++i) w.putInt64(kFixedSize + 8 * i, ids[i]);
  return record;
}

HistoryRecord HistoryRecord::read(const uint8_t* data, int32_t length) {
  BytesReader reader(data, length);
  readCheckedHead(reader, recordkind::kHistory, kHistoryTexts);
  HistoryRecord history;
  history.index = reader.readInt16();
  const int32_t n = reader.readInt16();
  // A count that is negative or larger than the remaining bytes skips the loop and leaves the
  // reader failed, which throwIfFailed below turns into the exception.
  if (reader.checkCount(n, 8)) {
    for (int32_t i = 0; i < n; ++i) history.ids.Add(reader.readInt64());
  }
  reader.throwIfFailed(kTextRecordTruncated);
  return history;
}

}  // namespace dataspace
}  // namespace quillora
