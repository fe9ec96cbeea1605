/*
 * Keeps one function pointer per slot in a process-wide table of atomics, so install and the reads
 * can run on different threads without a lock. read walks the slots below kUnknownStroke and stops
 * at the first object; readUnknownStroke asks that last slot alone.
 */
#include "platform/document/PenRecordReaders.h"

#include <atomic>

#include "platform/document/QuilloraObject.h"

namespace quillora {
namespace document {
namespace {

std::atomic<PenRecordReaders::Reader> gReaders[PenRecordReaders::kSlotCount];

}  // namespace

void PenRecordReaders::install(Pen pen, Reader reader) {
  if (pen < 0 || pen >= kSlotCount) return;
  gReaders[pen].store(reader, std::memory_order_release);
}

Ptr<QuilloraObject> PenRecordReaders::read(uint16_t head, const Bytes& record) {
  for (int pen = 0; pen < kPenCount; ++pen) {
    // Loaded once into a local, so the null test and the call use the same reader even if install
    // changes the slot in between.
    const Reader reader = gReaders[pen].load(std::memory_order_acquire);
    if (!reader) continue;
    if (Ptr<QuilloraObject> object = reader(head, record)) return object;
  }
  return nullptr;
}

Ptr<QuilloraObject> PenRecordReaders::readUnknownStroke(uint16_t head, const Bytes& record) {
  const Reader reader = gReaders[kUnknownStroke].load(std::memory_order_acquire);
  return reader ? reader(head, record) : nullptr;
}

bool PenRecordReaders::installed(Pen pen) {
  return pen >= 0 && pen < kSlotCount && gReaders[pen].load(std::memory_order_acquire) != nullptr;
}

}  // namespace document
}  // namespace quillora
