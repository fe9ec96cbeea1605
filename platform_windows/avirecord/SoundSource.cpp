/*
 * Delivers the sound of a SoundCapture as a live PCM stream, with two threads at work. The capture
 * thread moves packets from the device into buffer_; the streaming thread takes them out in
 * FillBuffer and stamps them through timeline_. captureLock_ covers starting and stopping,
 * sampleLock_ the timeline and bufferLock_ the buffer; where the last two are held together,
 * sampleLock_ is taken first. stopRequested_ ends the loops of both threads and has to be set
 * before the capture thread is waited for.
 */
#include "platform_windows/avirecord/SoundSource.h"

#include <audioclient.h>
#include <uuids.h>
#include <vfwmsgs.h>

#include "platform_windows/directshow/MediaFormats.h"

namespace quillora::record {
namespace {

// {6F66E11A-78BE-4809-951A-F4DE250AAB1F}
const CLSID kSoundSourceClsid = {0x6f66e11a, 0x78be, 0x4809, {0x95, 0x1a, 0xf4, 0xde, 0x25, 0x0a, 0xab, 0x1f}};
// A sample has room for the buffer's whole capacity, so one take can empty it.
constexpr long kBufferBytes = static_cast<long>(avi::SoundBuffer::kCapacity);

// The multimedia class scheduler's task for capture threads, loaded where it exists.
HANDLE joinCaptureTask() {
  HMODULE avrt = LoadLibraryW(L"avrt.dll");
  if (avrt == nullptr) return nullptr;
  using Join = HANDLE(WINAPI*)(LPCWSTR, LPDWORD);
  auto join = reinterpret_cast<Join>(reinterpret_cast<void*>(GetProcAddress(avrt, "AvSetMmThreadCharacteristicsW")));
  DWORD index = 0;
  return join == nullptr ? nullptr : join(L"Capture", &index);
}

void leaveCaptureTask(HANDLE task) {
  if (task == nullptr) return;
  // joinCaptureTask leaves the library loaded, so looking up its handle is enough and adds no
  // reference.
  HMODULE avrt = GetModuleHandleW(L"avrt.dll");
  if (avrt == nullptr) return;
  using Leave = BOOL(WINAPI*)(HANDLE);
  auto leave = reinterpret_cast<Leave>(reinterpret_cast<void*>(GetProcAddress(avrt, "AvRevertMmThreadCharacteristics")));
  if (leave != nullptr) leave(task);
}

}  // namespace

CDSSoundSourcePin::CDSSoundSourcePin(CDSSoundSource* filter, bool microphone, std::unique_ptr<SoundCapture> capture)
    : CLiveSourceStream(L"Qm8SoundSourcePin", filter),
      filter_(filter),
      microphone_(microphone),
      capture_(std::move(capture)) {
  // Without an endpoint the type is a usual one; the capture's start fails then anyway.
  if (capture_ == nullptr || FAILED(capture_->streamFormat(microphone_, &format_))) {
    // The fields agree with each other: 2 channels of 16 bits make a block of 4 bytes, and 48000
    // blocks a second make 192000 bytes.
    format_ = WAVEFORMATEX{WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16, 0};
  }
  buffer_.setBlockAlign(format_.nBlockAlign);
}

// The streaming thread is ended first because it uses the capture and the buffer. If stopCapture
// has already run, captureStarted_ turns this second call into a no-op.
CDSSoundSourcePin::~CDSSoundSourcePin() {
  EndThread();
  stopCapture();
}

HRESULT CDSSoundSourcePin::GetMediaType(int position, directshow::CMediaType* type) {
  if (type == nullptr) return E_POINTER;
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  type->Clear();
  return directshow::CreateAudioMediaType(&format_, type, TRUE);
}

// Only the one offered type is taken, compared whole. It is built from format_, which startCapture
// replaces with what the device really delivers.
HRESULT CDSSoundSourcePin::CheckMediaType(const directshow::CMediaType* type) {
  if (type == nullptr) return E_POINTER;
  directshow::CMediaType offered;
  if (GetMediaType(0, &offered) != S_OK) return E_INVALIDARG;
  return offered == *type ? S_OK : E_INVALIDARG;
}

HRESULT CDSSoundSourcePin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  if (allocator == nullptr || request == nullptr) return E_POINTER;
  ALLOCATOR_PROPERTIES wanted = *request;
  wanted.cBuffers = 1;
  wanted.cbBuffer = kBufferBytes;
  // The stock allocator refuses an alignment of 0, which is what a zeroed request holds.
  if (wanted.cbAlign < 1) wanted.cbAlign = 1;
  return SetAllocatorProperties(allocator, wanted);
}

