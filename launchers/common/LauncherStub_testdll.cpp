// A stand-in for Quillora.dll that the launcher tests put beside a copy of a launcher:
// Quillora3 writes its arguments, one line, into "stub.log" beside itself, and the
// tracer memory's header as it finds it. The recorder mode answers 0 when its path
// holds "fail".
#include <windows.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

#include "classlib/CString.h"
#include "launchers/host/ProcessTestSupport.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/host/SharedInterface.h"

namespace {

using host::testsupport::utf8;

void logTracerHeader(FILE* log) {
  HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, L"Quillora::3::tracer");
  if (!mapping) {
    fprintf(log, "tracer absent\n");
    return;
  }
  const auto* view = static_cast<const uint32_t*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  MEMORY_BASIC_INFORMATION info{};
  // The view was mapped with length 0, meaning the whole block, so its size has to be asked for.
  // It comes in whole pages: 163840 is 40 pages of 4096 bytes.
  VirtualQuery(view, &info, sizeof info);
  // Indexes count 32-bit words: 16 and 17 lie at bytes 64 and 68.
  fprintf(log, "tracer %lu bytes, words %u %u %u %u\n", static_cast<unsigned long>(info.RegionSize), view[0], view[1],
          view[16], view[17]);
  UnmapViewOfFile(view);
  CloseHandle(mapping);
}

}  // namespace

// C linkage keeps the export name plain, as the launcher looks it up by "Quillora3". The mode's
// line is written first and the query and tracer lines last, so a test can check the call by the
// log's first line.
extern "C" __declspec(dllexport) int32_t Quillora3(SharedInterface* host, int32_t mode, ...) {
  FILE* log = host::testsupport::openStubLog();
  va_list args;
  va_start(args, mode);
  int32_t result = 1;
  if (mode == host::kModeCommand) {
    // Read in a statement of its own: two va_arg uses within one call's arguments would have no
    // fixed order.
    const int32_t caller = va_arg(args, int32_t);
    fprintf(log, "command %d [%s]\n", caller, utf8(va_arg(args, const wchar_t*)).c_str());
  } else if (mode == host::kModeReader) {
    fprintf(log, "reader [%s]\n", utf8(va_arg(args, const wchar_t*)).c_str());
    CString text(L"Quillora");
    host->query(host::kQueryHostString, host::kStringAlias, &text);
    fprintf(log, "alias [%s]\n", text.toUtf8().c_str());
    // Reuses text, so the answer has to replace the alias held in it.
    host->query(host::kQueryHostString, host::kStringProductImage, &text);
    fprintf(log, "icon [%s]\n", text.toUtf8().c_str());
  } else if (mode == host::kModeRecorder) {
    int32_t edges[4];
    for (int32_t& edge : edges) edge = va_arg(args, int32_t);
    const wchar_t* path = va_arg(args, const wchar_t*);
    fprintf(log, "recorder %d %d %d %d [%s]\n", edges[0], edges[1], edges[2], edges[3], utf8(path).c_str());
    // A 0 makes the launcher trace its NOT OK line, while its exit code stays 0.
    if (path && wcsstr(path, L"fail")) result = 0;
  } else {
    fprintf(log, "mode %d\n", mode);
  }
  va_end(args);
  fprintf(log, "query 1 = %llx\n", static_cast<unsigned long long>(host->query(host::kQueryVersion)));
  logTracerHeader(log);
  fclose(log);
  return result;
}
