/*
 * Plays a sound stream from a queue of packets. A push adds to the back and wakes the reader once
 * the stream runs; GetNextPacketSize and GetBuffer look at the front, and ReleaseBuffer removes
 * it. Before most scripted calls answer, they look up their own name in the failure table, so a
 * test can break one chosen step. The lock guards the queue, the running flag, the event and the
 * thread ids.
 */
#include "record/audio/FakeAudioDevice.h"

#include <cstring>

namespace quillora::record::fake {

namespace {

// Holds the lock exclusively for its scope. An SRW lock is not recursive, so a method holding it
// must not call another that takes it.
class Shared {
 public:
  explicit Shared(SRWLOCK& lock) : lock_(lock) { AcquireSRWLockExclusive(&lock_); }
  ~Shared() { ReleaseSRWLockExclusive(&lock_); }

 private:
  SRWLOCK& lock_;
};

}  // namespace

// The block and byte rate follow from the other values: 2 channels of 32 bits give 2 * 32 / 8 = 8
// bytes a block, and at 48000 Hz 384000 bytes a second.
std::vector<BYTE> waveFormat(WORD tag, WORD channels, DWORD rate, WORD bits, WORD subTag) {
  std::vector<BYTE> bytes(tag == 0xFFFE ? sizeof(WAVEFORMATEXTENSIBLE) : sizeof(WAVEFORMATEX), 0);
  auto* f = reinterpret_cast<WAVEFORMATEX*>(bytes.data());
  f->wFormatTag = tag;
  f->nChannels = channels;
  f->nSamplesPerSec = rate;
  f->wBitsPerSample = bits;
  f->nBlockAlign = static_cast<WORD>(channels * bits / 8);
  f->nAvgBytesPerSec = rate * f->nBlockAlign;
  if (tag == 0xFFFE) {
    auto* x = reinterpret_cast<WAVEFORMATEXTENSIBLE*>(bytes.data());
    f->cbSize = 22;
    x->Samples.wValidBitsPerSample = bits;
    x->dwChannelMask = channels == 8 ? 0x63F : 3;
    // The format tag is the first field of the subformat GUID; the rest is the same for float and
    // PCM.
    x->SubFormat = {subTag, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
  }
  return bytes;
}

FakeAudioDevice::FakeAudioDevice() = default;
FakeAudioDevice::~FakeAudioDevice() = default;

// A call the test has not listed succeeds. The key must match the method's name exactly.
HRESULT FakeAudioDevice::failure(const char* call) const {
  const auto at = failures.find(call);
  return at == failures.end() ? S_OK : at->second;
}

std::set<DWORD> FakeAudioDevice::captureThreads() const {
  Shared hold(lock_);
  return threads_;
}

void FakeAudioDevice::push(Packet packet) {
  HANDLE event = nullptr;
  {
    Shared hold(lock_);
    packets_.push_back(std::move(packet));
    // The event is chosen under the lock but signalled after it, so the woken reader does not run
    // straight into a held lock. While the stream is stopped nothing is signalled and the packet
    // just waits.
    event = running_ ? event_ : nullptr;
  }
  if (event) SetEvent(event);
}

void FakeAudioDevice::push(UINT32 frames, UINT64 qpcPosition, DWORD flags) {
  const auto* f = reinterpret_cast<const WAVEFORMATEX*>(mixFormat.data());
  Packet packet;
  packet.frames = frames;
  packet.flags = flags;
  packet.qpcPosition = qpcPosition;
  // Sized by the mix format's block: 480 frames of 8 bytes are 3840 zero bytes. Set the mix format
  // before pushing.
  packet.bytes.assign(static_cast<size_t>(frames) * f->nBlockAlign, 0);
  push(std::move(packet));
}

bool FakeAudioDevice::idle() const {
  Shared hold(lock_);
  return packets_.empty();
}

STDMETHODIMP FakeAudioDevice::QueryInterface(REFIID riid, void** object) {
  if (riid == __uuidof(IUnknown) || riid == __uuidof(IMMDeviceEnumerator)) {
    *object = static_cast<IMMDeviceEnumerator*>(this);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Every interface handed out raises the one shared count. It starts at 1 and Release never
  // deletes, so the test keeps ownership and can compare the count afterwards to find a leaked
  // reference.
  AddRef();
  return S_OK;
}

STDMETHODIMP FakeAudioDevice::EnumAudioEndpoints(EDataFlow, DWORD, IMMDeviceCollection** devices) {
  if (const HRESULT hr = failure("EnumAudioEndpoints"); FAILED(hr)) return hr;
  AddRef();
  *devices = this;
  return S_OK;
}

STDMETHODIMP FakeAudioDevice::GetCount(UINT* count) {
  *count = hasDefaultEndpoint ? 1 : 0;
  return failure("GetCount");
}

STDMETHODIMP FakeAudioDevice::GetDefaultAudioEndpoint(EDataFlow flow, ERole role, IMMDevice** endpoint) {
  defaultFlow = flow;
  defaultRole = role;
  *endpoint = nullptr;
  if (!hasDefaultEndpoint) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
  AddRef();
  *endpoint = this;
  return S_OK;
}

STDMETHODIMP FakeAudioDevice::GetState(DWORD* state) {
  *state = DEVICE_STATE_ACTIVE;
  return S_OK;
}

STDMETHODIMP FakeAudioDevice::Activate(REFIID iid, DWORD, PROPVARIANT*, void** object) {
  *object = nullptr;
  if (iid == __uuidof(IAudioClient)) {
    if (const HRESULT hr = failure("Activate"); FAILED(hr)) return hr;
    *object = static_cast<IAudioClient*>(this);
  } else if (iid == __uuidof(IAudioMeterInformation)) {
    *object = static_cast<IAudioMeterInformation*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP FakeAudioDevice::Initialize(AUDCLNT_SHAREMODE mode, DWORD flags, REFERENCE_TIME buffer, REFERENCE_TIME,
                                         const WAVEFORMATEX*, LPCGUID) {
  // Recorded before the scripted result, so a test sees the request even when the call fails.
  initializeMode = mode;
  initializeFlags = flags;
  initializeBuffer = buffer;
  return failure("Initialize");
}

STDMETHODIMP FakeAudioDevice::GetBufferSize(UINT32* frames) {
  *frames = 960;
  // 960 frames are 20 ms at 48 kHz.
  return failure("GetBufferSize");
}

STDMETHODIMP FakeAudioDevice::GetMixFormat(WAVEFORMATEX** format) {
  if (const HRESULT hr = failure("GetMixFormat"); FAILED(hr)) return hr;
  *format = static_cast<WAVEFORMATEX*>(CoTaskMemAlloc(mixFormat.size()));
  std::memcpy(*format, mixFormat.data(), mixFormat.size());
  return S_OK;
}

STDMETHODIMP FakeAudioDevice::Start() {
  if (const HRESULT hr = failure("Start"); FAILED(hr)) return hr;
  HANDLE event = nullptr;
  {
    Shared hold(lock_);
    running_ = true;
    // Packets pushed before the start raised no event, so it is raised now; otherwise the reader
    // would sleep until the next push.
    event = packets_.empty() ? nullptr : event_;
  }
  ++starts;
  if (event) SetEvent(event);
  return S_OK;
}

STDMETHODIMP FakeAudioDevice::Stop() {
  {
    Shared hold(lock_);
    // The queue is kept, so packets left at a pause are still there after the next Start.
    running_ = false;
  }
  ++stops;
  return failure("Stop");
}

STDMETHODIMP FakeAudioDevice::Reset() {
  ++resets;
  return S_OK;
}

STDMETHODIMP FakeAudioDevice::SetEventHandle(HANDLE event) {
  {
    Shared hold(lock_);
    event_ = event;
  }
  return failure("SetEventHandle");
}

STDMETHODIMP FakeAudioDevice::GetService(REFIID iid, void** object) {
  *object = nullptr;
  if (iid == __uuidof(IAudioCaptureClient)) {
    if (const HRESULT hr = failure("GetService"); FAILED(hr)) return hr;
    *object = static_cast<IAudioCaptureClient*>(this);
  } else if (iid == __uuidof(ISimpleAudioVolume)) {
    *object = static_cast<ISimpleAudioVolume*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP FakeAudioDevice::GetBuffer(BYTE** data, UINT32* frames, DWORD* flags, UINT64* devicePosition,
                                        UINT64* qpcPosition) {
  Shared hold(lock_);
  threads_.insert(GetCurrentThreadId());
  if (const HRESULT hr = failure("GetBuffer"); FAILED(hr)) {
    // The packet is lost, as a device that failed it would lose it.
    packets_.pop_front();
    ++released_;
    return hr;
  }
  if (packets_.empty()) {
    *frames = 0;
    return AUDCLNT_S_BUFFER_EMPTY;
  }
  // The packet stays at the front until ReleaseBuffer, which keeps the data pointer valid; a push
  // meanwhile adds at the back of the deque and does not move it.
  Packet& packet = packets_.front();
  *data = packet.bytes.empty() ? nullptr : packet.bytes.data();
  *frames = packet.frames;
  *flags = packet.flags;
  if (devicePosition) *devicePosition = 0;
  if (qpcPosition) *qpcPosition = packet.qpcPosition;
  return S_OK;
}

STDMETHODIMP FakeAudioDevice::ReleaseBuffer(UINT32) {
  {
    Shared hold(lock_);
    if (!packets_.empty()) packets_.pop_front();
  }
  // Counted after the packet has left the queue, and also when the scripted result is a failure.
  ++released_;
  return failure("ReleaseBuffer");
}

STDMETHODIMP FakeAudioDevice::GetNextPacketSize(UINT32* frames) {
  if (const HRESULT hr = failure("GetNextPacketSize"); FAILED(hr)) return hr;
  Shared hold(lock_);
  threads_.insert(GetCurrentThreadId());
  *frames = running_ && !packets_.empty() ? packets_.front().frames : 0;
  return S_OK;
}

STDMETHODIMP FakeAudioDevice::SetMasterVolume(float level, LPCGUID) {
  masterVolume = level;
  return S_OK;
}

HRESULT FakeEndpoints::createEnumerator(IMMDeviceEnumerator** enumerator) {
  *enumerator = nullptr;
  // The count goes up first: with a limit of 2 the first call succeeds (1 >= 2 is false), and the
  // second and later ones fail.
  if (++enumeratorCalls >= failEnumeratorFrom) return REGDB_E_CLASSNOTREG;
  device_.AddRef();
  *enumerator = &device_;
  return S_OK;
}

}  // namespace quillora::record::fake