HRESULT CDSSoundSourcePin::OnThreadCreate() {
  directshow::CAutoLock lock(&captureLock_);
  // Set before the outcome is known: a stopCapture after a failed start finds no thread, and the
  // capture's stop is allowed when nothing was started.
  captureStarted_ = true;
  return startCapture();
}

HRESULT CDSSoundSourcePin::OnThreadDestroy() {
  stopCapture();
  return S_OK;
}

// Called with captureLock_ held. The flag is cleared before the thread exists, as captureThread
// would otherwise leave its loop at once.
HRESULT CDSSoundSourcePin::startCapture() {
  if (capture_ == nullptr) return E_UNEXPECTED;
  stopRequested_ = false;
  WAVEFORMATEX format = {};
  HRESULT hr = capture_->start(microphone_, &format);
  if (SUCCEEDED(hr)) {
    format_ = format;
    {
      directshow::CAutoLock buffer(&bufferLock_);
      buffer_.setBlockAlign(format.nBlockAlign);
      buffer_.clear();
    }
    mmcssTask_ = joinCaptureTask();
    if (mmcssTask_ == nullptr) hr = HRESULT_FROM_WIN32(GetLastError());
  }
  if (SUCCEEDED(hr)) {
    {
      directshow::CAutoLock sample(&sampleLock_);
      // Marked before the capture thread runs, so the restart is already pending when the first
      // new packet arrives.
      timeline_.markDiscontinuity();
      timeline_.markRestart();
    }
    thread_ = CreateThread(nullptr, 0, &CDSSoundSourcePin::captureThread, this, 0, nullptr);
    if (thread_ == nullptr) hr = HRESULT_FROM_WIN32(GetLastError());
  }
  // One way out for a failure at any step: joining without a thread, stopping an unstarted capture
  // and leaving a null task all do nothing.
  if (FAILED(hr)) {
    stopRequested_ = true;
    joinCaptureThread();
    capture_->stop();
    leaveCaptureTask(mmcssTask_);
    mmcssTask_ = nullptr;
  }
  return hr;
}

// Reached from Stop, from OnThreadDestroy and from the destructor; only the first call after a
// start does the work. The capture thread never takes captureLock_, so it can be waited for while
// the lock is held.
void CDSSoundSourcePin::stopCapture() {
  directshow::CAutoLock lock(&captureLock_);
  if (!captureStarted_) return;
  captureStarted_ = false;
  stopRequested_ = true;
  joinCaptureThread();
  // Only after the thread has ended, so no packet call can meet a stopped stream.
  if (capture_ != nullptr) capture_->stop();
  leaveCaptureTask(mmcssTask_);
  mmcssTask_ = nullptr;
  directshow::CAutoLock buffer(&bufferLock_);
  buffer_.clear();
}

DWORD WINAPI CDSSoundSourcePin::captureThread(void* self) {
  auto* pin = static_cast<CDSSoundSourcePin*>(self);
  while (!pin->stopRequested_) pin->captureStep();
  return 0;
}

void CDSSoundSourcePin::joinCaptureThread() {
  if (thread_ == nullptr) return;
  WaitForSingleObject(thread_, INFINITE);
  CloseHandle(thread_);
  thread_ = nullptr;
}

// Read without the filter lock: a stop holds it while it waits for this thread.
bool CDSSoundSourcePin::filterPaused() const { return filter_->IsActive() && !filter_->IsRunning(); }

// Moves at most one packet. A failed device call just returns, and captureThread calls again until
// a stop is requested. While the filter is paused, no packets are fetched.
void CDSSoundSourcePin::captureStep() {
  UINT32 packet = 0;
  while (!stopRequested_) {
    if (!filterPaused()) {
      if (FAILED(capture_->nextPacketSize(&packet))) return;
      if (packet != 0) break;
    }
    Sleep(1);
  }
  if (stopRequested_) return;
  BYTE* data = nullptr;
  UINT32 frames = 0;
  DWORD flags = 0;
  if (FAILED(capture_->getBuffer(&data, &frames, &flags))) return;
  {
    directshow::CAutoLock sample(&sampleLock_);
    // Silence alone is no gap. Flags of 3 (a discontinuity that is also silent) leave 1 after the
    // mask and mark one; flags of 2 leave 0.
    if ((flags & ~static_cast<DWORD>(AUDCLNT_BUFFERFLAGS_SILENT)) != 0) timeline_.markDiscontinuity();
    directshow::CAutoLock buffer(&bufferLock_);
    // A silent packet's bytes need not be silence: zeros go in for it.
    buffer_.append((flags & AUDCLNT_BUFFERFLAGS_SILENT) != 0 ? nullptr : data, frames);
  }
  // The packet's bytes belong to the device again after this call, so they are copied into the
  // buffer first.
  capture_->releaseBuffer(frames);
}

