// Trace calls of the whole program: each call becomes one entry of the process's trace
// sink, the shared trace ring while the process is attached to it, else nothing.
#pragma once

#include <cstdarg>
#include <cstdint>

namespace quillora {

// Where a trace call stands in the source.
struct SourcePos {
  const char* file;  // the source path as the build gives it
  int32_t line;
};

// The SourcePos of the line it is written on.
#define QX_HERE (::quillora::SourcePos{__FILE__, __LINE__})

enum TraceLevel : int32_t { kTraceInfo = 1, kTraceError = 2, kTraceDebug = 6 };

// The formats are checked as C99 printf formats (MinGW formats with its C99 printf too).
#if defined(__clang__)
#define QX_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#else
#define QX_PRINTF_FORMAT(f, a) __attribute__((format(gnu_printf, f, a)))
#endif

// Formats follow printf on 8-bit text (the ANSI code page on Windows, UTF-8 natively).
void logInfo(const SourcePos& where, const char* category, const char* format, ...)
    QX_PRINTF_FORMAT(3, 4);
void logError(const SourcePos& where, const char* category, const char* format, ...)
    QX_PRINTF_FORMAT(3, 4);
void logDebug(const SourcePos& where, const char* category, const char* format, ...)
    QX_PRINTF_FORMAT(3, 4);

using TraceSink = void (*)(const char* file, int line, int level, const char* category, const char* format,
                           va_list args);

// Ignores its arguments: the sink of a process that traces nothing.
void emptyTraceSink(const char* file, int line, int level, const char* category, const char* format, va_list args);

// The process-wide sink of every log call; null selects the empty sink. Any thread.
void setTraceSink(TraceSink sink);
TraceSink traceSink();

}  // namespace quillora
