/*
 * Carries out the Media Foundation side of an encoder and leaves the codec to the derived class.
 * Types are checked and stored first; the encoder then starts at the begin-streaming message or,
 * failing that, at the first input. ProcessInput hands the sample's bytes to encode, which queues
 * results through emit, and ProcessOutput takes them from the front of outputs_. While that queue
 * holds anything, new input and type changes are refused. started_ pairs each start with a stop,
 * and a flush or type change clears it so that the next input starts afresh.
 */
#include "platform_windows/mp4record/EncoderTransform.h"

#include <cstring>

namespace quillora::record {

// stop is not called here: the derived part is already gone and the function is pure virtual in
// this class. A derived class's members must free the encoder themselves.
EncoderTransform::~EncoderTransform() {
  dropOutputs();
  if (input_) input_->Release();
  if (output_) output_->Release();
}

// Both base interfaces bring their own IUnknown. IUnknown is always answered through IMFTransform,
// because COM compares that pointer to tell whether two interfaces belong to one object.
STDMETHODIMP EncoderTransform::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IMFTransform) {
    *object = static_cast<IMFTransform*>(this);
  } else if (riid == IID_ICodecAPI) {
    *object = static_cast<ICodecAPI*>(this);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) EncoderTransform::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

STDMETHODIMP_(ULONG) EncoderTransform::Release() {
  // The count is kept in a local because the member is gone once the object is deleted.
  const LONG left = InterlockedDecrement(&references_);
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

STDMETHODIMP EncoderTransform::GetStreamLimits(DWORD* inMin, DWORD* inMax, DWORD* outMin, DWORD* outMax) {
  if (!inMin || !inMax || !outMin || !outMax) return E_POINTER;
  *inMin = *inMax = *outMin = *outMax = 1;
  return S_OK;
}

STDMETHODIMP EncoderTransform::GetStreamCount(DWORD* inputs, DWORD* outputs) {
  if (!inputs || !outputs) return E_POINTER;
  *inputs = *outputs = 1;
  return S_OK;
}

STDMETHODIMP EncoderTransform::GetInputStreamInfo(DWORD id, MFT_INPUT_STREAM_INFO* info) {
  if (id != 0) return MF_E_INVALIDSTREAMNUMBER;
  if (!info) return E_POINTER;
  *info = {};
  info->dwFlags = MFT_INPUT_STREAM_WHOLE_SAMPLES | MFT_INPUT_STREAM_SINGLE_SAMPLE_PER_BUFFER;
  return S_OK;
}

STDMETHODIMP EncoderTransform::GetOutputStreamInfo(DWORD id, MFT_OUTPUT_STREAM_INFO* info) {
  if (id != 0) return MF_E_INVALIDSTREAMNUMBER;
  if (!info) return E_POINTER;
  *info = {};
  // Providing samples is a promise to the caller, who must then leave pSample null; ProcessOutput
  // refuses a buffer that has one.
  info->dwFlags = MFT_OUTPUT_STREAM_PROVIDES_SAMPLES | MFT_OUTPUT_STREAM_WHOLE_SAMPLES |
                  MFT_OUTPUT_STREAM_SINGLE_SAMPLE_PER_BUFFER;
  return S_OK;
}

STDMETHODIMP EncoderTransform::GetInputAvailableType(DWORD id, DWORD index, IMFMediaType** type) {
  if (id != 0) return MF_E_INVALIDSTREAMNUMBER;
  if (!type) return E_POINTER;
  return inputType(index, type);
}

STDMETHODIMP EncoderTransform::GetOutputAvailableType(DWORD id, DWORD index, IMFMediaType** type) {
  if (id != 0) return MF_E_INVALIDSTREAMNUMBER;
  if (!type) return E_POINTER;
  return outputType(index, type);
}

// A null type clears the side. The check runs before the test-only return, so a test gives the
// same verdict as a real call but changes nothing.
STDMETHODIMP EncoderTransform::SetInputType(DWORD id, IMFMediaType* type, DWORD flags) {
  if (id != 0) return MF_E_INVALIDSTREAMNUMBER;
  if (!outputs_.empty()) return MF_E_TRANSFORM_CANNOT_CHANGE_MEDIATYPE_WHILE_PROCESSING;
  if (type) {
    const HRESULT hr = checkInput(type);
    if (FAILED(hr)) return hr;
  }
  if (flags & MFT_SET_TYPE_TEST_ONLY) return S_OK;
  // The running encoder was opened for the old type, so it is stopped, and what it holds back is
  // lost. The next start uses the new type.
  if (started_) stop();
  started_ = false;
  if (input_) input_->Release();
  input_ = type;
  if (input_) input_->AddRef();
  return S_OK;
}

STDMETHODIMP EncoderTransform::SetOutputType(DWORD id, IMFMediaType* type, DWORD flags) {
  if (id != 0) return MF_E_INVALIDSTREAMNUMBER;
  if (!outputs_.empty()) return MF_E_TRANSFORM_CANNOT_CHANGE_MEDIATYPE_WHILE_PROCESSING;
  if (type) {
    const HRESULT hr = checkOutput(type);
    if (FAILED(hr)) return hr;
  }
  if (flags & MFT_SET_TYPE_TEST_ONLY) return S_OK;
  // As on the input side, the encoder must not outlive the type it was started with.
  if (started_) stop();
  started_ = false;
  if (output_) output_->Release();
  output_ = type;
  if (output_) output_->AddRef();
  return S_OK;
}

STDMETHODIMP EncoderTransform::GetInputCurrentType(DWORD id, IMFMediaType** type) {
  if (id != 0) return MF_E_INVALIDSTREAMNUMBER;
  if (!type) return E_POINTER;
  if (!input_) return MF_E_TRANSFORM_TYPE_NOT_SET;
  *type = input_;
  // The caller gets the stored object itself, not a copy, with a reference of its own to release.
  input_->AddRef();
  return S_OK;
}

STDMETHODIMP EncoderTransform::GetOutputCurrentType(DWORD id, IMFMediaType** type) {
  if (id != 0) return MF_E_INVALIDSTREAMNUMBER;
  if (!type) return E_POINTER;
  if (!output_) return MF_E_TRANSFORM_TYPE_NOT_SET;
  *type = output_;
  output_->AddRef();
  return S_OK;
}

STDMETHODIMP EncoderTransform::GetInputStatus(DWORD id, DWORD* flags) {
  if (id != 0) return MF_E_INVALIDSTREAMNUMBER;
  if (!flags) return E_POINTER;
  *flags = outputs_.empty() ? MFT_INPUT_STATUS_ACCEPT_DATA : 0;
  return S_OK;
}

STDMETHODIMP EncoderTransform::GetOutputStatus(DWORD* flags) {
  if (!flags) return E_POINTER;
  *flags = outputs_.empty() ? 0 : MFT_OUTPUT_STATUS_SAMPLE_READY;
  return S_OK;
}

STDMETHODIMP EncoderTransform::ProcessMessage(MFT_MESSAGE_TYPE message, ULONG_PTR) {
  switch (message) {
    case MFT_MESSAGE_COMMAND_FLUSH:
      // Waiting outputs go first, then the encoder with whatever it holds. The types stay set, so
      // the next input can start it again.
      dropOutputs();
      if (started_) stop();
      started_ = false;
      return S_OK;
    case MFT_MESSAGE_COMMAND_DRAIN:
      // started_ stays true, so the encoder goes on after a drain. The drained samples wait in the
      // queue for ProcessOutput.
      if (started_) drainEncoder();
      return S_OK;
    case MFT_MESSAGE_NOTIFY_BEGIN_STREAMING:
      // The encoder is made now, before the stream's first sample is timed: making it
      // at the first sample held that sample's writer for as long as it took.
      if (typesSet() && !started_) {
        // With a type still unset this step is skipped and the message succeeds; ProcessInput then
        // does the starting.
        if (!start()) return MF_E_INVALIDMEDIATYPE;
        started_ = true;
      }
      return S_OK;
    case MFT_MESSAGE_NOTIFY_END_STREAMING:
    case MFT_MESSAGE_NOTIFY_START_OF_STREAM:
    case MFT_MESSAGE_NOTIFY_END_OF_STREAM:
    case MFT_MESSAGE_SET_D3D_MANAGER:
      return message == MFT_MESSAGE_SET_D3D_MANAGER ? E_NOTIMPL : S_OK;
    default:
      return E_NOTIMPL;
  }
}

STDMETHODIMP EncoderTransform::ProcessInput(DWORD id, IMFSample* sample, DWORD) {
  if (id != 0) return MF_E_INVALIDSTREAMNUMBER;
  if (!sample) return E_POINTER;
  if (!typesSet()) return MF_E_TRANSFORM_TYPE_NOT_SET;
  // Everything the last input produced must be fetched before the next is taken, which keeps the
  // queue to one input's results.
  if (!outputs_.empty()) return MF_E_NOTACCEPTING;
  if (!started_) {
    if (!start()) return MF_E_INVALIDMEDIATYPE;
    started_ = true;
  }
  IMFMediaBuffer* buffer = nullptr;
  // A sample may hold several buffers; this gives them as one block, since encode takes a single
  // pointer and length.
  HRESULT hr = sample->ConvertToContiguousBuffer(&buffer);
  if (FAILED(hr)) return hr;
  BYTE* data = nullptr;
  DWORD length = 0;
  hr = buffer->Lock(&data, nullptr, &length);
  if (SUCCEEDED(hr)) {
    LONGLONG time = 0;
    LONGLONG duration = 0;
    const bool hasTime = SUCCEEDED(sample->GetSampleTime(&time));
    if (FAILED(sample->GetSampleDuration(&duration))) duration = 0;
    // The bytes are valid only until Unlock, so encode must use or copy them before it returns.
    hr = encode(data, length, time, hasTime, duration);
    buffer->Unlock();
  }
  buffer->Release();
  return hr;
}

// Hands over one sample a call. If one input gave two frames, the first call returns a sample
// marked incomplete, the second one without the mark, and the third asks for more input.
STDMETHODIMP EncoderTransform::ProcessOutput(DWORD flags, DWORD count, MFT_OUTPUT_DATA_BUFFER* buffers, DWORD* status) {
  if (!buffers || !status) return E_POINTER;
  if (count != 1 || flags != 0) return E_INVALIDARG;
  *status = 0;
  buffers[0].dwStatus = 0;
  buffers[0].pEvents = nullptr;
  if (buffers[0].pSample != nullptr) return E_INVALIDARG;  // this transform provides its samples
  if (outputs_.empty()) return MF_E_TRANSFORM_NEED_MORE_INPUT;
  buffers[0].pSample = outputs_.front();  // the queue's reference goes to the caller
  outputs_.pop_front();
  if (!outputs_.empty()) buffers[0].dwStatus = MFT_OUTPUT_DATA_BUFFER_INCOMPLETE;
  return S_OK;
}

STDMETHODIMP EncoderTransform::IsSupported(const GUID* api) {
  if (!api) return E_POINTER;
  return knowsApi(*api) ? S_OK : E_NOTIMPL;
}

STDMETHODIMP EncoderTransform::IsModifiable(const GUID* api) { return IsSupported(api); }

STDMETHODIMP EncoderTransform::GetValue(const GUID* api, VARIANT* value) {
  if (!api || !value) return E_POINTER;
  if (!knowsApi(*api)) return E_NOTIMPL;
  const auto found = values_.find(*api);
  // A known setting that was never set gives S_FALSE and leaves the caller's VARIANT untouched; no
  // default is reported.
  if (found == values_.end()) return S_FALSE;
  value->vt = VT_UI4;
  value->ulVal = found->second;
  return S_OK;
}

STDMETHODIMP EncoderTransform::SetValue(const GUID* api, VARIANT* value) {
  if (!api || !value) return E_POINTER;
  if (!knowsApi(*api)) return E_NOTIMPL;
  // These three types each keep 32 bits in the same place of the union, so ulVal reads any of
  // them.
  if (value->vt != VT_UI4 && value->vt != VT_UINT && value->vt != VT_I4) return E_INVALIDARG;
  values_[*api] = value->ulVal;
  return S_OK;
}

// Copies the bytes into a new sample and queues it, so the caller may reuse its own buffer at
// once. On failure nothing is queued and what was made is released.
HRESULT EncoderTransform::emit(const uint8_t* data, size_t size, LONGLONG time, LONGLONG duration, bool keyFrame) {
  IMFMediaBuffer* buffer = nullptr;
  HRESULT hr = MFCreateMemoryBuffer(static_cast<DWORD>(size), &buffer);
  if (FAILED(hr)) return hr;
  BYTE* bytes = nullptr;
  hr = buffer->Lock(&bytes, nullptr, nullptr);
  if (SUCCEEDED(hr)) {
    memcpy(bytes, data, size);
    buffer->Unlock();
    // A new memory buffer reports a current length of 0 however large it is; without this the
    // sample would look empty.
    hr = buffer->SetCurrentLength(static_cast<DWORD>(size));
  }
  IMFSample* sample = nullptr;
  if (SUCCEEDED(hr)) hr = MFCreateSample(&sample);
  if (SUCCEEDED(hr)) hr = sample->AddBuffer(buffer);
  // The sample holds its own reference to the buffer by now, and if adding failed this release
  // frees it.
  buffer->Release();
  if (SUCCEEDED(hr)) hr = sample->SetSampleTime(time);
  // A duration of 0 means unknown and is left off the sample.
  if (SUCCEEDED(hr) && duration > 0) hr = sample->SetSampleDuration(duration);
  if (SUCCEEDED(hr)) hr = sample->SetUINT32(MFSampleExtension_CleanPoint, keyFrame ? 1 : 0);
  if (FAILED(hr)) {
    if (sample) sample->Release();
    return hr;
  }
  outputs_.push_back(sample);
  return S_OK;
}

void EncoderTransform::dropOutputs() {
  for (IMFSample* sample : outputs_) sample->Release();
  outputs_.clear();
}

}  // namespace quillora::record
