// The mode entries: the board's xMain, and for each mode not built yet a stand-in that
// traces "mode not built" with the arguments it received and returns 0.
#pragma once

#include "main/ModeDispatch.h"

namespace main {

const ModeEntries& standInModes();

}  // namespace main
