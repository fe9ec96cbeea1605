// The pens a mode offers: installPens puts each built pen's tool factory (ToolInfo) and
// stored-record reader (document::PenRecordReaders) in place. A mode calls it at start-up,
// before its views make tools or read a note; each new pen adds its install here.
#pragma once

namespace quillora {
namespace stroke {

// Any thread; installing again changes nothing.
void installPens();

}  // namespace stroke
}  // namespace quillora
