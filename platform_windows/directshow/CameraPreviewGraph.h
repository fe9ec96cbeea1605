// A live camera preview: one source filter connected to the camera renderer in the
// system's filter graph, run until stopped. UI thread only; COM initialised on it.
#pragma once

#include <windows.h>
#include <strmif.h>
#include <vfwmsgs.h>

#include <atomic>

#include "platform/video/SafeDib.h"

struct IMediaControl;

namespace quillora::directshow {

class CTextureRenderer;

class CameraPreviewGraph {
 public:
  CameraPreviewGraph();
  ~CameraPreviewGraph();  // the destructor stops
  CameraPreviewGraph(const CameraPreviewGraph&) = delete;
  CameraPreviewGraph& operator=(const CameraPreviewGraph&) = delete;

  // Builds the graph, connects the source's output (its preview pin, else its capture pin,
  // else its first video output) to the renderer, and runs it; frames then go to target
  // on the streaming thread until stop. A running preview is stopped first. On failure
  // nothing is left running and the result says why. source and target: not owned;
  // target outlives the preview's stop.
  HRESULT start(IBaseFilter* source, video::SafeDib& target);
  // Stops the graph (its waits are bounded) and lets go of it and the source; no frame
  // reaches the target afterwards. Safe twice and before a start.
  void stop();
  bool running() const { return running_.load(); }

  // The renderer of the running preview (for its counters), or null.
  const CTextureRenderer* renderer() const { return renderer_; }

 private:
  IGraphBuilder* graph_ = nullptr;     // owned reference
  IMediaControl* control_ = nullptr;   // owned reference
  IBaseFilter* source_ = nullptr;      // owned reference while in the graph
  CTextureRenderer* renderer_ = nullptr;  // owned reference
  std::atomic<bool> running_{false};
};

}  // namespace quillora::directshow
