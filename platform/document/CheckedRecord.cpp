/*
 * Passes a finished record through or swaps it for an empty one, leaving the verdict to the writer
 * and using ok() only to word the trace.
 */
#include "platform/document/CheckedRecord.h"

#include <utility>

#include "platform/Log.h"

namespace quillora {
namespace document {

Bytes checkedRecord(const BytesWriter& writer, Bytes record, const char* what, int64_t id) {
  if (writer.complete()) return record;
  logError(QX_HERE, "QX", "%s %lld: record of %d bytes not written whole (%s, ended at %d)", what,
           static_cast<long long>(id), record.size(), writer.ok() ? "fields out of order" : "a field past the end",
           writer.position());
  return Bytes();
}

}  // namespace document
}  // namespace quillora
