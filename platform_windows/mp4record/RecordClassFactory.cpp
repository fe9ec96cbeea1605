/*
 * Makes encoders on demand. CreateInstance asks the catalogue for activation objects matching the
 * output type, activates the first, tunes it when the output is video and returns the interface
 * the caller asked for. The reference count alone decides when a factory is deleted; LockServer
 * changes a separate count that all factories in the process share.
 */
#include "platform_windows/mp4record/RecordClassFactory.h"

#include <codecapi.h>
#include <mferror.h>
#include <strmif.h>

namespace quillora::record {

namespace {

LONG processLocks = 0;

const GUID kRateControlMode = {STATIC_CODECAPI_AVEncCommonRateControlMode};
const GUID kCommonQuality = {STATIC_CODECAPI_AVEncCommonQuality};
constexpr UINT32 kQualityBasedVbr = 3;  // eAVEncCommonRateControlMode_Quality

HRESULT setUint(ICodecAPI* codec, const GUID& api, UINT32 value) {
  VARIANT variant;
  VariantInit(&variant);
  variant.vt = VT_UI4;
  variant.ulVal = value;
  const HRESULT hr = codec->SetValue(&api, &variant);
  VariantClear(&variant);
  return hr;
}

}  // namespace

RecordClassFactory::RecordClassFactory(const MFT_REGISTER_TYPE_INFO& input, const MFT_REGISTER_TYPE_INFO& output,
                                       std::shared_ptr<EncoderCatalog> catalog, UINT32 quality)
    : input_(input),
      output_(output),
      isVideo_(output.guidMajorType == MFMediaType_Video),
      catalog_(std::move(catalog)),
      quality_(quality) {}

// Exchanging 0 for 0 is an interlocked read: a count of 2 fails the comparison and comes back
// unchanged.
LONG RecordClassFactory::lockCount() { return InterlockedCompareExchange(&processLocks, 0, 0); }

STDMETHODIMP RecordClassFactory::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IClassFactory) {
    *object = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) RecordClassFactory::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

STDMETHODIMP_(ULONG) RecordClassFactory::Release() {
  // The count is kept in a local because the members are gone once delete has run.
  const LONG left = InterlockedDecrement(&references_);
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

STDMETHODIMP RecordClassFactory::LockServer(BOOL lock) {
  if (lock) {
    InterlockedIncrement(&processLocks);
  } else {
    InterlockedDecrement(&processLocks);
  }
  return S_OK;
}

STDMETHODIMP RecordClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  // COM lets an aggregating caller ask for IUnknown only; this is refused before the catalogue is
  // touched.
  if (outer != nullptr && riid != IID_IUnknown) return E_NOINTERFACE;
  if (!catalog_) return MF_E_TOPO_CODEC_NOT_FOUND;
  const GUID& category = isVideo_ ? MFT_CATEGORY_VIDEO_ENCODER : MFT_CATEGORY_AUDIO_ENCODER;
  IMFActivate** activates = nullptr;
  UINT32 count = 0;
  HRESULT hr = catalog_->list(category, output_, &activates, &count);
  if (FAILED(hr)) return hr;
  IMFTransform* transform = nullptr;
  // Only the first entry is tried. If it fails to activate, that error is the result, even when a
  // second entry exists.
  hr = count == 0 || !activates ? MF_E_TOPO_CODEC_NOT_FOUND : activates[0]->ActivateObject(IID_PPV_ARGS(&transform));
  // The list and its entries belong to this call, so they are released whether or not activation
  // succeeded; transform has its own reference.
  for (UINT32 i = 0; activates && i < count; ++i) {
    if (activates[i]) activates[i]->Release();
  }
  CoTaskMemFree(activates);
  if (FAILED(hr)) return hr;

  if (isVideo_) {
    ICodecAPI* codec = nullptr;
    if (SUCCEEDED(transform->QueryInterface(IID_ICodecAPI, reinterpret_cast<void**>(&codec))) && codec) {
      // An encoder that refuses either value still encodes, at its own rate control.
      setUint(codec, kRateControlMode, kQualityBasedVbr);
      setUint(codec, kCommonQuality, quality_);
      codec->Release();
    }
  }
  // The caller's reference is taken before the local one is dropped. If riid is not supported, the
  // release below lets the new encoder go.
  hr = transform->QueryInterface(riid, object);
  transform->Release();
  return hr;
}

}  // namespace quillora::record
