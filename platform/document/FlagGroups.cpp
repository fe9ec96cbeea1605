#include "platform/document/FlagGroups.h"

namespace quillora {
namespace document {

int64_t erasePathRecordSize(int32_t count) { return 4 + flagGroupsSize(count, kErasePointBytes); }

void putErasePath(BytesWriter& writer, int32_t pos, const CArray<QuilloraWidthPoint>& path) {
  writer.putInt32(pos, path.GetSize());
  putFlagGroups(writer, pos + 4, path.GetData(), path.GetSize(), kErasePointBytes,
                [](BytesWriter& w, int32_t at, const QuilloraWidthPoint& p) {
                  w.putFloat(at, p.x);
                  w.putFloat(at + 4, p.y);
                  w.putFloat(at + 8, p.width);
                });
}

bool readErasePath(BytesReader& reader, CArray<QuilloraWidthPoint>& out) {
  out.RemoveAll();
  const int32_t count = reader.readInt32();
  if (!reader.ok()) return false;
  return readFlagGroups(reader, count, kErasePointBytes, out, [](BytesReader& r, QuilloraWidthPoint& p) {
    p.x = r.readFloat();
    p.y = r.readFloat();
    p.width = r.readFloat();
  });
}

}  // namespace document
}  // namespace quillora