// Waits for sound and gives S_OK with the bytes taken, kRequestPending when the streaming thread
// has a command waiting, or E_FAIL once a stop is requested.
HRESULT CDSSoundSourcePin::takeBuffer(BYTE* data, size_t room, size_t* size) {
  DWORD request;
  while (!stopRequested_) {
    {
      directshow::CAutoLock buffer(&bufferLock_);
      if (buffer_.size() != 0) {
        *size = buffer_.take(data, room);
        return S_OK;
      }
    }
    // A stop or pause waits for this thread: it must not wait for sound.
    if (ThreadExists() && CheckRequest(&request)) return kRequestPending;
    Sleep(1);
  }
  return E_FAIL;
}

// Drops what is waiting and marks the gap under both locks, so captureStep cannot append between
// the two.
void CDSSoundSourcePin::resetBuffer() {
  directshow::CAutoLock sample(&sampleLock_);
  directshow::CAutoLock buffer(&bufferLock_);
  buffer_.clear();
  timeline_.markDiscontinuity();
}

void CDSSoundSourcePin::WhilePaused() { resetBuffer(); }

HRESULT CDSSoundSourcePin::FillBuffer(IMediaSample* sample) {
  if (sample == nullptr) return E_POINTER;
  BYTE* data = nullptr;
  HRESULT hr = sample->GetPointer(&data);
  if (FAILED(hr)) return hr;
  DWORD request;
  // Sound that gathers before the filter runs is thrown away every millisecond, so the stream
  // begins with fresh sound.
  while (!filter_->IsRunning()) {
    resetBuffer();
    Sleep(1);
    if (ThreadExists() && CheckRequest(&request)) return request == CMD_STOP ? S_FALSE : kRequestPending;
  }
  bool restart;
  {
    directshow::CAutoLock lock(&sampleLock_);
    restart = timeline_.restartPending();
  }
  if (restart) resetBuffer();
  size_t size = 0;
  // sampleLock_ must not be held here: captureStep needs it to append, and the wait would never
  // see any sound.
  hr = takeBuffer(data, static_cast<size_t>(sample->GetSize()), &size);
  if (hr == kRequestPending) return hr;
  if (FAILED(hr)) {
    // A stop during the wait sends out an empty sample instead of an error.
    sample->SetActualDataLength(0);
    return S_OK;
  }
  directshow::CAutoLock lock(&sampleLock_);
  hr = sample->SetActualDataLength(static_cast<long>(size));
  if (FAILED(hr)) return hr;
  const WAVEFORMATEX* connected = reinterpret_cast<const WAVEFORMATEX*>(CurrentMediaType().pbFormat);
  // The connected type's byte rate turns sizes into durations: at 192000 bytes a second, 19200
  // bytes last 100 ms.
  const uint32_t bytesPerSecond = connected != nullptr ? connected->nAvgBytesPerSec : format_.nAvgBytesPerSec;
  const avi::SoundTimes times = timeline_.stamp(static_cast<uint32_t>(size), bytesPerSecond, StreamTime());
  REFERENCE_TIME start = times.start;
  REFERENCE_TIME end = times.end;
  if (FAILED(hr = sample->SetTime(&start, &end))) return hr;
  if (FAILED(hr = sample->SetPreroll(FALSE))) return hr;
  // Null says that the format does not change with this sample.
  if (FAILED(hr = sample->SetMediaType(nullptr))) return hr;
  if (FAILED(hr = sample->SetDiscontinuity(times.discontinuity))) return hr;
  return sample->SetSyncPoint(TRUE);
}

CDSSoundSource::CDSSoundSource() : CLiveSource(L"", kSoundSourceClsid) {}

CDSSoundSource* CDSSoundSource::create(HRESULT* result, bool microphone, std::unique_ptr<SoundCapture> capture) {
  auto* source = new CDSSoundSource();
  // This is the caller's reference. A missing endpoint is not reported here: the result is S_OK,
  // and the failure comes when the streaming thread starts the capture.
  source->AddRef();
  auto pin = std::make_unique<CDSSoundSourcePin>(source, microphone, std::move(capture));
  source->pin_ = pin.get();
  source->AddPin(std::move(pin));
  if (result != nullptr) *result = S_OK;
  return source;
}

STDMETHODIMP CDSSoundSource::Stop() {
  // Capture stops first: its stop flag releases a FillBuffer that is still waiting for sound
  // before the base class stops the filter.
  pin_->stopCapture();
  return CLiveSource::Stop();
}

STDMETHODIMP CDSSoundSource::GetState(DWORD timeoutMs, FILTER_STATE* state) {
  const HRESULT hr = CLiveSource::GetState(timeoutMs, state);
  if (FAILED(hr)) return hr;
  // A live source has no sound to deliver while paused, and this code tells the graph not to wait
  // for any.
  return *state == State_Paused ? VFW_S_CANT_CUE : S_OK;
}

}  // namespace quillora::record
