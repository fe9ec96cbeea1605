#include "record/screen/CScreenRecord.h"

#include <dwmapi.h>
#include <mferror.h>

#include <algorithm>

#include "platform/Log.h"
#include "platform/record/media/RecordStateWord.h"
#include "platform_windows/mp4record/LocalEncoderRegistration.h"
#include "record/audio/AudioInputType.h"
#include "record/screen/GdiFrameSource.h"
#include "record/screen/VideoTypeAttributes.h"

namespace quillora::record {

namespace {

constexpr const char* kCategory = "Record";
constexpr ULONG kMfVersion = 0x00020070;

template <class T>
void release(T*& object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}

}  // namespace

ScreenRecordParts ScreenRecordParts::product() {
  ScreenRecordParts parts;
  parts.frames = [](DWORD rop) { return std::make_unique<GdiFrameSource>(rop); };
  parts.clock = performanceCounterClock();
  parts.writers = mp4SinkWriterFactory();
  parts.audio = [] { return wasapiScreenAudio(); };
  parts.findEncoderTransform = findHardwareEncoder;
  parts.catalog = ownEncoderCatalog();
  parts.createBuffer = [](DWORD size, IMFMediaBuffer** buffer) { return MFCreateMemoryBuffer(size, buffer); };
  return parts;
}

CScreenRecord::CScreenRecord(HWND owner, ScreenRecordSettings settings, ScreenRecordParts parts)
    : owner_(owner), settings_(settings), parts_(std::move(parts)) {
  const ScreenRecordParts product = ScreenRecordParts::product();
  if (!parts_.frames) parts_.frames = product.frames;
  if (!parts_.clock) parts_.clock = product.clock;
  if (!parts_.writers) parts_.writers = product.writers;
  if (!parts_.audio) parts_.audio = product.audio;
  if (!parts_.findEncoderTransform) parts_.findEncoderTransform = product.findEncoderTransform;
  if (!parts_.catalog) parts_.catalog = product.catalog;
  if (!parts_.createBuffer) parts_.createBuffer = product.createBuffer;
  audioQueue_->close();  // until a start gives it a writer
  BOOL composition = FALSE;
  if (SUCCEEDED(DwmIsCompositionEnabled(&composition)) && !composition) rop_ = SRCCOPY | CAPTUREBLT;
}

CScreenRecord::~CScreenRecord() { Stop(); }

STDMETHODIMP CScreenRecord::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IMFSinkWriterCallback) {
    *object = static_cast<IMFSinkWriterCallback*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP CScreenRecord::OnFinalize(HRESULT) {
  OutputDebugStringA("MyMFSinkWriterCallback::OnFinalize\n");
  if (share_) {
    std::lock_guard<std::timed_mutex> hold(share_->lock);
    release(share_->writer);
  }
  return S_OK;
}

DWORD CScreenRecord::stateWord() const {
  return media::recordStateWord(state_.load(), elapsed_.load(), qpcFrequency_);
}

HRESULT CScreenRecord::beginCommon() {
  share_ = std::make_shared<WriterShare>();
  share_->owner = owner_;
  share_->writers = parts_.writers;
  comInitialized_ = false;
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  if (SUCCEEDED(com)) {
    comInitialized_ = true;
  } else if (com != RPC_E_CHANGED_MODE) {
    return com;
  }
  const HRESULT hr = MFStartup(kMfVersion, MFSTARTUP_FULL);
  mfStarted_ = SUCCEEDED(hr);
  isAsync_ = false;
  fileCreated_ = false;
  firstSample_ = true;
  progress_ = std::make_shared<VideoProgress>();
  videoQueue_.reset();
  return hr;
}

HRESULT CScreenRecord::createAttributes(IMFAttributes** attributes) {
  HRESULT hr = MFCreateAttributes(attributes, 4);
  if (FAILED(hr)) return hr;
  (*attributes)->SetGUID(MF_TRANSCODE_CONTAINERTYPE, MFTranscodeContainerType_MPEG4);
  (*attributes)->SetUINT32(MF_SINK_WRITER_DISABLE_THROTTLING, 1);
  (*attributes)->SetUINT32(MF_READWRITE_ENABLE_HARDWARE_TRANSFORMS, 1);
  return S_OK;
}

HRESULT CScreenRecord::StartSW(int w, int h, const wchar_t* path, RECT rect) {
  logInfo(QX_HERE, kCategory, "StartSW");
  if (state_.load() != 0) return MF_E_INVALIDREQUEST;  // one recording an object
  if (path == nullptr || *path == 0) return E_INVALIDARG;
  path_ = path;
  HRESULT hr = beginCommon();
  if (FAILED(hr)) return failSoftwareStart(hr);

  IMFAttributes* attributes = nullptr;
  IMFMediaType* type = nullptr;
  hr = createAttributes(&attributes);
  if (SUCCEEDED(hr)) hr = registerVideoFactory(parts_.catalog, settings_.quality, &videoFactory_);
  // Where the copies come from, before anything is made: a rectangle no screen holds
  // fails here and leaves no file.
  if (SUCCEEDED(hr)) {
    frames_ = parts_.frames(rop_);
    if (!frames_ || !frames_->locate(rect)) hr = E_INVALIDARG;
  }
  if (SUCCEEDED(hr)) hr = parts_.writers->create(path_, &share_->writer);
  rect_ = rect;
  outWidth_ = w;
  outHeight_ = h;
  const UINT32 srcW = static_cast<UINT32>(rect.right - rect.left);
  const UINT32 srcH = static_cast<UINT32>(rect.bottom - rect.top);
  if (SUCCEEDED(hr) && (w <= 0 || h <= 0)) hr = E_INVALIDARG;
  if (SUCCEEDED(hr)) hr = MFCreateMediaType(&type);
  if (SUCCEEDED(hr)) {
    type->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video);
    type->SetGUID(MF_MT_SUBTYPE, MFVideoFormat_H264);
    setVideoAttributes(type, static_cast<UINT32>(w), static_cast<UINT32>(h), bitRate_, true);
    type->SetUINT32(MF_MT_MAX_KEYFRAME_SPACING, keyFrameSpacing_);
    // The table's sample size is the output's; the bit rate is the writer's.
    hr = share_->writer->AddStream(type, &videoStream_);
    release(type);
  }
  if (SUCCEEDED(hr)) hr = MFCreateMediaType(&type);
  if (SUCCEEDED(hr)) {
    type->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video);
    type->SetGUID(MF_MT_SUBTYPE, MFVideoFormat_RGB32);
    setVideoAttributes(type, srcW, srcH, srcW * srcH * 4, false);
    hr = share_->writer->SetInputMediaType(videoStream_, type, attributes);
    release(type);
  }
  if (SUCCEEDED(hr)) hr = addSoftwareAudio(attributes);
  release(attributes);
  if (SUCCEEDED(hr)) {
    hr = share_->writer->BeginWriting();
    fileCreated_ = SUCCEEDED(hr);
  }
  if (SUCCEEDED(hr)) hr = startVideoWriter();
  if (SUCCEEDED(hr) && audio_) hr = startAudioWriter();
  if (FAILED(hr)) return failSoftwareStart(hr);

  videoStream_ = 0;
  audioStream_ = 1;
  logInfo(QX_HERE, kCategory, "nFrameRate:%d", static_cast<int>(frameRate_));
  runEvent_ = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  stopFlag_ = false;
  qpcFrequency_ = parts_.clock->frequency();
  // The capture thread is ready before time 0 and the sound start: its first copy costs
  // what the others do, and no sound comes before the picture's time line begins.
  hr = runEvent_ ? startThread() : HRESULT_FROM_WIN32(GetLastError());
  if (SUCCEEDED(hr) && audio_ && FAILED(audio_->start())) hr = RECORD_E_AUDIO_START;
  if (FAILED(hr)) return failSoftwareStart(hr);
  qpcStart_ = parts_.clock->now();
  elapsed_ = 0;
  state_ = kRecording;
  SetEvent(go_);
  logInfo(QX_HERE, kCategory, "*** Start Record");
  return S_OK;
}

