// The hardware road of the MP4 writer: an asynchronous hardware H.264 encoder fed by the
// capture thread, its output written by the sink writer.
#include "record/screen/CScreenRecord.h"

#include <codecapi.h>
#include <mferror.h>
#include <wmcodecdsp.h>

#include "platform/Log.h"
#include "record/screen/VideoTypeAttributes.h"

namespace quillora::record {

namespace {

// Builds the encoder pipeline for a recording, then starts it or takes it apart again. StartHW
// runs a chain in which each step needs the success of the one before: unlock the encoder, agree
// on its types, add a colour converter if its input is not RGB, open the file, and start the
// capture thread last. A failure after the argument checks goes through failHardwareStart, which
// stops the threads before releasing what they use. Frames are later turned into the encoder's
// input format by convertSample, and the encoder's H.264 goes into the file as it is.
constexpr const char* kCategory = "Record";
const GUID kRateControlMode = {STATIC_CODECAPI_AVEncCommonRateControlMode};
const GUID kCommonQuality = {STATIC_CODECAPI_AVEncCommonQuality};

// Takes the pointer by reference and clears it, so a second call on the same pointer does nothing.
template <class T>
void release(T*& object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}

// Walks the encoder's list of types until one matches. The end of the list shows as a failed call,
// whose code is returned with *found untouched. On success the caller owns the reference in
// *found; types that do not match are released on the way.
HRESULT findAvailableType(IMFTransform* encoder, DWORD stream, bool output, REFGUID subtype, IMFMediaType** found) {
  for (DWORD i = 0;; ++i) {
    IMFMediaType* type = nullptr;
    const HRESULT hr = output ? encoder->GetOutputAvailableType(stream, i, &type)
                              : encoder->GetInputAvailableType(stream, i, &type);
    if (FAILED(hr)) return hr;
    GUID major = GUID_NULL;
    GUID sub = GUID_NULL;
    type->GetGUID(MF_MT_MAJOR_TYPE, &major);
    type->GetGUID(MF_MT_SUBTYPE, &sub);
    if (major == MFMediaType_Video && sub == subtype) {
      *found = type;
      return S_OK;
    }
    type->Release();
  }
}

}  // namespace

HRESULT CScreenRecord::StartHW(int w, int h, const wchar_t* path, RECT rect) {
  // These two checks return directly, without failHardwareStart: nothing has been made yet, and a
  // recording that is running must not be torn down.
  if (state_.load() != 0) return MF_E_INVALIDREQUEST;
  if (path == nullptr || *path == 0) return E_INVALIDARG;
  path_ = path;
  HRESULT hr = beginCommon();
  if (SUCCEEDED(hr)) hr = parts_.findEncoderTransform(&encoder_);
  if (SUCCEEDED(hr)) {
    // Only an asynchronous encoder that can change its format is used, and it is unlocked.
    IMFAttributes* attributes = nullptr;
    hr = encoder_->GetAttributes(&attributes);
    // Both attributes default to 0, so an encoder that does not report one of them is turned down
    // too.
    if (SUCCEEDED(hr) && MFGetAttributeUINT32(attributes, MF_TRANSFORM_ASYNC, 0) != 0 &&
        MFGetAttributeUINT32(attributes, MFT_SUPPORT_DYNAMIC_FORMAT_CHANGE, 0) != 0) {
      // An asynchronous transform refuses most calls until it is unlocked, so this has to come
      // before the stream ids and types. isAsync_ also tells failHardwareStart that the encoder
      // needs a Shutdown.
      hr = attributes->SetUINT32(MF_TRANSFORM_ASYNC_UNLOCK, 1);
      isAsync_ = SUCCEEDED(hr);
    } else {
      hr = MF_E_TOPO_CODEC_NOT_FOUND;
    }
    release(attributes);
  }
  if (SUCCEEDED(hr) && FAILED(encoder_->GetStreamIDs(1, &inputStreamId_, 1, &outputStreamId_))) {
    inputStreamId_ = outputStreamId_ = 0;
  }
  // Set before setEncoderTypes, which reads the output size from these members.
  rect_ = rect;
  outWidth_ = w;
  outHeight_ = h;
  if (SUCCEEDED(hr)) {
    frames_ = parts_.frames(rop_);
    if (w <= 0 || h <= 0 || !frames_ || !frames_->locate(rect)) hr = E_INVALIDARG;
  }
  if (SUCCEEDED(hr)) hr = setEncoderTypes();
  // This road does not scale: the software road does.
  if (SUCCEEDED(hr) && (rect.right - rect.left != w || rect.bottom - rect.top != h)) hr = RECORD_E_FORMAT;
  // The encoder is asked which input type it now has. With RGB32 or ARGB32 no converter is made
  // and colorConverter_.transform stays null; with NV12, for example, one from RGB32 to NV12 is
  // made.
  if (SUCCEEDED(hr)) {
    IMFMediaType* input = nullptr;
    GUID subtype = GUID_NULL;
    if (SUCCEEDED(encoder_->GetInputCurrentType(inputStreamId_, &input))) input->GetGUID(MF_MT_SUBTYPE, &subtype);
    release(input);
    if (subtype != MFVideoFormat_RGB32 && subtype != MFVideoFormat_ARGB32 &&
        FAILED(createColorConverter(w, h, colorConverter_, MFVideoFormat_RGB32, subtype))) {
      hr = RECORD_E_FORMAT;
    }
  }
  // The encoder asks for input only after the start-of-stream message, which is held back until
  // time 0 is taken below. The callback is thus in place before the first request.
  if (SUCCEEDED(hr) && isAsync_) {
    encoder_->ProcessMessage(MFT_MESSAGE_COMMAND_FLUSH, 0);
    encoder_->ProcessMessage(MFT_MESSAGE_NOTIFY_BEGIN_STREAMING, 0);
    hr = CTransformAsyncCallback::create(encoder_, &asyncCallback_);
  }
  videoStream_ = 0;
  if (SUCCEEDED(hr) && (settings_.selectedAudio == ScreenAudio::kSystemSound ||
                        settings_.selectedAudio == ScreenAudio::kMicrophone)) {
    audio_ = parts_.audio();
    if (!audio_ || FAILED(audio_->init(settings_.selectedAudio, &encoderFeed_)) || audio_->captureFormat() == nullptr) {
      hr = RECORD_E_AUDIO_NOT_FOUND;
    }
    // The sound is encoded beside the capture: the writer takes its AAC frames as they are.
    if (SUCCEEDED(hr)) {
      audioEncoder_ = std::make_unique<CAudioEncoder>(parts_.catalog);
      hr = audioEncoder_->init(audio_->captureFormat(), this);
      encoderFeed_.encoder = audioEncoder_.get();
    }
  }
  IMFAttributes* attributes = nullptr;
  if (SUCCEEDED(hr)) hr = createAttributes(&attributes);
  if (SUCCEEDED(hr)) hr = parts_.writers->create(path_, &share_->writer);
  // The same H.264 type is the stream's target and its input, so the writer has nothing to encode.
  // All streams must be added before BeginWriting.
  if (SUCCEEDED(hr)) hr = share_->writer->AddStream(outputType_, &videoStream_);
  if (SUCCEEDED(hr)) hr = share_->writer->SetInputMediaType(videoStream_, outputType_, attributes);
  release(attributes);
  if (SUCCEEDED(hr) && audioEncoder_) hr = addHardwareAudio();
  if (SUCCEEDED(hr)) {
    hr = share_->writer->BeginWriting();
    // From here on a failed start may delete the file; a failure before this leaves alone a file
    // that was already at the path.
    fileCreated_ = SUCCEEDED(hr);
  }
  if (SUCCEEDED(hr) && audio_) hr = startAudioWriter();
  if (FAILED(hr)) return failHardwareStart(hr);

  stopFlag_ = false;
  drainDeadline_ = 0;
  qpcFrequency_ = parts_.clock->frequency();
  // As on the software road: the capture ready before time 0 and the sound start.
  hr = startThread();
  if (SUCCEEDED(hr) && audio_ && FAILED(audio_->start())) hr = RECORD_E_AUDIO_START;
  if (FAILED(hr)) return failHardwareStart(hr);
  // go_ is set last because the waiting capture thread may take its first frame at once, and that
  // frame needs the start time, the zeroed elapsed time and the recording state already in place.
  qpcStart_ = parts_.clock->now();
  encoder_->ProcessMessage(MFT_MESSAGE_NOTIFY_START_OF_STREAM, 0);
  elapsed_ = 0;
  state_ = kRecording;
  SetEvent(go_);
  return S_OK;
}

HRESULT CScreenRecord::addHardwareAudio() {
  HRESULT hr = share_->writer->AddStream(audioEncoder_->outputType(), &audioStream_);
  if (SUCCEEDED(hr)) hr = share_->writer->SetInputMediaType(audioStream_, audioEncoder_->outputType(), nullptr);
  // The index comes from the writer, so the sound's samples are addressed to the right stream: the
  // video was added first and has 0, the sound gets 1.
  if (SUCCEEDED(hr)) audio_->setStreamIndex(static_cast<int>(audioStream_));
  return hr;
}

// Reached from any step after the argument checks, so each part may still be null here, except
// share_, which is used unchecked. The capture thread and the sound end first, then the writer is
// closed under its lock, and the file is deleted only after that. The error is returned unchanged,
// so the caller can tell a format failure from others.
HRESULT CScreenRecord::failHardwareStart(HRESULT hr) {
  endUnstartedThread();
  releaseTransform(colorConverter_);
  stopAudio();
  {
    std::lock_guard<std::timed_mutex> hold(share_->lock);
    closeLocked(*share_);
  }
  if (encoder_ != nullptr && isAsync_) {
    IMFShutdown* shutdown = nullptr;
    if (SUCCEEDED(encoder_->QueryInterface(IID_PPV_ARGS(&shutdown)))) {
      // An asynchronous transform has to be shut down explicitly before its last reference goes.
      shutdown->Shutdown();
      shutdown->Release();
    }
  }
  frames_.reset();
  releaseAll();
  deleteOwnFile();
  isAsync_ = false;
  logError(QX_HERE, kCategory, "Start Failed : %x", static_cast<unsigned>(hr));
  return hr;
}

// Sets the output type before the input type, the order H.264 encoders expect. outputType_ is kept
// on success because StartHW describes the file's video stream with it.
HRESULT CScreenRecord::setEncoderTypes() {
  HRESULT hr = findAvailableType(encoder_, outputStreamId_, true, MFVideoFormat_H264, &outputType_);
  if (FAILED(hr)) return hr;
  setVideoAttributes(outputType_, static_cast<UINT32>(outWidth_), static_cast<UINT32>(outHeight_), bitRate_, true);
  outputType_->SetUINT32(kRateControlMode, 3);
  outputType_->SetUINT32(kCommonQuality, settings_.quality);
  hr = encoder_->SetOutputType(outputStreamId_, outputType_, 0);
  if (FAILED(hr)) {
    release(outputType_);
    return hr;
  }
  // In order of preference, the first offered wins. RGB32 leads because it needs no converter; an
  // encoder that offers only NV12 matches at the ninth try.
  static const GUID* const kInputs[] = {&MFVideoFormat_RGB32, &MFVideoFormat_YUY2, &MFVideoFormat_UYVY,
                                        &MFVideoFormat_YVYU,  &MFVideoFormat_AYUV, &MFVideoFormat_I420,
                                        &MFVideoFormat_IYUV,  &MFVideoFormat_NV11, &MFVideoFormat_NV12,
                                        &MFVideoFormat_YV12};
  IMFMediaType* input = nullptr;
  for (const GUID* subtype : kInputs) {
    hr = findAvailableType(encoder_, inputStreamId_, false, *subtype, &input);
    if (SUCCEEDED(hr)) break;
  }
  // No entry matched: hr still holds the last search's failure and input is null.
  if (FAILED(hr)) return hr;
  const UINT32 w = static_cast<UINT32>(outWidth_);
  const UINT32 h = static_cast<UINT32>(outHeight_);
  setVideoAttributes(input, w, h, w * h * 4, true);
  hr = encoder_->SetInputType(inputStreamId_, input, 0);
  input->Release();
  return hr;
}

HRESULT CScreenRecord::createColorConverter(int w, int h, TransformHolder& holder, REFGUID inputSubtype,
                                            REFGUID outputSubtype) {
  IUnknown* unknown = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_CColorConvertDMO, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&unknown));
  if (SUCCEEDED(hr)) hr = unknown->QueryInterface(IID_PPV_ARGS(&holder.transform));
  release(unknown);
  holder.inputStreamId = holder.outputStreamId = static_cast<DWORD>(-1);
  if (SUCCEEDED(hr)) {
    const HRESULT ids = holder.transform->GetStreamIDs(1, &holder.inputStreamId, 1, &holder.outputStreamId);
    // E_NOTIMPL is how a transform says that its stream ids are simply numbered from 0.
    if (ids == E_NOTIMPL) holder.inputStreamId = holder.outputStreamId = 0;
  }
  IWMColorConvProps* props = nullptr;
  if (SUCCEEDED(hr)) hr = holder.transform->QueryInterface(IID_PPV_ARGS(&props));
  if (SUCCEEDED(hr)) {
    // Both origins are 0 and the size is the whole frame, so nothing is cropped.
    props->SetFullCroppingParam(0, 0, 0, 0, w, h);
    props->SetMode(0);
    props->Release();
  }
  // The first pass sets the input type, the second the output type, both at w x h: only the pixel
  // format changes.
  for (int pass = 0; pass < 2 && SUCCEEDED(hr); ++pass) {
    IMFMediaType* type = nullptr;
    hr = MFCreateMediaType(&type);
    if (FAILED(hr)) break;
    type->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video);
    type->SetGUID(MF_MT_SUBTYPE, pass == 0 ? inputSubtype : outputSubtype);
    type->SetUINT32(MF_MT_INTERLACE_MODE, MFVideoInterlace_Progressive);
    MFSetAttributeSize(type, MF_MT_FRAME_SIZE, static_cast<UINT32>(w), static_cast<UINT32>(h));
    hr = pass == 0 ? holder.transform->SetInputType(holder.inputStreamId, type, 0)
                   : holder.transform->SetOutputType(holder.outputStreamId, type, 0);
    type->Release();
  }
  if (SUCCEEDED(hr)) {
    hr = holder.transform->GetStreamIDs(1, &holder.inputStreamId, 1, &holder.outputStreamId);
    // Not an error here; left in hr, it would make the set-up fail and release a working
    // converter.
    if (hr == E_NOTIMPL) {
      holder.inputStreamId = holder.outputStreamId = 0;
      hr = S_OK;
    }
  }
  if (SUCCEEDED(hr)) hr = holder.transform->ProcessMessage(MFT_MESSAGE_NOTIFY_BEGIN_STREAMING, 0);
  if (FAILED(hr)) releaseTransform(holder);
  return hr;
}

