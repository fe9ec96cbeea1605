/*
 * Pulls audio packets from one WASAPI endpoint and hands each to the receiver on a dedicated
 * thread. initialize() builds the events, the audio client and its capture client; start() then
 * launches the thread and the stream, which signals an event when packets wait. The thread empties
 * the stream on each such signal and ends on the shutdown event. stop() joins the thread but keeps
 * the client, so start() can follow; shutdown() releases everything, the endpoint included, after
 * which initialize() fails. The thread uses the client and the receiver without a lock, so both
 * teardown paths join it before they reset or release anything.
 */
#include "record/audio/WASAPICapture.h"

#include <avrt.h>

#include <cstdio>

namespace quillora::record {

namespace {

// Takes the pointer by reference so the member itself becomes null, which makes a second
// shutdown() harmless.
template <typename T>
void releaseAndClear(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

void closeAndClear(HANDLE& h) {
  if (h) CloseHandle(h);
  h = nullptr;
}

// A packet bigger than this is not handed on: no device gives one, and the receiver
// would copy it on the capture thread.
constexpr UINT64 kLargestPacketBytes = 64u << 20;

}  // namespace

// The receiver is kept as a plain pointer, so it must outlive the capture or at least its
// shutdown(). Without an endpoint provider the system one is used.
CWASAPICapture::CWASAPICapture(IMMDevice* endpoint, IWASAPINotify* receiver, bool loopback,
                               std::shared_ptr<AudioEndpoints> endpoints)
    : endpoint_(endpoint),
      receiver_(receiver),
      loopback_(loopback),
      endpoints_(endpoints ? std::move(endpoints) : systemAudioEndpoints()) {
  if (endpoint_) endpoint_->AddRef();
}

CWASAPICapture::~CWASAPICapture() { shutdown(); }

STDMETHODIMP CWASAPICapture::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  // Both base interfaces derive from IUnknown, so a choice is needed: IUnknown is answered through
  // IAudioSessionEvents each time, because COM compares objects by that pointer.
  if (riid == __uuidof(IUnknown) || riid == __uuidof(IAudioSessionEvents)) {
    *object = static_cast<IAudioSessionEvents*>(this);
  } else if (riid == __uuidof(IMMNotificationClient)) {
    *object = static_cast<IMMNotificationClient*>(this);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) CWASAPICapture::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

STDMETHODIMP_(ULONG) CWASAPICapture::Release() {
  // The count is kept in a local because the object may be gone by the return.
  const LONG left = InterlockedDecrement(&references_);
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

// Returns false at the first required step that fails and leaves what was already made in the
// members; shutdown(), which the destructor also calls, releases it.
bool CWASAPICapture::initialize() {
  if (!endpoint_) return false;
  // Flags of 0 make an auto-reset event that starts unsignalled, as for the two below: a wait that
  // returns for it also clears it.
  shutdownEvent_ = CreateEventExW(nullptr, nullptr, 0, SYNCHRONIZE | EVENT_MODIFY_STATE);
  if (!shutdownEvent_) {
    printf("Unable to create shutdown event: %d.\n", static_cast<int>(GetLastError()));
    return false;
  }
  samplesReadyEvent_ = CreateEventExW(nullptr, nullptr, 0, SYNCHRONIZE | EVENT_MODIFY_STATE);
  if (!samplesReadyEvent_) {
    printf("Unable to create samples ready event: %d.\n", static_cast<int>(GetLastError()));
    return false;
  }
  streamSwitchEvent_ = CreateEventExW(nullptr, nullptr, 0, SYNCHRONIZE | EVENT_MODIFY_STATE);
  if (!streamSwitchEvent_) {
    printf("Unable to create stream switch event: %d.\n", static_cast<int>(GetLastError()));
    return false;
  }
  HRESULT hr = endpoint_->Activate(__uuidof(IAudioClient), CLSCTX_INPROC_SERVER, nullptr,
                                   reinterpret_cast<void**>(&audioClient_));
  if (FAILED(hr)) {
    printf("Unable to activate audio client: %x.\n", static_cast<unsigned>(hr));
    return false;
  }
  // The meter is held, as the stream's other services, and not read.
  endpoint_->Activate(__uuidof(IAudioMeterInformation), CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&meter_));
  hr = endpoints_->createEnumerator(&enumerator_);
  if (FAILED(hr)) {
    printf("Unable to instantiate device enumerator: %x\n", static_cast<unsigned>(hr));
    return false;
  }
  // Must come before initAudioClient(), which passes the loaded format to the client.
  if (!loadMixFormat()) {
    printf("Failed to load the mix format \n");
    return false;
  }
  engineLatencyMs_ = 20;
  return initAudioClient();
}

bool CWASAPICapture::loadMixFormat() {
  const HRESULT hr = audioClient_->GetMixFormat(&mixFormat_);
  if (FAILED(hr) || !mixFormat_) {
    printf("Unable to get mix format on audio client: %x.\n", static_cast<unsigned>(hr));
    // Null keeps shutdown() from freeing a format that was not delivered.
    mixFormat_ = nullptr;
    return false;
  }
  // Bytes of one frame over all channels: 2 channels of 32 bits give 2 * (32 / 8) = 8.
  frameSize_ = static_cast<UINT32>(mixFormat_->nChannels) * (mixFormat_->wBitsPerSample / 8);
  return true;
}

bool CWASAPICapture::initAudioClient() {
  DWORD flags = AUDCLNT_STREAMFLAGS_EVENTCALLBACK | AUDCLNT_STREAMFLAGS_NOPERSIST;
  if (loopback_) flags |= AUDCLNT_STREAMFLAGS_LOOPBACK;
  // The duration is in 100-ns units: 20 ms * 10000 = 200000. The period stays 0, as shared mode
  // demands.
  HRESULT hr = audioClient_->Initialize(AUDCLNT_SHAREMODE_SHARED, flags,
                                        static_cast<REFERENCE_TIME>(engineLatencyMs_) * 10000, 0, mixFormat_, nullptr);
  if (FAILED(hr)) {
    printf("Unable to initialize audio client: %x.\n", static_cast<unsigned>(hr));
    return false;
  }
  hr = audioClient_->GetBufferSize(&bufferSize_);
  if (FAILED(hr)) {
    printf("Unable to get audio client buffer: %x. \n", static_cast<unsigned>(hr));
    return false;
  }
  // An event-driven stream does not start without its handle, so this has to precede start().
  hr = audioClient_->SetEventHandle(samplesReadyEvent_);
  if (FAILED(hr)) {
    printf("Unable to set ready event: %x.\n", static_cast<unsigned>(hr));
    return false;
  }
  hr = audioClient_->GetService(__uuidof(IAudioCaptureClient), reinterpret_cast<void**>(&captureClient_));
  if (FAILED(hr)) {
    printf("Unable to get new capture client: %x.\n", static_cast<unsigned>(hr));
    return false;
  }
  ISimpleAudioVolume* volume = nullptr;
  // Optional: the capture goes on without the volume service.
  if (SUCCEEDED(audioClient_->GetService(__uuidof(ISimpleAudioVolume), reinterpret_cast<void**>(&volume))) &&
      volume) {
    volume->SetMasterVolume(1.0f, nullptr);
    volume->Release();
  }
  return true;
}

bool CWASAPICapture::start() {
  if (started_) return true;
  if (!audioClient_ || !captureClient_) return false;
  // Clears a signal left over from a thread that ended without consuming it; otherwise the new
  // thread would quit at its first wait.
  ResetEvent(shutdownEvent_);
  captureThread_ = CreateThread(nullptr, 0, &CWASAPICapture::threadStart, this, 0, nullptr);
  if (!captureThread_) {
    printf("Unable to create transport thread: %x.", static_cast<unsigned>(GetLastError()));
    return false;
  }
  const HRESULT hr = audioClient_->Start();
  if (FAILED(hr)) {
    printf("Unable to start capture client: %x.\n", static_cast<unsigned>(hr));
    // The thread must not outlive a failed start.
    SetEvent(shutdownEvent_);
    WaitForSingleObject(captureThread_, INFINITE);
    closeAndClear(captureThread_);
    return false;
  }
  started_ = true;
  return true;
}

// Once this returns, no onCapture() is running or will come until the next start. It joins the
// capture thread, so calling it from onCapture() would wait for itself.
void CWASAPICapture::stop() {
  if (!started_) return;
  if (shutdownEvent_) SetEvent(shutdownEvent_);
  const HRESULT hr = audioClient_->Stop();
  if (FAILED(hr)) printf("Unable to stop audio client: %x\n", static_cast<unsigned>(hr));
  if (captureThread_) {
    WaitForSingleObject(captureThread_, INFINITE);
    closeAndClear(captureThread_);
  }
  // What the stream buffered before the stop would arrive after a resume with times of
  // before the pause.
  audioClient_->Reset();
  started_ = false;
}

void CWASAPICapture::shutdown() {
  if (captureThread_) {
    SetEvent(shutdownEvent_);
    WaitForSingleObject(captureThread_, INFINITE);
    closeAndClear(captureThread_);
  }
  // Reached with started_ set only when no stop() came before.
  if (started_ && audioClient_) audioClient_->Stop();
  started_ = false;
  closeAndClear(shutdownEvent_);
  closeAndClear(samplesReadyEvent_);
  closeAndClear(streamSwitchEvent_);
  releaseAndClear(endpoint_);
  releaseAndClear(captureClient_);
  releaseAndClear(audioClient_);
  releaseAndClear(meter_);
  releaseAndClear(enumerator_);
  if (mixFormat_) CoTaskMemFree(mixFormat_);
  mixFormat_ = nullptr;
  receiver_ = nullptr;
}

// CreateThread takes a plain function, so the object travels as the argument. No reference is
// added for it; the join in shutdown() keeps the object alive long enough.
DWORD WINAPI CWASAPICapture::threadStart(LPVOID self) { return static_cast<CWASAPICapture*>(self)->captureThread(); }

DWORD CWASAPICapture::captureThread() {
  const HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (FAILED(hr)) {
    printf("Unable to initialize COM in render thread: %x\n", static_cast<unsigned>(hr));
    return static_cast<DWORD>(hr);
  }
  DWORD taskIndex = 0;
  HANDLE task = AvSetMmThreadCharacteristicsW(L"Audio", &taskIndex);
  if (!task) printf("Unable to enable MMCSS on capture thread: %d\n", static_cast<int>(GetLastError()));
  // The order is a priority: when several events are signalled the lowest index wins, so shutdown
  // goes ahead of waiting packets. The cases below depend on these positions.
  HANDLE waits[3] = {shutdownEvent_, streamSwitchEvent_, samplesReadyEvent_};
  for (bool running = true; running;) {
    switch (WaitForMultipleObjects(3, waits, FALSE, INFINITE)) {
      case WAIT_OBJECT_0 + 2:
        drain();
        Sleep(1);
        break;
      case WAIT_OBJECT_0 + 1:
        break;  // never signalled: the stream does not follow the default device
      default:
        running = false;  // shutdown, or the wait itself failed
        break;
    }
  }
  if (task) AvRevertMmThreadCharacteristics(task);
  CoUninitialize();
  return 0;
}

// Reads until no packet is left, since one signal of the auto-reset event can stand for several
// packets.
void CWASAPICapture::drain() {
  UINT32 next = 0;
  HRESULT hr = captureClient_->GetNextPacketSize(&next);
  if (FAILED(hr)) {
    printf("Unable to GetNextPacketSize: %x!\n", static_cast<unsigned>(hr));
    return;
  }
  while (next != 0) {
    BYTE* data = nullptr;
    UINT32 frames = 0;
    DWORD flags = 0;
    UINT64 devicePosition = 0;
    UINT64 qpcPosition = 0;
    hr = captureClient_->GetBuffer(&data, &frames, &flags, &devicePosition, &qpcPosition);
    if (FAILED(hr)) return;
    // The empty status is a success code, so the FAILED check above lets it through.
    if (hr == AUDCLNT_S_BUFFER_EMPTY || frames == 0) return;
    // Widened before multiplying so that a huge frame count cannot wrap; 480 frames of 8 bytes
    // give 3840.
    const UINT64 bytes = static_cast<UINT64>(frames) * frameSize_;
    const bool silent = (flags & AUDCLNT_BUFFERFLAGS_SILENT) != 0;
    // A packet that fails this test is skipped but still released below, so the stream moves on.
    if (receiver_ && (data || silent) && bytes != 0 && bytes <= kLargestPacketBytes) {
      const BYTE* handed = data;
      if (silent) {
        silence_.assign(static_cast<size_t>(bytes), 0);
        handed = silence_.data();
      }
      if (flags & AUDCLNT_BUFFERFLAGS_TIMESTAMP_ERROR) qpcPosition = 0;
      // The data is valid only during this call: the device buffer goes back right after, and the
      // zeros are reused for the next silent packet.
      receiver_->onCapture(handed, frames, qpcPosition);
    }
    hr = captureClient_->ReleaseBuffer(frames);
    if (FAILED(hr)) {
      printf("Unable to release capture buffer: %x!\n", static_cast<unsigned>(hr));
      return;
    }
    hr = captureClient_->GetNextPacketSize(&next);
    if (FAILED(hr)) {
      printf("Unable to GetNextPacketSize: %x!\n", static_cast<unsigned>(hr));
      return;
    }
  }
}

}  // namespace quillora::record
