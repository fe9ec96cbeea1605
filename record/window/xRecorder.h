// The recorder mode: asks the host for this process's rectangle and path, makes the hidden
// record window and runs its message loop until the window is destroyed.
#pragma once

#include <windows.h>

#include <cstdint>

#include "record/window/RecordWnd.h"
#include "platform_windows/modecrash/ModeCrashHandler.h"

namespace quillora::record {

struct RecorderParts {
  RecordWindowParts window;  // host, profile, module, writers
  modecrash::ModeCrashSetup crash;  // the recorder's own names are filled in
};

// The export's values (edges, path): 1 after a normal end, 0 when the host gave no
// arguments or the window could not be made.
int32_t xRecorder(int left, int top, int right, int bottom, const wchar_t* path, const RecorderParts& parts);

// The crash setup with the recorder's own names: its text's title, trace file, log
// category, and the process procdump dumps unless the setup names it.
modecrash::ModeCrashSetup recorderCrashSetup(modecrash::ModeCrashSetup setup);

}  // namespace quillora::record
