// This process's side of the shared trace ring: the ring writer as the trace sink while
// the process is attached, and the dump that crash handlers store in a ".trace" file.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "platform/TraceRing.h"

class CFile;

namespace quillora {

// Makes ring the process's trace target and the ring writer its sink, and sends the
// exceptions that end threads (os::Thread) there too; null detaches (empty sink,
// nothing to dump). ring is not owned. Returns once no other thread writes
// through (or dumps) the ring attached before, which the caller may then free.
// Never call it from a trace sink.
void attachTracer(TraceRing* ring);
// For tests and diagnostics: valid only until the next attachTracer.
TraceRing* attachedTraceRing();
// True while log calls still reach the ring: attached, and no lock wait has failed.
bool tracerWriting();

// The sink while attached: formats into a buffer of 1024 bytes (cut at 1023) and
// writes the entry.
void traceToRing(const char* file, int line, int level, const char* category, const char* format, va_list args);
// One entry into the attached ring. When the lock is not taken in time the entry is
// dropped and the process stops tracing for the rest of its life (another process
// holds the lock, perhaps a dead one: waiting again would stall every log call).
void writeTraceEntry(const char* file, int line, int level, const char* category, const char* text);
// The ring as UTF-16LE text (see TraceRing::writeDump), stamped with the local time.
// heading may be null.
void writeTraceDump(const wchar_t* heading, CFile& file);

}  // namespace quillora
