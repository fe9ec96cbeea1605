// The mode entries: the board's xMain, the reader's, the recorder's, the cast client's,
// the cast server's, the remote server's and the command mode.
#pragma once

#include "main/host/ModeDispatch.h"

namespace main {

const ModeEntries& standInModes();

}  // namespace main
