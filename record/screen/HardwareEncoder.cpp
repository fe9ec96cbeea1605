/*
 * Asks Media Foundation for H.264 encoders and gives the caller one activated transform, which the
 * caller must release.
 */
#include "record/screen/HardwareEncoder.h"

#include <mfapi.h>
#include <mferror.h>

namespace quillora::record {

HRESULT findHardwareEncoder(IMFTransform** encoder) {
  if (encoder == nullptr) return E_POINTER;
  *encoder = nullptr;
  MFT_REGISTER_TYPE_INFO output = {MFMediaType_Video, MFVideoFormat_H264};
  IMFActivate** found = nullptr;
  UINT32 count = 0;
  HRESULT hr = MFTEnumEx(MFT_CATEGORY_VIDEO_ENCODER, MFT_ENUM_FLAG_HARDWARE, nullptr, &output, &found, &count);
  if (FAILED(hr)) return hr;
  hr = count == 0 ? MF_E_TOPO_CODEC_NOT_FOUND : found[0]->ActivateObject(IID_PPV_ARGS(encoder));
  // Every activation object holds its own reference and the array is a separate allocation,
  // whether or not activation succeeded.
  for (UINT32 i = 0; i < count; ++i) found[i]->Release();
  CoTaskMemFree(found);
  return hr;
}

}  // namespace quillora::record
