#include "platform_windows/video/CameraSeams.h"

namespace platform_windows {

// The capture graph is not joined yet: the system offers no device, so nothing is
// listed, written or previewed.
std::vector<CameraDevice> systemCameras() { return {}; }

std::unique_ptr<CameraPreview> startSystemCameraPreview(const std::wstring&, quillora::video::SafeDib&) {
  return nullptr;
}

}  // namespace platform_windows
