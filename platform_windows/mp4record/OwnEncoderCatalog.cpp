// The recorder's own encoder catalogue: one encoder for each output the recorder writes.
#include <objbase.h>

#include "platform_windows/mp4record/AacEncoderTransform.h"
#include "platform_windows/mp4record/EncoderCatalog.h"
#include "platform_windows/mp4record/H264EncoderTransform.h"
#include "platform_windows/mp4record/TransformActivate.h"

namespace quillora::record {

namespace {

// Answers a search for encoders with at most one entry: an activation object that holds a maker
// for the matching transform.
class OwnEncoderCatalog final : public EncoderCatalog {
 public:
  HRESULT list(REFGUID category, const MFT_REGISTER_TYPE_INFO& output, IMFActivate*** activates,
               UINT32* count) override {
    if (!activates || !count) return E_POINTER;
    *activates = nullptr;
    *count = 0;
    TransformActivate::Maker maker;
    // Category, major type and subtype must all match; a video subtype asked for under the audio
    // category finds nothing.
    if (category == MFT_CATEGORY_VIDEO_ENCODER && output.guidMajorType == MFMediaType_Video &&
        output.guidSubtype == MFVideoFormat_H264) {
      maker = [](IMFTransform** transform) {
        *transform = H264EncoderTransform::create();
        return S_OK;
      };
    } else if (category == MFT_CATEGORY_AUDIO_ENCODER && output.guidMajorType == MFMediaType_Audio &&
               output.guidSubtype == MFAudioFormat_AAC) {
      maker = [](IMFTransform** transform) {
        *transform = AacEncoderTransform::create();
        return S_OK;
      };
    } else {
      // Finding nothing is not an error: the caller gets S_OK with a null array and a count of 0.
      return S_OK;
    }
    // The array comes from the COM allocator, so the caller frees it with CoTaskMemFree.
    auto* array = static_cast<IMFActivate**>(CoTaskMemAlloc(sizeof(IMFActivate*)));
    if (!array) return E_OUTOFMEMORY;
    array[0] = TransformActivate::create(std::move(maker));
    // The outputs are filled in after this check, so a failure leaves them null and 0.
    if (!array[0]) {
      CoTaskMemFree(array);
      return E_OUTOFMEMORY;
    }
    *activates = array;
    *count = 1;
    return S_OK;
  }
};

}  // namespace

std::shared_ptr<EncoderCatalog> ownEncoderCatalog() { return std::make_shared<OwnEncoderCatalog>(); }

}  // namespace quillora::record
