// The session's shared trace memory "Quillora::3::tracer" and its lock, the named event
// "Quillora::3::tracer_event": attaching a process to the trace ring. The library only
// opens the memory; the launcher programs create it when it is absent.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/TraceRing.h"
#include "platform_windows/base/ScopedHandle.h"

namespace platform_windows {

extern const wchar_t kTracerMappingName[];
extern const wchar_t kTracerEventName[];

// The ring's lock across processes: the named auto-reset event, created signalled by
// the first process that asks for it.
class NamedEventLock : public quillora::TraceLock {
 public:
  // Creates or opens the event; valid() tells whether that worked.
  explicit NamedEventLock(const wchar_t* name);
  bool valid() const { return static_cast<bool>(event_); }
  bool acquire(uint32_t timeoutMs) override;
  void release() override;

 private:
  ScopedHandle event_;
};

struct TracerOptions {
  const wchar_t* mappingName = kTracerMappingName;
  const wchar_t* eventName = kTracerEventName;
  bool createWhenAbsent = false;  // only the launcher programs create the memory
  uint32_t lockTimeoutMs = quillora::TraceRing::kLockTimeoutMs;

  // What the launcher programs use: they create the memory and wait longer for the lock.
  static TracerOptions forLauncher() {
    TracerOptions options;
    options.createWhenAbsent = true;
    options.lockTimeoutMs = quillora::TraceRing::kLauncherLockTimeoutMs;
    return options;
  }
};

// What a process holds while attached: the lock, the mapped memory and the ring on them.
class SharedTraceMemory {
 public:
  SharedTraceMemory() = default;
  SharedTraceMemory(const SharedTraceMemory&) = delete;
  SharedTraceMemory& operator=(const SharedTraceMemory&) = delete;

  // Takes the lock, opens (or, when allowed, creates) and maps the memory, keeps it when
  // its header lets processes attach, and gives the lock back. The lock wait is bounded
  // by the options' time-out: a lock that another process never gives back must not
  // hang the start of a mode. False when not attached; nothing is held then.
  bool attach(const TracerOptions& options);
  // Null while not attached.
  quillora::TraceRing* ring() const { return ring_.get(); }

 private:
  bool openMemory(const TracerOptions& options);

  std::unique_ptr<NamedEventLock> lock_;
  ScopedHandle mapping_;
  ScopedMapView view_;
  std::unique_ptr<quillora::TraceRing> ring_;
};

// Attaches this process to the trace ring and selects the trace sink: the ring writer
// when attached, else the empty sink. Called when the library is loaded or a launcher
// starts (a launcher that loads the library attaches twice); the attachment lasts until
// the next one or the end of the process, and the memory it replaces is released only
// once no thread still writes into it. Not called by two threads at once. Returns
// whether the process is attached.
bool attachProcessTracer(const TracerOptions& options = TracerOptions());
// Back to the empty sink, memory released (for tests).
void detachProcessTracer();

}  // namespace platform_windows
