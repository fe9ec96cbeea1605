/*
 * Lists the capture devices and runs a preview graph from one of them, or from a filter the caller
 * supplies. Both ways of starting join COM first and end in startWith, which puts the COM scope
 * and the graph into one object. Destroying that object stops the graph and then leaves COM, so it
 * must happen on the thread that started it.
 */
#include <objbase.h>

#include "platform/Log.h"
#include "platform_windows/directshow/CameraPreviewGraph.h"
#include "platform_windows/directshow/CaptureDevices.h"
#include "platform_windows/video/CameraGraphPreview.h"
#include "platform_windows/video/CameraSeams.h"

namespace platform_windows {

namespace {

// COM on this thread for as long as it lives; a thread already in another apartment
// keeps it and is not left by this.
class ComScope {
 public:
  // S_FALSE, for a thread already in this apartment, counts as success and also needs its
  // CoUninitialize. RPC_E_CHANGED_MODE is a failure, so nothing is undone for it.
  ComScope() : joined_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
  ~ComScope() {
    if (joined_) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool joined_;
};

class GraphPreview : public CameraPreview {
 public:
  explicit GraphPreview(std::unique_ptr<ComScope> com) : com_(std::move(com)) {}
  // Runs before the members are destroyed, so the frames end while COM is still joined.
  ~GraphPreview() override { graph_.stop(); }
  quillora::directshow::CameraPreviewGraph& graph() { return graph_; }

 private:
  // Declared first, so that COM is left only after the graph has gone.
  std::unique_ptr<ComScope> com_;
  quillora::directshow::CameraPreviewGraph graph_;
};

std::unique_ptr<CameraPreview> startWith(std::unique_ptr<ComScope> com, IBaseFilter* source,
                                         quillora::video::SafeDib& target) {
  if (!source) return nullptr;
  auto preview = std::make_unique<GraphPreview>(std::move(com));
  const HRESULT started = preview->graph().start(source, target);
  if (FAILED(started)) {
    quillora::logError(QX_HERE, "VC", "preview graph not run: 0x%08x", static_cast<unsigned>(started));
    return nullptr;
  }
  return preview;
}

}  // namespace

std::vector<CameraDevice> systemCameras() {
  std::vector<CameraDevice> devices;
  for (const quillora::directshow::CaptureDevice& device : quillora::directshow::listCaptureDevices()) {
    devices.push_back(CameraDevice{device.name, device.description, device.path});
  }
  return devices;
}

std::unique_ptr<CameraPreview> startFilterPreview(IBaseFilter* source, quillora::video::SafeDib& target) {
  return startWith(std::make_unique<ComScope>(), source, target);
}

std::unique_ptr<CameraPreview> startSystemCameraPreview(const std::wstring& path, quillora::video::SafeDib& target) {
  // Joined before binding, which already needs COM, then handed on to live as long as the preview.
  auto com = std::make_unique<ComScope>();
  IBaseFilter* device = nullptr;
  const HRESULT bound = quillora::directshow::bindCaptureDevice(path, &device);
  if (FAILED(bound) || !device) {
    quillora::logError(QX_HERE, "VC", "camera not bound: 0x%08x", static_cast<unsigned>(bound));
    return nullptr;
  }
  std::unique_ptr<CameraPreview> preview = startWith(std::move(com), device, target);
  device->Release();  // the running graph holds its own
  return preview;
}

}  // namespace platform_windows
