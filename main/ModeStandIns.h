// The mode entries until each mode is built: each traces "mode not built" with the
// arguments it received and returns 0.
#pragma once

#include "main/ModeDispatch.h"

namespace main {

const ModeEntries& standInModes();

}  // namespace main