HRESULT CScreenRecord::addSoftwareAudio(IMFAttributes*) {
  if (settings_.selectedAudio != ScreenAudio::kSystemSound && settings_.selectedAudio != ScreenAudio::kMicrophone) {
    return S_OK;
  }
  audio_ = parts_.audio();
  // The input type follows the capture format: a 16-bit PCM device declared as float
  // would be noise.
  IMFMediaType* inputType = nullptr;
  if (!audio_ || FAILED(audio_->init(settings_.selectedAudio, this)) ||
      FAILED(captureInputType(audio_->captureFormat(), &inputType))) {
    return RECORD_E_AUDIO_NOT_FOUND;
  }
  channels_ = 2;
  HRESULT hr = registerAudioFactory(parts_.catalog, &audioFactory_);
  IMFMediaType* type = nullptr;
  if (SUCCEEDED(hr)) hr = MFCreateMediaType(&type);
  if (SUCCEEDED(hr)) {
    type->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio);
    type->SetGUID(MF_MT_SUBTYPE, MFAudioFormat_AAC);
    type->SetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, bitsPerSample_);
    type->SetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, sampleRate_);
    type->SetUINT32(MF_MT_AUDIO_NUM_CHANNELS, channels_);
    type->SetUINT32(MF_MT_AUDIO_AVG_BYTES_PER_SECOND, avgBytesPerSecond_);
    hr = share_->writer->AddStream(type, &audioStream_);
    release(type);
  }
  if (SUCCEEDED(hr)) hr = share_->writer->SetInputMediaType(audioStream_, inputType, nullptr);
  release(inputType);
  if (FAILED(hr)) return hr;
  audioStream_ = 1;
  audio_->setStreamIndex(1);
  return S_OK;
}

