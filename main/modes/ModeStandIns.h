// The mode entries: the board's xMain, the reader's, the cast client's, the cast server's,
// the remote server's, and for the recorder, not built yet, a stand-in that traces "mode
// not built" with the arguments it received, shows the notice that it is not built
// (NotBuiltYet.h) and answers host::kModeNotBuilt, so that its launcher ends with an error.
#pragma once

#include "main/host/ModeDispatch.h"

namespace main {

const ModeEntries& standInModes();

}  // namespace main
