// The reader's names for the modes' shared crash handler: its text's title, its trace
// file and the process procdump dumps.
#pragma once

#include "platform_windows/modecrash/ModeCrashHandler.h"

namespace reader {

quillora::modecrash::ModeCrashSetup readerCrashSetup(quillora::modecrash::ModeCrashSetup setup);

}  // namespace reader
