// What the camera page and the camera preview box ask of the system: the video capture
// devices, and a running preview of one of them that writes its frames into a SafeDib on
// the capture graph's streaming thread. Tests answer these in its place with frames of
// their own.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/video/SafeDib.h"

namespace platform_windows {

struct CameraDevice {
  std::wstring name;
  std::wstring description;  // may be empty
  std::wstring path;         // empty: the device cannot be chosen
};

// A running preview; destroying it stops the graph, after which no frame reaches the
// target any more.
class CameraPreview {
 public:
  virtual ~CameraPreview() = default;
};

// The video input devices in the system's order.
using ListCameras = std::function<std::vector<CameraDevice>()>;
// The preview of the device with that exact path into target (which outlives the
// preview); null when the device is gone or its graph cannot be built or run.
using StartCameraPreview =
    std::function<std::unique_ptr<CameraPreview>(const std::wstring& path, quillora::video::SafeDib& target)>;

std::vector<CameraDevice> systemCameras();
std::unique_ptr<CameraPreview> startSystemCameraPreview(const std::wstring& path, quillora::video::SafeDib& target);

struct CameraSeams {
  ListCameras list = systemCameras;
  StartCameraPreview start = startSystemCameraPreview;
};

}  // namespace platform_windows
