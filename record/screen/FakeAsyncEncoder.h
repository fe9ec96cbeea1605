// A scripted asynchronous H.264 encoder for the hardware road's tests: it announces
// itself as an unlockable asynchronous transform, raises need-input events on start of
// stream and one have-output plus one need-input per input, completes a drain when told
// to, can ask for a format change once, and notes every call. Its pictures (RGB32, top row
// first) are encoded by the recorder's own H.264 encoder, so its files are real ones that
// tools read. Test code only.
#pragma once

#include <windows.h>
#include <mfapi.h>
#include <mferror.h>
#include <mfidl.h>
#include <mftransform.h>

#include <deque>
#include <mutex>
#include <vector>

#include "platform/record/codec/VideoEncoder.h"
#include "platform/record/media/Rgb32ToI420.h"

namespace quillora::record::test {

// The object starts with its creator's one reference and deletes itself on the last Release, so it
// must come from new. The recorder's threads call it while a test reads the notes, hence the
// mutex. The script fields have no lock around a test's writes: set them before the recorder
// starts its calls.
class FakeAsyncEncoder final : public IMFTransform, public IMFMediaEventGenerator, public IMFShutdown {
 public:
  FakeAsyncEncoder() {
    MFCreateAttributes(&attributes_, 3);
    attributes_->SetUINT32(MF_TRANSFORM_ASYNC, 1);
    // Media Foundation expects an asynchronous transform to announce this as well as the async
    // flag.
    attributes_->SetUINT32(MFT_SUPPORT_DYNAMIC_FORMAT_CHANGE, 1);
    MFCreateEventQueue(&queue_);
  }