// On success *sample is replaced by the converted one and the old reference is released. On
// failure *sample is untouched and still the caller's.
HRESULT CScreenRecord::convertSample(TransformHolder& holder, IMFSample** sample) {
  HRESULT hr = holder.transform->ProcessInput(holder.inputStreamId, *sample, 0);
  if (FAILED(hr) && hr != MF_E_NOTACCEPTING) return hr;
  MFT_OUTPUT_STREAM_INFO info = {};
  hr = holder.transform->GetOutputStreamInfo(0, &info);
  if (FAILED(hr)) return hr;
  IMFSample* output = nullptr;
  // A transform that can provide its own samples is given none and returns one in data.pSample;
  // otherwise a buffer of the size it asks for is made here.
  if ((info.dwFlags & (MFT_OUTPUT_STREAM_PROVIDES_SAMPLES | MFT_OUTPUT_STREAM_CAN_PROVIDE_SAMPLES)) == 0) {
    IMFMediaBuffer* buffer = nullptr;
    hr = parts_.createBuffer(info.cbSize, &buffer);
    if (SUCCEEDED(hr)) hr = buffer->SetCurrentLength(info.cbSize);
    if (SUCCEEDED(hr)) hr = MFCreateSample(&output);
    if (SUCCEEDED(hr)) hr = output->AddBuffer(buffer);
    // The sample holds its own reference to the buffer by now, so this one is dropped whether or
    // not the steps above succeeded.
    release(buffer);
    if (FAILED(hr)) {
      release(output);
      return hr;
    }
  }
  MFT_OUTPUT_DATA_BUFFER data = {holder.outputStreamId, output, 0, nullptr};
  DWORD status = 0;
  hr = holder.transform->ProcessOutput(0, 1, &data, &status);
  // Events returned by ProcessOutput belong to the caller, even when the call fails.
  if (data.pEvents) data.pEvents->Release();
  if (SUCCEEDED(hr) && data.pSample != nullptr) {
    (*sample)->Release();
    *sample = data.pSample;
  } else if (data.pSample != nullptr) {
    // ProcessOutput failed, so the output sample made above has no other owner.
    data.pSample->Release();
  }
  return hr;
}

// Works on a holder that never got a transform, which failHardwareStart relies on when no
// converter was needed.
void CScreenRecord::releaseTransform(TransformHolder& holder) {
  release(holder.transform);
  holder.inputStreamId = holder.outputStreamId = 0;
}

}  // namespace quillora::record
