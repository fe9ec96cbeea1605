#include "platform/Tracer.h"

#include <atomic>
#include <cstdio>

#include "platform/Log.h"

namespace quillora {
namespace {

std::atomic<TraceRing*> gRing{nullptr};  // not owned
std::atomic<bool> gWriting{false};

}  // namespace

void attachTracer(TraceRing* ring) {
  gRing.store(ring);
  gWriting.store(ring != nullptr);
  setTraceSink(ring ? traceToRing : nullptr);
}

TraceRing* attachedTraceRing() { return gRing.load(); }

bool tracerWriting() { return gWriting.load(); }

void traceToRing(const char* file, int line, int level, const char* category, const char* format, va_list args) {
  char text[1024];
  if (!format || std::vsnprintf(text, sizeof text, format, args) < 0) text[0] = 0;
  writeTraceEntry(file, line, level, category, text);
}

void writeTraceEntry(const char* file, int line, int level, const char* category, const char* text) {
  TraceRing* ring = gRing.load();
  if (!ring || !gWriting.load()) return;
  if (ring->write(file, line, level, category, text) == TraceRing::WriteResult::kLockTimedOut) {
    // For good: the ring stays readable for a dump.
    gWriting.store(false);
    setTraceSink(nullptr);
  }
}

void writeTraceDump(const wchar_t* heading, CFile& file) {
  TraceRing::writeDump(gRing.load(), heading, file, os::localTimeNow());
}

}  // namespace quillora
