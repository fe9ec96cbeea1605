// The remote server mode: its window and server, the message pump, and the host told
// when it ends. 1 after a normal run, 0 when the host made no window.
#pragma once

#include <cstdint>

#include "remote/window/CRemoteSvrMainWnd.h"

namespace remotesvr {

int32_t runRemoteServer(int32_t modeArgument, const RemoteServerParts& parts);

}  // namespace remotesvr
