// A camera preview in the system's filter graph: a source filter into the camera
// renderer, frames into a SafeDib on the graph's streaming thread. The real camera seam
// binds the chosen device and hands it here; tests hand a push source of their own.
#pragma once

#include <windows.h>
#include <strmif.h>

#include <memory>

#include "platform_windows/video/CameraSeams.h"

namespace platform_windows {

// The running preview of source into target, stopped when it is destroyed (on the thread
// that started it); null when the graph cannot be built or run. Joins the calling thread
// to COM for the preview's life when it is not yet. source: not owned (the graph keeps
// its own reference while it runs).
std::unique_ptr<CameraPreview> startFilterPreview(IBaseFilter* source, quillora::video::SafeDib& target);

}  // namespace platform_windows
