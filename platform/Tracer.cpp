#include "platform/Tracer.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "os/Thread.h"
#include "platform/Log.h"

namespace quillora {
namespace {

// One attachment of the process to a ring. A writer holds it for as long as it writes
// through the ring, so that attaching anew returns only once no writer can reach the
// ring it replaced: its memory may be freed then.
struct Attachment {
  TraceRing* ring;      // not owned
  int writers = 0;      // threads writing through ring now
  bool writing = true;  // false for good after a lock wait failed
};

struct TracerState {
  std::mutex mutex;
  std::condition_variable writersDone;
  Attachment* current = nullptr;  // owned; guarded by mutex
};

// Never freed: static destructors that run at exit may still trace.
TracerState& state() {
  static TracerState* tracer = new TracerState;
  return *tracer;
}

// The attachment a writer may use, held; null when there is none or it stopped writing.
Attachment* holdAttachment() {
  TracerState& tracer = state();
  std::lock_guard<std::mutex> lock(tracer.mutex);
  Attachment* attachment = tracer.current;
  if (!attachment || !attachment->writing) return nullptr;
  ++attachment->writers;
  return attachment;
}

void releaseAttachment(Attachment* attachment, bool lockFailed) {
  TracerState& tracer = state();
  std::lock_guard<std::mutex> lock(tracer.mutex);
  if (lockFailed && attachment->writing) {
    // For good: the ring stays readable for a dump.
    attachment->writing = false;
    if (attachment == tracer.current) setTraceSink(nullptr);
  }
  if (--attachment->writers == 0) tracer.writersDone.notify_all();
}

void traceThreadFailure(const char* what) {
  logError(QX_HERE, "QX", "thread ended by an exception: %s", what);
}

}  // namespace

void attachTracer(TraceRing* ring) {
  Attachment* fresh = ring ? new Attachment{ring} : nullptr;
  Attachment* old;
  TracerState& tracer = state();
  {
    std::unique_lock<std::mutex> lock(tracer.mutex);
    old = tracer.current;
    tracer.current = fresh;
    setTraceSink(fresh ? traceToRing : nullptr);
    os::Thread::setFailureReport(fresh ? traceThreadFailure : nullptr);
    // New writers take the new ring; those still on the old one finish first.
    tracer.writersDone.wait(lock, [old] { return !old || old->writers == 0; });
  }
  delete old;
}

TraceRing* attachedTraceRing() {
  TracerState& tracer = state();
  std::lock_guard<std::mutex> lock(tracer.mutex);
  return tracer.current ? tracer.current->ring : nullptr;
}

bool tracerWriting() {
  TracerState& tracer = state();
  std::lock_guard<std::mutex> lock(tracer.mutex);
  return tracer.current && tracer.current->writing;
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
  TracerState& tracer = state();
  Attachment* attachment;
  {
    std::lock_guard<std::mutex> lock(tracer.mutex);
    attachment = tracer.current;
    if (attachment) ++attachment->writers;
  }
  TraceRing::writeDump(attachment ? attachment->ring : nullptr, heading, file, os::localTimeNow());
  if (attachment) releaseAttachment(attachment, false);
}

}  // namespace quillora
