/*
 * Stores an erase path as a four-byte count followed by flag groups, and reads it back through the
 * same point codec.
 */
#include "platform/document/FlagGroups.h"

namespace quillora {
namespace document {

// Nine points take 4 + 2 + 108 = 114 bytes.
int64_t erasePathRecordSize(int32_t count) { return 4 + flagGroupsSize(count, kErasePointBytes); }

void putErasePath(BytesWriter& writer, int32_t pos, const CArray<QuilloraWidthPoint>& path) {
  writer.putInt32(pos, path.GetSize());
  putFlagGroups(writer, pos + 4, path.GetData(), path.GetSize(), kErasePointBytes,
                [](uint8_t* at, const QuilloraWidthPoint& p) { PointCodec<QuilloraWidthPoint>::encode(at, p); });
}

bool readErasePath(BytesReader& reader, CArray<QuilloraWidthPoint>& out) {
  // readFlagGroups appends to out, so old points must go first.
  out.RemoveAll();
  const int32_t count = reader.readInt32();
  if (!reader.ok()) return false;
  return readFlagGroups(reader, count, kErasePointBytes, out, [](const uint8_t* at, QuilloraWidthPoint& p) {
    PointCodec<QuilloraWidthPoint>::decode(at, p);
  });
}

}  // namespace document
}  // namespace quillora
