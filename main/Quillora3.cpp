// The library's one export and its load hook.
#include <windows.h>

#include <cstdarg>
#include <cstdint>

#include "main/CQuilloraDllApp.h"
#include "main/crash/CrashHandler.h"
#include "main/host/ModeDispatch.h"
#include "main/modes/ModeStandIns.h"
#include "platform_windows/trace/SharedTraceMemory.h"

extern "C" int32_t Quillora3(SharedInterface* host, int32_t mode, ...) {
  // Before the host sees any call, as when the set-up ran at load.
  main::setUpDllApp();
  main::setCrashReferenceAddress(reinterpret_cast<const void*>(&Quillora3));
  va_list args;
  va_start(args, mode);
  const int32_t result = main::enterMode(host, mode, args, main::standInModes());
  va_end(args);
  return result;
}

// Nothing is set up here, under the loader lock. When a host unloads the library, the
// tracer memory is let go; at process exit nothing needs doing. The libraries the
// set-up loaded stay: freeing a library here is not safe.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) platform_windows::detachProcessTracer();
  return TRUE;
}
