/*
 * Takes the tick straight from GetTickCount, already 32 bits of milliseconds.
 */
#include "os/TickCount.h"

#include <windows.h>

namespace quillora::os {

uint32_t tickCount() { return GetTickCount(); }

}  // namespace quillora::os