HRESULT CScreenRecord::failSoftwareStart(HRESULT hr) {
  logInfo(QX_HERE, kCategory, "start failed %d\r\n", static_cast<int>(hr));
  endUnstartedThread();
  stopAudio();
  finishVideoWriter(kStopWaitMs);
  {
    // Released whatever Finalize said: the writer must not outlive a failed start.
    std::lock_guard<std::timed_mutex> hold(share_->lock);
    closeLocked(*share_);
  }
  // After the writer whose encoders came from them, and in the order they were
  // registered: Wine's MFTUnregisterLocal reads a null class id when an entry before the
  // factory's own in its list does not match.
  unregisterFactory(videoFactory_);
  unregisterFactory(audioFactory_);
  frames_.reset();
  releaseAll();
  deleteOwnFile();
  return hr;
}

void CScreenRecord::deleteOwnFile() {
  // Only a file this start made: a start that failed before it must not delete a file
  // that was there.
  if (fileCreated_) parts_.writers->remove(path_);
  fileCreated_ = false;
}

void CScreenRecord::releaseAll() {
  releaseTransform(colorConverter_);
  release(outputType_);
  release(audioOutputType_);
  if (asyncCallback_ != nullptr) asyncCallback_->Release();
  asyncCallback_ = nullptr;
  release(encoder_);
  if (runEvent_ != nullptr) CloseHandle(runEvent_);
  runEvent_ = nullptr;
  if (ready_ != nullptr) CloseHandle(ready_);
  ready_ = nullptr;
  if (go_ != nullptr) CloseHandle(go_);
  go_ = nullptr;
  if (mfStarted_) MFShutdown();
  mfStarted_ = false;
  if (comInitialized_) CoUninitialize();
  comInitialized_ = false;
  videoStream_ = audioStream_ = static_cast<DWORD>(-1);
}

