/*
 * Hands each log call, with its source position and level, to one process-wide function pointer.
 * The three variadic entries gather their arguments into a va_list and pass it through forward,
 * which loads the sink anew on each call, so a newly set sink takes effect without any restart.
 */
#include "platform/Log.h"

namespace quillora {
namespace {

// Read and written whole by any thread (std::atomic would drop va_list's attributes on MinGW).
TraceSink gSink = emptyTraceSink;

void forward(const SourcePos& where, int level, const char* category, const char* format, va_list args) {
  __atomic_load_n(&gSink, __ATOMIC_ACQUIRE)(where.file, where.line, level, category, format, args);
}

}  // namespace

void emptyTraceSink(const char*, int, int, const char*, const char*, va_list) {}

// Null becomes the empty sink before the store, so forward can call the loaded pointer unchecked.
void setTraceSink(TraceSink sink) { __atomic_store_n(&gSink, sink ? sink : emptyTraceSink, __ATOMIC_RELEASE); }

TraceSink traceSink() { return __atomic_load_n(&gSink, __ATOMIC_ACQUIRE); }

void logInfo(const SourcePos& where, const char* category, const char* format, ...) {
  va_list args;
  va_start(args, format);
  forward(where, kTraceInfo, category, format, args);
  va_end(args);
}

void logError(const SourcePos& where, const char* category, const char* format, ...) {
  va_list args;
  va_start(args, format);
  forward(where, kTraceError, category, format, args);
  va_end(args);
}

void logDebug(const SourcePos& where, const char* category, const char* format, ...) {
  va_list args;
  va_start(args, format);
  forward(where, kTraceDebug, category, format, args);
  va_end(args);
}

}  // namespace quillora
