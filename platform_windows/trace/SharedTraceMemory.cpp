/*
 * Attaches the process's tracer to a ring in named shared memory, guarded by a named event used as
 * a lock between processes. attach takes the lock, opens or creates the block, and only then
 * builds the ring over it. The two process functions switch the tracer first and free the old
 * attachment afterwards.
 */
#include "platform_windows/trace/SharedTraceMemory.h"

#include "platform/Tracer.h"

namespace platform_windows {

const wchar_t kTracerMappingName[] = L"Quillora::3::tracer";
const wchar_t kTracerEventName[] = L"Quillora::3::tracer_event";

namespace {

// The process's attachment. Never freed at exit: static destructors that run after it
// may still trace.
SharedTraceMemory* gProcessMemory = nullptr;  // owned

}  // namespace

// Auto-reset and initially signalled: the lock starts free, and each successful wait takes it for
// one holder. If the event exists already, its present state counts.
NamedEventLock::NamedEventLock(const wchar_t* name) : event_(CreateEventW(nullptr, FALSE, TRUE, name)) {}

bool NamedEventLock::acquire(uint32_t timeoutMs) {
  return event_ && WaitForSingleObject(event_.get(), timeoutMs) == WAIT_OBJECT_0;
}

void NamedEventLock::release() {
  if (event_) SetEvent(event_.get());
}

bool SharedTraceMemory::attach(const TracerOptions& options) {
  // The ring refers to the view and the lock, so it goes before both.
  ring_.reset();
  view_.reset();
  mapping_.reset();
  lock_ = std::make_unique<NamedEventLock>(options.eventName);
  if (!lock_->valid() || !lock_->acquire(options.lockTimeoutMs)) {
    lock_.reset();
    return false;
  }
  // Held across creation and initialisation, so another process that attaches through the same
  // lock cannot see a half-prepared block.
  const bool opened = openMemory(options);
  lock_->release();
  if (!opened) {
    view_.reset();
    mapping_.reset();
    lock_.reset();
    return false;
  }
  ring_ = std::make_unique<quillora::TraceRing>(view_.get(), quillora::TraceRing::kBlockSize, *lock_,
                                                options.lockTimeoutMs);
  return true;
}

bool SharedTraceMemory::openMemory(const TracerOptions& options) {
  bool created = false;
  mapping_.reset(OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, options.mappingName));
  if (!mapping_ && options.createWhenAbsent) {
    mapping_.reset(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, quillora::TraceRing::kBlockSize,
                                      options.mappingName));
    // Another process may create the mapping between the open and this call; ERROR_ALREADY_EXISTS
    // then tells that the block is not ours to initialise, which would wipe its contents.
    created = mapping_ && GetLastError() != ERROR_ALREADY_EXISTS;
  }
  if (!mapping_) return false;
  // The whole block or nothing: a smaller mapping of that name cannot be mapped.
  view_.reset(MapViewOfFile(mapping_.get(), FILE_MAP_ALL_ACCESS, 0, 0, quillora::TraceRing::kBlockSize));
  if (!view_) return false;
  if (created) quillora::TraceRing::initialise(view_.get());
  return quillora::TraceRing::enabled(view_.get(), quillora::TraceRing::kBlockSize);
}

bool attachProcessTracer(const TracerOptions& options) {
  auto memory = std::make_unique<SharedTraceMemory>();
  const bool attached = memory->attach(options);
  // Returns once no thread writes through the old ring any more: its memory can go.
  quillora::attachTracer(attached ? memory->ring() : nullptr);
  // On a failed attach the old memory goes too, and the process is left without a tracer.
  delete gProcessMemory;
  gProcessMemory = attached ? memory.release() : nullptr;
  return attached;
}

void detachProcessTracer() {
  // Must come before the delete, since threads may still be writing through the ring until this
  // returns.
  quillora::attachTracer(nullptr);
  delete gProcessMemory;
  gProcessMemory = nullptr;
}

}  // namespace platform_windows