HRESULT CScreenRecord::startThread() {
  life_ = std::make_shared<CaptureLife>();
  abandoned_ = false;
  work_ = CaptureWork();
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  work_.frequency = frequency.QuadPart;
  ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  go_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (ready_ == nullptr || go_ == nullptr) return HRESULT_FROM_WIN32(GetLastError());
  thread_ = CreateThread(nullptr, 0, &CScreenRecord::threadProc, this, 0, &threadId_);
  if (thread_ == nullptr) return HRESULT_FROM_WIN32(GetLastError());
  // Bounded: a screen that does not answer must not hold the start; the thread's first
  // copy then simply comes late, and Stop gives it up as any hung copy.
  const HANDLE either[2] = {ready_, thread_};
  if (WaitForMultipleObjects(2, either, FALSE, kStopWaitMs) == WAIT_TIMEOUT) {
    logError(QX_HERE, kCategory, "the capture was not ready within %u ms", static_cast<unsigned>(kStopWaitMs));
  }
  return S_OK;
}

void CScreenRecord::endUnstartedThread() {
  if (thread_ == nullptr) return;
  stopFlag_ = true;
  if (runEvent_ != nullptr) SetEvent(runEvent_);
  SetEvent(go_);
  finishThread();
}

void CScreenRecord::pause() {
  DWORD expected = kRecording;
  if (!state_.compare_exchange_strong(expected, kRecording | kPaused)) return;
  if (audio_) audio_->pause();
  if (isAsync_) {
    if (encoder_ != nullptr) encoder_->ProcessMessage(MFT_MESSAGE_COMMAND_FLUSH, 0);
  } else {
    ResetEvent(runEvent_);
  }
}

void CScreenRecord::resume() {
  if ((state_.load() & kPaused) == 0) return;
  state_ = kRecording;
  const int64_t slot = (qpcFrequency_ + frameRate_ - 1) / frameRate_;
  qpcStart_ = media::resumedStart(parts_.clock->now(), elapsed_.load(), slot);
  if (audio_) audio_->resume();
  if (isAsync_) {
    if (encoder_ != nullptr) encoder_->ProcessMessage(MFT_MESSAGE_NOTIFY_START_OF_STREAM, 0);
  } else {
    SetEvent(runEvent_);
  }
}

void CScreenRecord::Stop() {
  if ((state_.load() & (kRecording | kPaused)) == 0) return;
  state_ = 0;
  if (isAsync_) {
    drainDeadline_ = static_cast<int64_t>(GetTickCount64() + kStopWaitMs);
    if (encoder_ != nullptr) encoder_->ProcessMessage(MFT_MESSAGE_COMMAND_DRAIN, 0);
  } else {
    // The flag before the event: a paused loop that wakes must already see it.
    stopFlag_ = true;
    SetEvent(runEvent_);
  }
  stopAudioCapture();
  finishThread();
  // The frames and the sound queued before the stop still go into the file, unless a
  // video write that does not return holds the writer.
  finishVideoWriter(abandoned_ ? kAbandonWaitMs : kStopWaitMs);
  finishAudioWriter(abandoned_ ? kAbandonWaitMs : kStopWaitMs);
  finalizeWriter();
  unregisterFactory(videoFactory_);
  unregisterFactory(audioFactory_);
  releaseAll();
  fileCreated_ = false;
  logDebug(QX_HERE, kCategory, "dbg - Finish Stop");
}

void CScreenRecord::finishThread() {
  if (thread_ == nullptr) return;
  if (WaitForSingleObject(thread_, kStopWaitMs) == WAIT_TIMEOUT) {
    logError(QX_HERE, kCategory, "capture thread did not end within %u ms", static_cast<unsigned>(kStopWaitMs));
    if (!abandonThread()) {
      // It hangs outside a copy and a write (in the hardware encoder): the file is
      // finalised now, and the thread may write nothing more into it once it comes back.
      finalizeWriter();
      WaitForSingleObject(thread_, INFINITE);
    }
  }
  CloseHandle(thread_);
  thread_ = nullptr;
  frames_.reset();
}

