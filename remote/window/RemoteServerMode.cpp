#include "remote/window/RemoteServerMode.h"

#include <windows.h>

#include <memory>

#include "os/SocketNative.h"
#include "platform/Log.h"
#include "platform_windows/gdi/GdiplusSession.h"

namespace remotesvr {

namespace {
const char kTrace[] = "RemoteSvr";
}

int32_t runRemoteServer(int32_t modeArgument, const RemoteServerParts& parts) {
  // GDI+ for the mode's life, as every mode of the library has it.
  auto gdiplus = std::make_unique<platform_windows::GdiplusSession>();
  // Without Winsock the window still runs: the board sees the mode, the phone finds no server.
  if (!quillora::os::winsockStarted()) quillora::logError(QX_HERE, kTrace, "Socket init error !!");
  quillora::logInfo(QX_HERE, kTrace, "%lu] start", static_cast<unsigned long>(GetCurrentProcessId()));
  auto window = std::make_unique<CRemoteSvrMainWnd>(modeArgument, parts);
  if (!window->start()) {
    quillora::logError(QX_HERE, kTrace, "creating fail");
    return 0;
  }
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  gdiplus.reset();
  quillora::logInfo(QX_HERE, kTrace, "%lu] end", static_cast<unsigned long>(GetCurrentProcessId()));
  if (parts.host) parts.host->setRemoteWindowCreator(nullptr);
  return 1;
}

}  // namespace remotesvr
