#include "remote/window/RemoteServerMode.h"

#include <windows.h>

#include <memory>

#include "platform/Log.h"

namespace remotesvr {

namespace {
const char kTrace[] = "RemoteSvr";
}

int32_t runRemoteServer(int32_t modeArgument, const RemoteServerParts& parts) {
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
  quillora::logInfo(QX_HERE, kTrace, "%lu] end", static_cast<unsigned long>(GetCurrentProcessId()));
  if (parts.host) parts.host->setRemoteWindowCreator(nullptr);
  return 1;
}

}  // namespace remotesvr