bool CScreenRecord::abandonThread() {
  // The thread leaves the lock only while it copies or writes; a second's grace covers a
  // thread between two of them.
  std::unique_lock<std::timed_mutex> live(life_->lock, std::defer_lock);
  if (!live.try_lock_for(std::chrono::milliseconds(kAbandonWaitMs))) return false;
  life_->abandoned = true;
  abandoned_ = true;
  logError(QX_HERE, kCategory, "a copy or a write does not return: the capture thread is left to end by itself");
  // What the thread would have done on its way out: the encoder's queue is shut down.
  // Its callback is left alive on purpose: the thread may still read its counts once its
  // copy returns.
  if (isAsync_ && encoder_ != nullptr) {
    IMFShutdown* shutdown = nullptr;
    if (SUCCEEDED(encoder_->QueryInterface(IID_PPV_ARGS(&shutdown)))) {
      shutdown->Shutdown();
      shutdown->Release();
    }
    asyncCallback_ = nullptr;
  }
  return true;
}

void CScreenRecord::finalizeWriter() {
  if (!share_) return;
  std::unique_lock<std::timed_mutex> hold(share_->lock, std::defer_lock);
  if (hold.try_lock_for(std::chrono::milliseconds(kAbandonWaitMs))) {
    closeLocked(*share_);
    return;
  }
  // A write holds the writer and does not return: the file stays as its whole fragments
  // left it, and that write finalises it when it comes back.
  logError(QX_HERE, kCategory, "a write into the file does not return: the file is left to it");
  share_->leftOpen = true;
  if (hold.try_lock()) closeLocked(*share_);  // it came back meanwhile, before it saw leftOpen
}

void CScreenRecord::closeLocked(WriterShare& share) {
  if (!share.closed && share.writer != nullptr) share.writer->Finalize();
  share.closed = true;
  release(share.writer);
}

HRESULT CScreenRecord::writeShared(WriterShare& share, DWORD stream, IMFSample* sample) {
  HRESULT hr = MF_E_INVALIDREQUEST;
  {
    std::lock_guard<std::timed_mutex> hold(share.lock);
    if (!share.closed && share.writer != nullptr) hr = share.writer->WriteSample(stream, sample);
  }
  // Stop gave up on this write (or another that held the writer) and left the file to it.
  if (share.leftOpen.load()) {
    std::lock_guard<std::timed_mutex> hold(share.lock);
    closeLocked(share);
  }
  if (FAILED(hr) && share.writers->isFileFailure(hr)) reportFailure(share);
  return hr;
}

void CScreenRecord::reportFailure(WriterShare& share) {
  if (share.failed.exchange(true)) return;
  logError(QX_HERE, kCategory, "the recording's file takes no more");
  PostMessageW(share.owner, kWriterFailedMessage, kWriterFailed, 0);
}

void CScreenRecord::reportWriterFailure() {
  stopFlag_ = true;
  reportFailure(*share_);
}

void CScreenRecord::onAudioSample(IMFSample* sample, int stream) {
  if (sample == nullptr || stream < 0) return;
  LONGLONG duration = 0;
  if (FAILED(sample->GetSampleDuration(&duration))) duration = 0;
  sample->AddRef();
  // Never waits: a full queue (the file's writer is 2 s behind) drops the packet, and the
  // framer fills its gap with silence.
  if (!audioQueue_->push(sample, duration)) sample->Release();
}

void CScreenRecord::stopAudio() {
  stopAudioCapture();
  finishAudioWriter(kStopWaitMs);
}

void CScreenRecord::stopAudioCapture() {
  // No packet comes after the capture's stop; the encoder's stop hands on its last frames.
  if (audio_) audio_->stop();
  if (audioEncoder_) audioEncoder_->stop();
  encoderFeed_.encoder = nullptr;
  audio_.reset();
  audioEncoder_.reset();
}

HRESULT CScreenRecord::startAudioWriter() {
  audioQueue_->reopen();
  auto* context = new AudioWriter{audioQueue_, share_, audioStream_};
  audioWriter_ = CreateThread(nullptr, 0, &CScreenRecord::audioWriterProc, context, 0, nullptr);
  if (audioWriter_ == nullptr) {
    delete context;
    return HRESULT_FROM_WIN32(GetLastError());
  }
  return S_OK;
}

