/*
 * Runs the client from start to end on the calling thread: it makes the window, pumps messages
 * until the window's destruction posts the quit, then cleans up.
 */
#include "cast/client/CastClientMode.h"

#include <windows.h>

#include <memory>

#include "classlib/wnd/CWnd.h"
#include "platform/Log.h"
#include "platform_windows/gdi/GdiplusSession.h"

namespace cast {

namespace {
const char kTrace[] = "Cast";
}

int32_t runCastClient(const CastClientParts& parts) {
  // The frames' caption pictures are GDI+ bitmaps.
  const platform_windows::GdiplusSession gdiplus;
  const auto pid = static_cast<unsigned long>(GetCurrentProcessId());
  quillora::logInfo(QX_HERE, kTrace, "%lu] start", pid);
  auto client = std::make_unique<CCastWnd>(parts);
  if (!client->start()) {
    quillora::logError(QX_HERE, kTrace, "creating fail");
    return 0;
  }
  MSG message;
  // GetMessageW gives 0 for WM_QUIT and -1 for an error; both end the loop.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (client->preTranslate(message)) continue;
    if (CWnd::WalkPreTranslateTree(nullptr, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // Destroyed while GDI+ is still up, and before the host drops the creator.
  client.reset();
  quillora::logInfo(QX_HERE, kTrace, "%lu] end", pid);
  if (parts.host) parts.host->setCastWindowCreator(nullptr, 0, 0, 0);
  return 1;
}

}  // namespace cast
