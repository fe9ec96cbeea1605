#include "platform/Tracer.h"

#include <cstdio>

#include "os/Thread.h"
#include "os/WaitableMutex.h"
#include "platform/Log.h"

namespace quillora {
namespace {

struct Attachment;

struct TracerState {
  os::WaitableMutex mutex;                          // notified when an attachment's last writer lets go
  Attachment* current GUARDED_BY(mutex) = nullptr;  // owned
};

// Never freed: static destructors that run at exit may still trace.
TracerState& state() {
  static TracerState* tracer = new TracerState;
  return *tracer;
}

// One attachment of the process to a ring. A writer holds it for as long as it writes
// through the ring, so that attaching anew returns only once no writer can reach the
// ring it replaced: its memory may be freed then.
struct Attachment {
  TraceRing* ring;                                // not owned
  int writers GUARDED_BY(state().mutex) = 0;      // threads writing through ring now
  bool writing GUARDED_BY(state().mutex) = true;  // false for good after a lock wait failed
};

// The attachment a writer may use, held; null when there is none or it stopped writing.
Attachment* holdAttachment() {
  os::WaitableMutexLock lock(state().mutex);
  Attachment* attachment = state().current;
  if (!attachment || !attachment->writing) return nullptr;
  ++attachment->writers;
  return attachment;
}

void releaseAttachment(Attachment* attachment, bool lockFailed) {
  os::WaitableMutexLock lock(state().mutex);
  if (lockFailed && attachment->writing) {
    // For good: the ring stays readable for a dump.
    attachment->writing = false;
    if (attachment == state().current) setTraceSink(nullptr);
  }
  if (--attachment->writers == 0) state().mutex.notifyAll();
}

void traceThreadFailure(const char* what) { logError(QX_HERE, "QX", "thread ended by an exception: %s", what); }

}  // namespace

void attachTracer(TraceRing* ring) {
  Attachment* fresh = ring ? new Attachment{ring} : nullptr;
  Attachment* old;
  {
    os::WaitableMutexLock lock(state().mutex);
    old = state().current;
    state().current = fresh;
    setTraceSink(fresh ? traceToRing : nullptr);
    os::Thread::setFailureReport(fresh ? traceThreadFailure : nullptr);
    // New writers take the new ring; those still on the old one finish first.
    while (old && old->writers != 0) state().mutex.wait();
  }
  delete old;
}

TraceRing* attachedTraceRing() {
  os::WaitableMutexLock lock(state().mutex);
  return state().current ? state().current->ring : nullptr;
}

bool tracerWriting() {
  os::WaitableMutexLock lock(state().mutex);
  return state().current && state().current->writing;
}

void traceToRing(const char* file, int line, int level, const char* category, const char* format, va_list args) {
  char text[1024];
  if (!format || std::vsnprintf(text, sizeof text, format, args) < 0) text[0] = 0;
  writeTraceEntry(file, line, level, category, text);
}

void writeTraceEntry(const char* file, int line, int level, const char* category, const char* text) {
  Attachment* attachment = holdAttachment();
  if (!attachment) return;
  const TraceRing::WriteResult result = attachment->ring->write(file, line, level, category, text);
  releaseAttachment(attachment, result == TraceRing::WriteResult::kLockTimedOut);
}

void writeTraceDump(const wchar_t* heading, CFile& file) {
  // Held like a writer's, also once writing has stopped: the dump reads the ring.
  Attachment* attachment;
  {
    os::WaitableMutexLock lock(state().mutex);
    attachment = state().current;
    if (attachment) ++attachment->writers;
  }
  TraceRing::writeDump(attachment ? attachment->ring : nullptr, heading, file, os::localTimeNow());
  if (attachment) releaseAttachment(attachment, false);
}

}  // namespace quillora