DWORD WINAPI CScreenRecord::audioWriterProc(void* context) {
  const std::unique_ptr<AudioWriter> own(static_cast<AudioWriter*>(context));
  while (auto sample = own->queue->pop()) {
    writeShared(*own->share, own->stream, *sample);
    (*sample)->Release();
  }
  return 0;
}

HRESULT CScreenRecord::startVideoWriter() {
  // A few frames: enough to ride out a key frame's longer encode, never much memory.
  const uint64_t frameBytes = static_cast<uint64_t>(rect_.right - rect_.left) * (rect_.bottom - rect_.top) * 4;
  const size_t frames = static_cast<size_t>((std::min)(kVideoQueueFrames, (std::max)(uint64_t{2}, kVideoQueueBytes / (frameBytes ? frameBytes : 1))));
  videoQueue_ = std::make_shared<VideoQueue>(frames);
  auto* context = new VideoWriter{videoQueue_, share_, progress_, videoStream_};
  videoWriter_ = CreateThread(nullptr, 0, &CScreenRecord::videoWriterProc, context, 0, nullptr);
  if (videoWriter_ == nullptr) {
    delete context;
    videoQueue_->close();
    return HRESULT_FROM_WIN32(GetLastError());
  }
  return S_OK;
}

DWORD WINAPI CScreenRecord::videoWriterProc(void* context) {
  const std::unique_ptr<VideoWriter> own(static_cast<VideoWriter*>(context));
  LARGE_INTEGER before, after;
  bool first = true;
  while (auto sample = own->queue->pop()) {
    IMFSample* frame = *sample;
    // The first frame the file takes is marked as the stream's start.
    if (first) frame->SetUINT32(MFSampleExtension_Discontinuity, 1);
    QueryPerformanceCounter(&before);
    const HRESULT hr = writeShared(*own->share, own->stream, frame);
    QueryPerformanceCounter(&after);
    const int64_t ticks = after.QuadPart - before.QuadPart;
    own->progress->writeTicks += ticks;
    if (ticks > own->progress->writeMaxTicks.load()) own->progress->writeMaxTicks = ticks;
    if (SUCCEEDED(hr)) {
      first = false;
      LONGLONG time = -1;
      frame->GetSampleTime(&time);
      own->progress->lastTime = time;
      ++own->progress->written;
    } else {
      // A file that takes no more was reported by the write; the capture sees it and ends.
      ++own->progress->refused;
    }
    frame->Release();
  }
  return 0;
}

void CScreenRecord::finishVideoWriter(DWORD waitMs) {
  if (videoQueue_) {
    videoQueue_->close();
    work_.queueFull = videoQueue_->dropped();
    work_.deepestQueue = videoQueue_->deepest();
  }
  if (videoWriter_ == nullptr) return;
  // It writes what is queued, then ends; a write after the writer closed fails at once.
  if (WaitForSingleObject(videoWriter_, waitMs) == WAIT_TIMEOUT) {
    // A write that does not return (an encode that hangs) holds it: it keeps what it
    // needs and ends by itself once the write comes back.
    logError(QX_HERE, kCategory, "the video's writer is left to end by itself");
    abandoned_ = true;
  }
  CloseHandle(videoWriter_);
  videoWriter_ = nullptr;
  work_.writes = progress_->written.load() + progress_->refused.load();
  work_.writeTicks = progress_->writeTicks.load();
  work_.writeMaxTicks = progress_->writeMaxTicks.load();
}

void CScreenRecord::finishAudioWriter(DWORD waitMs) {
  audioQueue_->close();
  if (audioWriter_ == nullptr) return;
  // It ends once the queue is empty; a write after the writer closed fails at once.
  if (WaitForSingleObject(audioWriter_, waitMs) == WAIT_TIMEOUT) {
    // It waits on a video write that does not return: it holds its queue and the writer
    // and ends by itself; a next start gets a queue of its own.
    logError(QX_HERE, kCategory, "the sound's writer is left to end by itself");
    audioQueue_ = std::make_shared<media::AudioQueue<IMFSample*>>();
    audioQueue_->close();
  }
  CloseHandle(audioWriter_);
  audioWriter_ = nullptr;
}

}  // namespace quillora::record
