// What the recorder's two encoder transforms share: a synchronous IMFTransform with one
// input and one output stream that hands out its own samples, and ICodecAPI's values.
// The encoder behind it takes one input at a time; while an output waits, ProcessInput
// answers MF_E_NOTACCEPTING, and with none ProcessOutput answers
// MF_E_TRANSFORM_NEED_MORE_INPUT. A drain hands out what the encoder still holds; a flush
// drops it.
#pragma once

#include <windows.h>
#include <mfapi.h>
#include <mferror.h>
#include <mfidl.h>
#include <mftransform.h>
#include <strmif.h>

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

namespace quillora::record {

class EncoderTransform : public IMFTransform, public ICodecAPI {
 public:
  // IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // IMFTransform
  STDMETHODIMP GetStreamLimits(DWORD* inMin, DWORD* inMax, DWORD* outMin, DWORD* outMax) override;
  STDMETHODIMP GetStreamCount(DWORD* inputs, DWORD* outputs) override;
  STDMETHODIMP GetStreamIDs(DWORD, DWORD*, DWORD, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP GetInputStreamInfo(DWORD id, MFT_INPUT_STREAM_INFO* info) override;
  STDMETHODIMP GetOutputStreamInfo(DWORD id, MFT_OUTPUT_STREAM_INFO* info) override;
  STDMETHODIMP GetAttributes(IMFAttributes**) override { return E_NOTIMPL; }
  STDMETHODIMP GetInputStreamAttributes(DWORD, IMFAttributes**) override { return E_NOTIMPL; }
  STDMETHODIMP GetOutputStreamAttributes(DWORD, IMFAttributes**) override { return E_NOTIMPL; }
  STDMETHODIMP DeleteInputStream(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP AddInputStreams(DWORD, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP GetInputAvailableType(DWORD id, DWORD index, IMFMediaType** type) override;
  STDMETHODIMP GetOutputAvailableType(DWORD id, DWORD index, IMFMediaType** type) override;
  STDMETHODIMP SetInputType(DWORD id, IMFMediaType* type, DWORD flags) override;
  STDMETHODIMP SetOutputType(DWORD id, IMFMediaType* type, DWORD flags) override;
  STDMETHODIMP GetInputCurrentType(DWORD id, IMFMediaType** type) override;
  STDMETHODIMP GetOutputCurrentType(DWORD id, IMFMediaType** type) override;
  STDMETHODIMP GetInputStatus(DWORD id, DWORD* flags) override;
  STDMETHODIMP GetOutputStatus(DWORD* flags) override;
  STDMETHODIMP SetOutputBounds(LONGLONG, LONGLONG) override { return E_NOTIMPL; }
  STDMETHODIMP ProcessEvent(DWORD, IMFMediaEvent*) override { return E_NOTIMPL; }
  STDMETHODIMP ProcessMessage(MFT_MESSAGE_TYPE message, ULONG_PTR param) override;
  STDMETHODIMP ProcessInput(DWORD id, IMFSample* sample, DWORD flags) override;
  STDMETHODIMP ProcessOutput(DWORD flags, DWORD count, MFT_OUTPUT_DATA_BUFFER* buffers, DWORD* status) override;

  // ICodecAPI: values kept as given; the encoders read the ones they know.
  STDMETHODIMP IsSupported(const GUID* api) override;
  STDMETHODIMP IsModifiable(const GUID* api) override;
  STDMETHODIMP GetParameterRange(const GUID*, VARIANT*, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetParameterValues(const GUID*, VARIANT**, ULONG*) override { return E_NOTIMPL; }
  STDMETHODIMP GetDefaultValue(const GUID*, VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetValue(const GUID* api, VARIANT* value) override;
  STDMETHODIMP SetValue(const GUID* api, VARIANT* value) override;
  STDMETHODIMP RegisterForEvent(const GUID*, LONG_PTR) override { return E_NOTIMPL; }
  STDMETHODIMP UnregisterForEvent(const GUID*) override { return E_NOTIMPL; }
  STDMETHODIMP SetAllDefaults() override { return E_NOTIMPL; }
  STDMETHODIMP SetValueWithNotify(const GUID*, VARIANT*, GUID**, ULONG*) override { return E_NOTIMPL; }
  STDMETHODIMP SetAllDefaultsWithNotify(GUID**, ULONG*) override { return E_NOTIMPL; }
  STDMETHODIMP GetAllSettings(IStream*) override { return E_NOTIMPL; }
  STDMETHODIMP SetAllSettings(IStream*) override { return E_NOTIMPL; }
  STDMETHODIMP SetAllSettingsWithNotify(IStream*, GUID**, ULONG*) override { return E_NOTIMPL; }

 protected:
  EncoderTransform() = default;
  virtual ~EncoderTransform();

  // The types offered at index (a new type), MF_E_NO_MORE_TYPES past the last.
  virtual HRESULT inputType(DWORD index, IMFMediaType** type) = 0;
  virtual HRESULT outputType(DWORD index, IMFMediaType** type) = 0;
  // S_OK for a type the encoder takes (the other side's type may still be unset).
  virtual HRESULT checkInput(IMFMediaType* type) = 0;
  virtual HRESULT checkOutput(IMFMediaType* type) = 0;
  // Starts the encoder for the set types; false when it cannot.
  virtual bool start() = 0;
  virtual void stop() = 0;
  // Encodes the sample's bytes (time and duration as given, or 0 and false) and hands
  // the results to emit; an error when the encoder fails.
  virtual HRESULT encode(const uint8_t* data, DWORD size, LONGLONG time, bool hasTime, LONGLONG duration) = 0;
  // At a drain: what the encoder holds back, through emit.
  virtual void drainEncoder() {}
  virtual bool knowsApi(const GUID& api) const { return false; }

  // An output sample of the bytes, its time and duration, key frame or not.
  HRESULT emit(const uint8_t* data, size_t size, LONGLONG time, LONGLONG duration, bool keyFrame);

  IMFMediaType* input_ = nullptr;   // owned reference
  IMFMediaType* output_ = nullptr;  // owned reference
  std::map<GUID, UINT32, bool (*)(const GUID&, const GUID&)> values_{[](const GUID& a, const GUID& b) {
    return memcmp(&a, &b, sizeof(GUID)) < 0;
  }};

 private:
  bool typesSet() const { return input_ != nullptr && output_ != nullptr; }
  void dropOutputs();

  LONG references_ = 1;
  bool started_ = false;
  std::deque<IMFSample*> outputs_;  // owned references
};

}  // namespace quillora::record
