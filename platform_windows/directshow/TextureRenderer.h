// The camera renderer: takes YUY2 video with 16 bits per pixel only and converts each
// sample, on the streaming thread, into a buffer of its target SafeDib (the camera box's
// and the camera page's double buffer).
#pragma once

#include <cstdint>

#include "platform/video/SafeDib.h"
#include "platform_windows/directshow/BaseRenderer.h"

namespace quillora::directshow {

// {D7A2CE2F-8221-4B80-B086-B795D9C845F5}
extern const CLSID CLSID_TextureRenderer;

class CTextureRenderer : public CBaseRenderer {
 public:
  // target: not owned; it must outlive the renderer's rendering (Detach ends that).
  explicit CTextureRenderer(video::SafeDib* target);

  // E_POINTER for none; E_FAIL for a major type other than video; E_INVALIDARG for a
  // format other than VIDEOINFOHEADER or a format block too short for one; S_OK for YUY2
  // at 16 bits of a frame size a buffer can take; E_FAIL for anything else.
  HRESULT CheckMediaType(const CMediaType* type) override;
  // Keeps the frame's width, absolute height and bit count.
  HRESULT SetMediaType(const CMediaType* type) override;
  // The sample converted into the target; a sample shorter than the frame is dropped.
  HRESULT DoRenderSample(IMediaSample* sample) override;

  // No frame reaches the target after this returns (a sample being converted finishes first).
  void Detach();

  // The samples converted and the ones dropped (short, no buffer), for traces and tests.
  uint32_t renderedFrames() const { return rendered_.load(); }
  uint32_t droppedFrames() const { return dropped_.load(); }

 private:
  video::SafeDib* target_;  // not owned; guarded by the receive lock
  int32_t width_ = 0;       // guarded by the receive lock, as the three below
  int32_t height_ = 0;
  int32_t bitCount_ = 0;
  bool yuy2_ = false;
  std::atomic<uint32_t> rendered_{0};
  std::atomic<uint32_t> dropped_{0};
};

}  // namespace quillora::directshow