  // Script.
  UINT32 needInputAtStart = 2;
  // With false a drain is noted but never answered, which leaves the caller to its own deadline.
  bool drainCompletes = true;
  // ProcessOutput clears this when it reports the change, so the next call delivers pictures
  // again.
  bool streamChangeOnce = false;
  GUID inputSubtype = MFVideoFormat_RGB32;
  // Notes.
  std::vector<MFT_MESSAGE_TYPE> messages() {
    // The copy is made under the lock, so a test can walk the list while further messages arrive.
    std::lock_guard<std::mutex> hold(mutex_);
    return messages_;
  }
  int inputs() {
    std::lock_guard<std::mutex> hold(mutex_);
    return inputs_;
  }
  int outputs() {
    std::lock_guard<std::mutex> hold(mutex_);
    return outputs_;
  }
  int outputTypesSet() {
    std::lock_guard<std::mutex> hold(mutex_);
    return outputTypesSet_;
  }
  bool shutDown() {
    std::lock_guard<std::mutex> hold(mutex_);
    return shutDown_;
  }
  // GetAttributes hands out this same store, so a client's unlock written there is seen here.
  bool unlocked() { return MFGetAttributeUINT32(attributes_, MF_TRANSFORM_ASYNC_UNLOCK, 0) != 0; }
  // The event queue does its own locking, so this needs no mutex. After Shutdown the queue refuses
  // the event and the result is dropped.
  void raise(MediaEventType type) { queue_->QueueEventParamVar(type, GUID_NULL, S_OK, nullptr); }

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** object) override {
    if (object == nullptr) return E_POINTER;
    // Each of the three bases brings its own IUnknown. COM identity needs the same pointer for
    // every IUnknown query, so the IMFTransform one is the fixed choice.
    if (riid == IID_IUnknown || riid == IID_IMFTransform) {
      *object = static_cast<IMFTransform*>(this);
    } else if (riid == IID_IMFMediaEventGenerator) {
      *object = static_cast<IMFMediaEventGenerator*>(this);
    } else if (riid == IID_IMFShutdown) {
      *object = static_cast<IMFShutdown*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
  STDMETHODIMP_(ULONG) Release() override {
    // The count is kept in a local because the member is gone after the delete.
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // IMFMediaEventGenerator
  STDMETHODIMP GetEvent(DWORD flags, IMFMediaEvent** event) override { return queue_->GetEvent(flags, event); }
  // The queue carries the whole asynchronous pattern: a request made here completes when raise or
  // QueueEvent supplies an event, or with an error once the queue is shut down.
  STDMETHODIMP BeginGetEvent(IMFAsyncCallback* callback, IUnknown* state) override {
    return queue_->BeginGetEvent(callback, state);
  }
  STDMETHODIMP EndGetEvent(IMFAsyncResult* result, IMFMediaEvent** event) override {
    return queue_->EndGetEvent(result, event);
  }
  STDMETHODIMP QueueEvent(MediaEventType type, REFGUID extended, HRESULT status, const PROPVARIANT* value) override {
    return queue_->QueueEventParamVar(type, extended, status, value);
  }

  // IMFShutdown
  STDMETHODIMP Shutdown() override {
    {
      // The inner block lets the mutex go before the queue is shut down, which ends a pending
      // event request.
      std::lock_guard<std::mutex> hold(mutex_);
      shutDown_ = true;
    }
    return queue_->Shutdown();
  }
  STDMETHODIMP GetShutdownStatus(MFSHUTDOWN_STATUS* status) override {
    if (status == nullptr) return E_POINTER;
    *status = MFSHUTDOWN_COMPLETED;
    // shutDown() takes the mutex itself. It is not recursive, so this method must not hold it
    // already.
    return shutDown() ? S_OK : MF_E_INVALIDREQUEST;
  }

  // IMFTransform
  STDMETHODIMP GetStreamLimits(DWORD* a, DWORD* b, DWORD* c, DWORD* d) override {
    *a = *b = *c = *d = 1;
    return S_OK;
  }
  STDMETHODIMP GetStreamCount(DWORD* inputs, DWORD* outputs) override {
    *inputs = *outputs = 1;
    return S_OK;
  }
  // By the transform contract E_NOTIMPL means that the stream ids simply count from 0, so the one
  // input and the one output are both stream 0.
  STDMETHODIMP GetStreamIDs(DWORD, DWORD*, DWORD, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP GetInputStreamInfo(DWORD, MFT_INPUT_STREAM_INFO*) override { return E_NOTIMPL; }
  STDMETHODIMP GetOutputStreamInfo(DWORD, MFT_OUTPUT_STREAM_INFO* info) override {
    *info = {};
    // Tells the caller to pass no sample of its own: ProcessOutput creates one and the caller
    // releases it.
    info->dwFlags = MFT_OUTPUT_STREAM_PROVIDES_SAMPLES;
    return S_OK;
  }
  STDMETHODIMP GetAttributes(IMFAttributes** attributes) override {
    *attributes = attributes_;
    attributes_->AddRef();
    return S_OK;
  }
  STDMETHODIMP GetInputStreamAttributes(DWORD, IMFAttributes**) override { return E_NOTIMPL; }
  STDMETHODIMP GetOutputStreamAttributes(DWORD, IMFAttributes**) override { return E_NOTIMPL; }
  STDMETHODIMP DeleteInputStream(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP AddInputStreams(DWORD, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP GetInputAvailableType(DWORD, DWORD index, IMFMediaType** type) override {
    // Index 0 gives the scripted subtype and index 1 already ends the walk, so a subtype other
    // than RGB32 can send the caller to a colour converter.
    return index == 0 ? makeType(inputSubtype, type) : MF_E_NO_MORE_TYPES;
  }
  STDMETHODIMP GetOutputAvailableType(DWORD, DWORD index, IMFMediaType** type) override {
    // An audio type first: the walk must pass over it.
    if (index == 0) {
      MFCreateMediaType(type);
      (*type)->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio);
      (*type)->SetGUID(MF_MT_SUBTYPE, MFAudioFormat_AAC);
      return S_OK;
    }
    // Index 0 was the audio type, 1 is H.264, and 2 ends the walk.
    return index == 1 ? makeType(MFVideoFormat_H264, type) : MF_E_NO_MORE_TYPES;
  }
  STDMETHODIMP SetInputType(DWORD, IMFMediaType* type, DWORD) override {
    std::lock_guard<std::mutex> hold(mutex_);
    // A null type clears the input; encode then returns nothing and ProcessOutput falls back to
    // its fixed slice.
    if (input_) input_->Release();
    input_ = type;
    if (input_) input_->AddRef();
    return S_OK;
  }
  STDMETHODIMP SetOutputType(DWORD, IMFMediaType*, DWORD) override {
    std::lock_guard<std::mutex> hold(mutex_);
    // Only the count is kept, so a test can see that a format change was answered with another
    // call.
    ++outputTypesSet_;
    return S_OK;
  }
  STDMETHODIMP GetInputCurrentType(DWORD, IMFMediaType** type) override {
    std::lock_guard<std::mutex> hold(mutex_);
    if (!input_) return MF_E_TRANSFORM_TYPE_NOT_SET;
    *type = input_;
    input_->AddRef();
    return S_OK;
  }
  STDMETHODIMP GetOutputCurrentType(DWORD, IMFMediaType**) override { return E_NOTIMPL; }
  STDMETHODIMP GetInputStatus(DWORD, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP GetOutputStatus(DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP SetOutputBounds(LONGLONG, LONGLONG) override { return E_NOTIMPL; }
  STDMETHODIMP ProcessEvent(DWORD, IMFMediaEvent*) override { return E_NOTIMPL; }
  STDMETHODIMP ProcessMessage(MFT_MESSAGE_TYPE message, ULONG_PTR) override {
    {
      // The lock ends with this block, so the events below are raised without it.
      std::lock_guard<std::mutex> hold(mutex_);
      messages_.push_back(message);
      if (message == MFT_MESSAGE_COMMAND_FLUSH) {
        // What it held is dropped: the next picture starts again with a key frame.
        pending_.clear();
        encoder_.close();
      }
    }
    if (message == MFT_MESSAGE_NOTIFY_START_OF_STREAM) {
      // Each event allows one input: with 2, the caller may feed two pictures before it has
      // collected any output.
      for (UINT32 i = 0; i < needInputAtStart; ++i) raise(METransformNeedInput);
    }
    if (message == MFT_MESSAGE_COMMAND_DRAIN && drainCompletes) raise(METransformDrainComplete);
    return S_OK;
  }
  STDMETHODIMP ProcessInput(DWORD, IMFSample* sample, DWORD) override {
    LONGLONG time = 0;
    sample->GetSampleTime(&time);
    {
      std::lock_guard<std::mutex> hold(mutex_);
      ++inputs_;
      // The encode runs here, inside the caller's ProcessInput, and its result waits with the
      // input's time until ProcessOutput takes it.
      pending_.push_back({time, encode(sample)});
    }
    // Raised after the push, so whoever answers the event finds the picture queued. The need-input
    // that follows replaces the one this input used up: a start with 2 stays at 2.
    raise(METransformHaveOutput);
    raise(METransformNeedInput);
    return S_OK;
  }
  STDMETHODIMP ProcessOutput(DWORD, DWORD count, MFT_OUTPUT_DATA_BUFFER* buffers, DWORD* status) override {
    std::lock_guard<std::mutex> hold(mutex_);
    *status = 0;
    // Tested before the queue is looked at, so the report consumes no picture.
    if (streamChangeOnce) {
      streamChangeOnce = false;
      buffers[0].dwStatus = MFT_OUTPUT_DATA_BUFFER_FORMAT_CHANGE;
      return MF_E_TRANSFORM_STREAM_CHANGE;
    }
    if (pending_.empty()) return MF_E_TRANSFORM_NEED_MORE_INPUT;
    // Without a picture of its own, an IDR slice's first bytes in Annex B: enough for the
    // writer to take a sample.
    static const BYTE kSlice[] = {0, 0, 0, 1, 0x65, 0x88, 0x84, 0x00, 0x33};
    // A reference into the front entry: the pop must stay below the copy and the reading of the
    // time.
    const std::vector<uint8_t>& bytes = pending_.front().annexB;
    const BYTE* data = bytes.empty() ? kSlice : bytes.data();
    const DWORD size = bytes.empty() ? static_cast<DWORD>(sizeof kSlice) : static_cast<DWORD>(bytes.size());
    IMFMediaBuffer* buffer = nullptr;
    MFCreateMemoryBuffer(size, &buffer);
    BYTE* out = nullptr;
    buffer->Lock(&out, nullptr, nullptr);
    memcpy(out, data, size);
    buffer->Unlock();
    // A new memory buffer has a current length of 0 and writing through Lock does not change it;
    // without this the sample would look empty.
    buffer->SetCurrentLength(size);
    IMFSample* sample = nullptr;
    MFCreateSample(&sample);
    sample->AddBuffer(buffer);
    // The sample holds its own reference to the buffer by now.
    buffer->Release();
    sample->SetSampleTime(pending_.front().time);
    pending_.pop_front();
    // The reference from MFCreateSample passes to the caller here.
    buffers[0].pSample = sample;
    ++outputs_;
    return S_OK;
  }

 private:
  ~FakeAsyncEncoder() {
    if (input_) input_->Release();
    attributes_->Release();
    queue_->Shutdown();
    queue_->Release();
  }
  // The picture of an RGB32 sample as Annex B, the parameter sets before a key frame;
  // nothing for another input or a picture the encoder refuses. Under the lock.
  std::vector<uint8_t> encode(IMFSample* sample) {
    UINT32 width = 0;
    UINT32 height = 0;
    GUID subtype = GUID_NULL;
    if (!input_ || FAILED(MFGetAttributeSize(input_, MF_MT_FRAME_SIZE, &width, &height)) ||
        FAILED(input_->GetGUID(MF_MT_SUBTYPE, &subtype)) || subtype != MFVideoFormat_RGB32) {
      return {};
    }
    const auto w = static_cast<int32_t>(width);
    const auto h = static_cast<int32_t>(height);
    // Opened by the first picture, when the input type is known, and again after a flush has
    // closed it.
    if (!encoder_.isOpen() && !encoder_.open(w, h, 50)) return {};
    std::vector<uint8_t> i420(media::i420Size(w, h));
    IMFMediaBuffer* buffer = nullptr;
    if (FAILED(sample->ConvertToContiguousBuffer(&buffer))) return {};
    BYTE* bytes = nullptr;
    DWORD length = 0;
    bool converted = false;
    if (SUCCEEDED(buffer->Lock(&bytes, nullptr, &length))) {
      const media::Rgb32Picture picture{bytes, length, w, h, w * 4, false};
      converted = media::rgb32ToI420(picture, w, h, i420.data(), i420.size());
      buffer->Unlock();
    }
    buffer->Release();
    codec::EncodedPicture encoded;
    if (!converted || !encoder_.encode(i420.data(), i420.size(), 0, encoded)) return {};
    std::vector<uint8_t> annexB;
    // Appends one NAL unit behind the four-byte start code that Annex B uses in place of a length.
    const auto unit = [&](const uint8_t* data, size_t size) {
      annexB.insert(annexB.end(), {0, 0, 0, 1});
      annexB.insert(annexB.end(), data, data + size);
    };
    if (encoded.keyFrame) {
      unit(encoder_.sps().data(), encoder_.sps().size());
      unit(encoder_.pps().data(), encoder_.pps().size());
    }
    const std::vector<uint8_t>& s = encoded.sample;
    // The encoder's sample has a four-byte big-endian length before each unit. With 0, 0, 0, 5 at
    // offset 0, five bytes from offset 4 are one unit and the next length is read at 9. Fewer than
    // four bytes left end the loop.
    for (size_t at = 0; at + 4 <= s.size();) {
      // The casts widen before the shift: a top byte of 128 or more shifted by 24 would overflow
      // int.
      const size_t n = size_t{s[at]} << 24 | size_t{s[at + 1]} << 16 | size_t{s[at + 2]} << 8 | s[at + 3];
      // The loop condition keeps the subtraction from going below 0, whereas at + 4 + n could
      // wrap. A unit cut short ends the walk and the ones before it are kept.
      if (n > s.size() - at - 4) break;
      unit(s.data() + at + 4, n);
      at += 4 + n;
    }
    return annexB;
  }
  // The caller owns the returned type. It names only the major type and subtype, with no frame
  // size or rate.
  HRESULT makeType(REFGUID subtype, IMFMediaType** type) {
    HRESULT hr = MFCreateMediaType(type);
    if (FAILED(hr)) return hr;
    (*type)->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video);
    (*type)->SetGUID(MF_MT_SUBTYPE, subtype);
    return S_OK;
  }

  LONG references_ = 1;
  // Guards the input type, the notes, the pending pictures and the encoder. The attributes and
  // event queue pointers are set once in the constructor and are used without it.
  std::mutex mutex_;
  IMFAttributes* attributes_ = nullptr;
  IMFMediaEventQueue* queue_ = nullptr;
  IMFMediaType* input_ = nullptr;
  std::vector<MFT_MESSAGE_TYPE> messages_;
  struct Output {
    LONGLONG time;
    std::vector<uint8_t> annexB;
  };
  // First in, first out: pictures leave in the order of their inputs, each with its own time.
  std::deque<Output> pending_;
  codec::VideoEncoder encoder_;
  int inputs_ = 0;
  int outputs_ = 0;
  int outputTypesSet_ = 0;
  bool shutDown_ = false;
};

}  // namespace quillora::record::test
