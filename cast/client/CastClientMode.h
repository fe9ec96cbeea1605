// The cast client mode: its window, the message pump (which gives the key window and
// the dialog their Enter and Esc first), and the host told when it ends. 1 after a
// normal run, 0 when the host made no window.
#pragma once

#include <cstdint>

#include "cast/client/CCastWnd.h"

namespace cast {

int32_t runCastClient(const CastClientParts& parts);

}  // namespace cast
