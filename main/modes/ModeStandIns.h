// The mode entries: the board's xMain, and for each mode not built yet a stand-in that
// traces "mode not built" with the arguments it received and returns 0; the reader's and
// the recorder's also show the notice that they are not built (NotBuiltYet.h) and answer
// host::kModeNotBuilt, so that their launcher ends with an error.
#pragma once

#include "main/host/ModeDispatch.h"

namespace main {

const ModeEntries& standInModes();

}  // namespace main
