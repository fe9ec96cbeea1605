// What the audio capture hands its time-stamped sound samples to: the MP4 writer on the
// software road, the AAC encoder on the hardware road. Called on the capture thread.
#pragma once

#include <windows.h>
#include <mfobjects.h>

namespace quillora::record {

class IAudioCaptureNotify {
 public:
  // The sample is the caller's; a receiver that keeps it adds a reference.
  virtual void onAudioSample(IMFSample* sample, int streamIndex) = 0;

 protected:
  ~IAudioCaptureNotify() = default;
};

}  // namespace quillora::record
