// The recorder mode: asks the host for this process's rectangle and path, makes the hidden
// record window and runs its message loop until the window is destroyed.
#pragma once

#include <windows.h>

#include <cstdint>

#include "record/window/RecordWnd.h"
#include "record/window/RecorderCrash.h"

namespace quillora::record {

struct RecorderParts {
  RecordWindowParts window;  // host, profile, module, writers
  RecorderCrashSetup crash;
};

// The export's values (edges, path): 1 after a normal end, 0 when the host gave no
// arguments or the window could not be made.
int32_t xRecorder(int left, int top, int right, int bottom, const wchar_t* path, const RecorderParts& parts);

}  // namespace quillora::record
