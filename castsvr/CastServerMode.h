// The cast server mode: its window and servers, the message pump, and the host told
// when it ends. 1 after a normal run, 0 when the host made no window.
#pragma once

#include <cstdint>

#include "castsvr/CCastSvrMainWnd.h"

namespace castsvr {

int32_t runCastServer(int32_t modeArgument, const CastServerParts& parts);

}  // namespace castsvr
