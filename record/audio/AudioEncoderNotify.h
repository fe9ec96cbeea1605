// What the AAC encoder hands its encoded samples to (the MP4 writer of the hardware
// road). Called on the capture thread, and once more from the encoder's stop.
#pragma once

#include <windows.h>
#include <mfobjects.h>

namespace quillora::record {

class IAudioEncoderNotify {
 public:
  // The sample is the caller's; a receiver that keeps it adds a reference.
  virtual void onEncodedSample(IMFSample* sample, int streamIndex) = 0;

 protected:
  ~IAudioEncoderNotify() = default;
};

}  // namespace quillora::record
