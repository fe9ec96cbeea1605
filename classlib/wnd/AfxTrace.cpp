/*
 * Formats failure reports and passes them to one process-wide, replaceable sink. AfxTraceLastError
 * looks up the system's text for an error code and goes through AfxTraceError, which formats into
 * a stack buffer, so a sink must copy the text to keep it.
 */
#include "classlib/wnd/AfxTrace.h"

#include <atomic>
#include <cstdarg>
#include <cwchar>

namespace {

void debuggerSink(const char* file, int line, const wchar_t* text) {
  // Source paths are ASCII; each byte is taken as one character.
  wchar_t buffer[1024];
  size_t n = 0;
  // A null file copies nothing; a long path stops at 200 characters, leaving 824 for the position
  // and a text of at most 511.
  for (; file && file[n] && n < 200; ++n) buffer[n] = static_cast<unsigned char>(file[n]);
  std::swprintf(buffer + n, sizeof buffer / sizeof buffer[0] - n, L"(%d): %ls\n", line, text);
  OutputDebugStringW(buffer);
}

std::atomic<AfxTraceSink> sink{debuggerSink};

}  // namespace

// Null becomes debuggerSink, so the stored pointer is never null and AfxTraceError can call it
// unchecked.
AfxTraceSink AfxSetTraceSink(AfxTraceSink newSink) { return sink.exchange(newSink ? newSink : debuggerSink); }

void AfxTraceError(const char* file, int line, const wchar_t* format, ...) {
  wchar_t text[512];
  va_list args;
  va_start(args, format);
  if (std::vswprintf(text, sizeof text / sizeof text[0], format, args) < 0) text[sizeof text / sizeof text[0] - 1] = 0;
  va_end(args);
  sink.load()(file, line, text);
}

void AfxTraceLastError(const char* file, int line, DWORD error, const wchar_t* what) {
  wchar_t message[256] = L"";
  // When no text is found, length is 0 and message stays empty, so the number is still reported.
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                      message, sizeof message / sizeof message[0], nullptr);
  // The system's texts end with a line break.
  for (DWORD n = length; n > 0 && (message[n - 1] == L'\r' || message[n - 1] == L'\n'); --n) message[n - 1] = 0;
  AfxTraceError(file, line, L"%ls: (%lu) %ls", what, error, message);
}
