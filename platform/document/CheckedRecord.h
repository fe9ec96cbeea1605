// The last step of every record writer of the note model: a record leaves its writer
// only when every byte of it was written, so a drifted offset or a wrong size
// computation sends an empty record (which channels and stores drop) and a trace,
// never a record with stale heap bytes in it.
#pragma once

#include <cstdint>

#include "platform/Bytes.h"
#include "platform/BytesWriter.h"

namespace quillora {
namespace document {

// record when writer, which wrote into it, is complete(); otherwise an empty Bytes and
// a trace (category "QX") naming what and id.
Bytes checkedRecord(const BytesWriter& writer, Bytes record, const char* what, int64_t id);

}  // namespace document
}  // namespace quillora
