// The hardware road's encoder: the first hardware H.264 encoder the system lists
// (MFTEnumEx with MFT_ENUM_FLAG_HARDWARE), activated as IMFTransform. A test hands in a
// scripted asynchronous encoder instead.
#pragma once

#include <windows.h>
#include <mftransform.h>

#include <functional>

namespace quillora::record {

using EncoderTransformFinder = std::function<HRESULT(IMFTransform** encoder)>;

// MF_E_TOPO_CODEC_NOT_FOUND when the system lists none (always under Wine).
HRESULT findHardwareEncoder(IMFTransform** encoder);

}  // namespace quillora::record
