/*
 * Sends one window message with a time limit and turns both a missing window and an unanswered
 * send into a logged 0, so a caller cannot tell failure from a window that answered 0.
 */
#include "launchers/host/BoundedSend.h"

#include "platform/Log.h"

namespace host {

LRESULT sendBounded(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!window || !IsWindow(window)) {
    quillora::logError(QX_HERE, "Host", "message %u not sent: no such window", message);
    return 0;
  }
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kSendPatienceMs, &result)) {
    quillora::logError(QX_HERE, "Host", "message %u not answered within %u ms: %lu", message, kSendPatienceMs,
                       GetLastError());
    return 0;
  }
  return static_cast<LRESULT>(result);
}

}  // namespace host
