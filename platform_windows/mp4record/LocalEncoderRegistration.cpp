/*
 * Registers encoder class factories for this process only, so that Media Foundation finds them
 * when it looks for an encoder here. Each successful registration gives the caller a factory
 * reference, which unregisterFactory takes back.
 */
#include "platform_windows/mp4record/LocalEncoderRegistration.h"

namespace quillora::record {

namespace {

HRESULT registerFactory(const MFT_REGISTER_TYPE_INFO& input, const MFT_REGISTER_TYPE_INFO& output,
                        std::shared_ptr<EncoderCatalog> catalog, UINT32 quality, const wchar_t* name,
                        RecordClassFactory** factory) {
  if (!factory) return E_POINTER;
  *factory = nullptr;
  auto* made = new RecordClassFactory(input, output, std::move(catalog), quality);
  // The category follows the factory's own view of its type, so the two cannot disagree.
  const GUID& category = made->isVideo() ? MFT_CATEGORY_VIDEO_ENCODER : MFT_CATEGORY_AUDIO_ENCODER;
  const HRESULT hr = MFTRegisterLocal(made, category, name, 0, 1, &made->input(), 1, &made->output());
  // On failure the caller's pointer stays null, and the reference from construction is given up
  // here.
  if (FAILED(hr)) {
    made->Release();
    return hr;
  }
  *factory = made;
  return S_OK;
}

}  // namespace

HRESULT registerVideoFactory(std::shared_ptr<EncoderCatalog> catalog, UINT32 quality, RecordClassFactory** factory) {
  return registerFactory({MFMediaType_Video, MFVideoFormat_RGB32}, {MFMediaType_Video, MFVideoFormat_H264},
                         std::move(catalog), quality, kVideoFactoryName, factory);
}

HRESULT registerAudioFactory(std::shared_ptr<EncoderCatalog> catalog, RecordClassFactory** factory) {
  return registerFactory({MFMediaType_Audio, MFAudioFormat_Float}, {MFMediaType_Audio, MFAudioFormat_AAC},
                         std::move(catalog), 0, kAudioFactoryName, factory);
}

HRESULT unregisterFactory(RecordClassFactory*& factory) {
  // Must come before the call below: given null, MFTUnregisterLocal removes every local transform
  // of the process.
  if (!factory) return S_OK;
  const HRESULT hr = MFTUnregisterLocal(factory);
  // The reference is released and the pointer cleared even if unregistering failed, so a second
  // call does nothing and returns S_OK.
  factory->Release();
  factory = nullptr;
  return hr;
}

}  // namespace quillora::record
