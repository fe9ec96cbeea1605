// Where the recorder's encoder factory looks for encoders: the encoders of a category
// that give an output type, best first, handed out the way MFTEnumEx hands them out. The
// recorder's own catalogue lists its openh264 and vo-aacenc transforms (the system's are
// missing under Wine and on editions without media features); a test lists fakes.
#pragma once

#include <windows.h>
#include <mfapi.h>
#include <mfidl.h>
#include <mftransform.h>

#include <memory>

namespace quillora::record {

class EncoderCatalog {
 public:
  virtual ~EncoderCatalog() = default;
  // An array the caller frees with CoTaskMemFree, each entry a reference the caller
  // releases; count 0 (and a null array) when none fits.
  virtual HRESULT list(REFGUID category, const MFT_REGISTER_TYPE_INFO& output, IMFActivate*** activates,
                       UINT32* count) = 0;
};

// The recorder's own encoders: H.264 for video encoders of H.264, AAC for audio encoders
// of AAC.
std::shared_ptr<EncoderCatalog> ownEncoderCatalog();

}  // namespace quillora::record
