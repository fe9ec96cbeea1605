// The mode entries: the board's xMain, the reader's, the cast server's, and for each mode
// not built yet a stand-in that traces "mode not built" with the arguments it received and
// returns 0; the recorder's also shows the notice that it is not built (NotBuiltYet.h) and answers
// host::kModeNotBuilt, so that its launcher ends with an error; the cast client's and the
// remote server's show their notice in a window of the mode until it is closed
// (NoticeModeWindow.h).
#pragma once

#include "main/host/ModeDispatch.h"

namespace main {

const ModeEntries& standInModes();

}  // namespace main
