// A test library built from the library's host calls: the test's host, in another
// module, grows this module's string, and this module frees it.
#include <windows.h>

#include <cstdint>

#include "main/host/HostCalls.h"

extern "C" __declspec(dllexport) int32_t probeTrayIconFile(SharedInterface* host, wchar_t* out, int32_t size) {
  main::setHost(host);
  const CString text = main::getTrayIconFile();
  lstrcpynW(out, text.GetString(), size);
  main::setHost(nullptr);
  return text.GetLength();
}
