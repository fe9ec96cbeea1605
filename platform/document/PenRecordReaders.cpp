#include "platform/document/PenRecordReaders.h"

#include <atomic>

#include "platform/document/QuilloraObject.h"

namespace quillora {
namespace document {
namespace {

std::atomic<PenRecordReaders::Reader> gReaders[PenRecordReaders::kPenCount];

}  // namespace

void PenRecordReaders::install(Pen pen, Reader reader) {
  if (pen < 0 || pen >= kPenCount) return;
  gReaders[pen].store(reader, std::memory_order_release);
}

Ptr<QuilloraObject> PenRecordReaders::read(uint16_t head, const Bytes& record) {
  for (std::atomic<Reader>& slot : gReaders) {
    const Reader reader = slot.load(std::memory_order_acquire);
    if (!reader) continue;
    if (Ptr<QuilloraObject> object = reader(head, record)) return object;
  }
  return nullptr;
}

}  // namespace document
}  // namespace quillora
