// The media type of the capture's samples as the software road's sink writer takes them:
// float or PCM as the capture format says (plain or extensible), with its rate, channels,
// bits, block and byte rate. A 16-bit PCM device declared as float would be noise.
#pragma once

#include <windows.h>
#include <mfapi.h>
#include <mferror.h>
#include <mmreg.h>

namespace quillora::record {

// MF_E_INVALIDMEDIATYPE for a format that is neither float nor PCM.
HRESULT captureInputType(const WAVEFORMATEX* format, IMFMediaType** type);

}  // namespace quillora::record
