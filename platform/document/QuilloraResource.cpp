/*
 * Turns a stored record into a resource object and writes the record for resources that carry no
 * picture. Placeholders and null resources share that record, so a pending placeholder written out
 * and read again comes back as a null resource with the same id.
 */
#include "platform/document/QuilloraResource.h"

#include <utility>

#include "platform/BinHead.h"
#include "platform/Log.h"
#include "platform/RecordError.h"
#include "platform/RecordKind.h"
#include "platform/document/CheckedRecord.h"
#include "platform/document/QuilloraResourceBitmap.h"

namespace quillora {
namespace document {

Bytes QuilloraResource::toBin() const {
  Bytes record(8);
  BytesWriter writer(record);
  putHeadAndId(writer, 0, recordkind::kNullResource, id_);
  return checkedRecord(writer, std::move(record), "QuilloraResource", id_);
}

Ptr<QuilloraResource> CreateQuilloraNullResource(int64_t id) { return new QuilloraNullResource(id); }

Ptr<QuilloraResource> CreateQuilloraResource(const uint8_t* data, int32_t length) {
  if (!data || length < 8) {
    // A null pointer is traced as 0 bytes, whatever length says.
    logError(QX_HERE, "QX", "CreateQuilloraResource: a record of %d bytes has no head and id",
             data ? length : 0);
    return nullptr;
  }
  const int64_t id = readBinId(data);
  switch (readBinHead(data).kind) {
    case recordkind::kNullResource:
      logError(QX_HERE, "QX", "NullResource (%lld) !!!", static_cast<long long>(id));
      return CreateQuilloraNullResource(id);
    case recordkind::kBitmapResource:
      // The picture reader reports a broken record by throwing; turning that into a trace and null
      // here means callers have just one failure to test for.
      try {
        return QuilloraResourceBitmap::read(data, length);
      } catch (const RecordError& e) {
        logError(QX_HERE, "QX", "CreateQuilloraResource (%lld): %s", static_cast<long long>(id), e.text());
        return nullptr;
      }
    default:
      logError(QX_HERE, "QX", "Unkown CreateQuilloraResource data");
      return nullptr;
  }
}

}  // namespace document
}  // namespace quillora
