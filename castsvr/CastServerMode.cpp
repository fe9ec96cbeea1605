/*
 * Runs the cast window's message loop on the calling thread and reports its end to the host.
 */
#include "castsvr/CastServerMode.h"

#include <windows.h>

#include <memory>

#include "platform/Log.h"

namespace castsvr {

namespace {
const char kTrace[] = "CastSvr";
}

int32_t runCastServer(int32_t modeArgument, const CastServerParts& parts) {
  quillora::logInfo(QX_HERE, kTrace, "%lu] start", static_cast<unsigned long>(GetCurrentProcessId()));
  auto window = std::make_unique<CCastSvrMainWnd>(modeArgument, parts);
  if (!window->start()) {
    quillora::logError(QX_HERE, kTrace, "creating fail");
    return 0;
  }
  MSG message;
  // WM_QUIT yields 0 and an error -1; both end the loop.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  quillora::logInfo(QX_HERE, kTrace, "%lu] end", static_cast<unsigned long>(GetCurrentProcessId()));
  // The window object still exists here; it is destroyed on return. A failed start skips these
  // calls.
  if (parts.host) {
    parts.host->setCastWindowCreator(nullptr, 1, 0, 0);
    parts.host->cast(3);
  }
  return 1;
}

}  // namespace castsvr
