// A scripted sound device for the capture's tests: one object is the enumerator, its one
// endpoint, the endpoint's audio client, capture client, volume and meter. The test sets
// the mix format and the calls that fail, pushes packets (frames, flags, position, bytes)
// and reads back what the capture asked for. The clock is the test's: a counter it sets.
#pragma once

#include <windows.h>
#include <audioclient.h>
#include <audiopolicy.h>
#include "record/audio/AudioMeterInformation.h"
#include <mmdeviceapi.h>

#include <atomic>
#include <climits>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "record/audio/AudioEndpoints.h"

namespace quillora::record::fake {

struct Packet {
  UINT32 frames = 0;
  DWORD flags = 0;
  UINT64 qpcPosition = 0;
  std::vector<BYTE> bytes;  // frames x block
};

// WAVEFORMATEX(TENSIBLE) bytes: tag 1 or 3 plain, 0xFFFE with subTag 1 or 3 extensible.
std::vector<BYTE> waveFormat(WORD tag, WORD channels, DWORD rate, WORD bits, WORD subTag = 0);

class FakeAudioDevice final : public IMMDeviceEnumerator,
                              public IMMDeviceCollection,
                              public IMMDevice,
                              public IAudioClient,
                              public IAudioCaptureClient,
                              public ISimpleAudioVolume,
                              public IAudioMeterInformation {
 public:
  FakeAudioDevice();
  ~FakeAudioDevice();

  // Set up before the capture's init.
  std::vector<BYTE> mixFormat = waveFormat(0xFFFE, 2, 48000, 32, 3);
  std::map<std::string, HRESULT> failures;  // call name -> its result
  bool hasDefaultEndpoint = true;

  // What the capture asked for.
  std::atomic<int> defaultFlow{-1};
  std::atomic<int> defaultRole{-1};
  DWORD initializeFlags = 0;
  REFERENCE_TIME initializeBuffer = 0;
  AUDCLNT_SHAREMODE initializeMode = AUDCLNT_SHAREMODE_EXCLUSIVE;
  float masterVolume = -1;
  std::atomic<int> starts{0};
  std::atomic<int> stops{0};
  std::atomic<int> resets{0};
  std::set<DWORD> captureThreads() const;

  // The packets: each push signals the stream's event.
  void push(Packet packet);
  void push(UINT32 frames, UINT64 qpcPosition, DWORD flags = 0);  // a packet of zeros of the mix format
  // Packets taken and released so far.
  int released() const { return released_; }
  bool idle() const;

  // IUnknown, one count for all the faces.
  STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++references_); }
  STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--references_); }
  LONG references() const { return references_; }

  // IMMDeviceEnumerator
  STDMETHODIMP EnumAudioEndpoints(EDataFlow, DWORD, IMMDeviceCollection** devices) override;
  STDMETHODIMP GetDefaultAudioEndpoint(EDataFlow flow, ERole role, IMMDevice** endpoint) override;
  STDMETHODIMP GetDevice(LPCWSTR, IMMDevice**) override { return E_NOTIMPL; }
  STDMETHODIMP RegisterEndpointNotificationCallback(IMMNotificationClient*) override { return E_NOTIMPL; }
  STDMETHODIMP UnregisterEndpointNotificationCallback(IMMNotificationClient*) override { return E_NOTIMPL; }
  // IMMDeviceCollection
  STDMETHODIMP GetCount(UINT* count) override;
  STDMETHODIMP Item(UINT, IMMDevice**) override { return E_NOTIMPL; }
  // IMMDevice
  STDMETHODIMP Activate(REFIID iid, DWORD, PROPVARIANT*, void** object) override;
  STDMETHODIMP OpenPropertyStore(DWORD, IPropertyStore**) override { return E_NOTIMPL; }
  STDMETHODIMP GetId(LPWSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP GetState(DWORD* state) override;
  // IAudioClient
  STDMETHODIMP Initialize(AUDCLNT_SHAREMODE mode, DWORD flags, REFERENCE_TIME buffer, REFERENCE_TIME,
                          const WAVEFORMATEX*, LPCGUID) override;
  STDMETHODIMP GetBufferSize(UINT32* frames) override;
  STDMETHODIMP GetStreamLatency(REFERENCE_TIME*) override { return E_NOTIMPL; }
  STDMETHODIMP GetCurrentPadding(UINT32*) override { return E_NOTIMPL; }
  STDMETHODIMP IsFormatSupported(AUDCLNT_SHAREMODE, const WAVEFORMATEX*, WAVEFORMATEX**) override { return E_NOTIMPL; }
  STDMETHODIMP GetMixFormat(WAVEFORMATEX** format) override;
  STDMETHODIMP GetDevicePeriod(REFERENCE_TIME*, REFERENCE_TIME*) override { return E_NOTIMPL; }
  STDMETHODIMP Start() override;
  STDMETHODIMP Stop() override;
  STDMETHODIMP Reset() override;
  STDMETHODIMP SetEventHandle(HANDLE event) override;
  STDMETHODIMP GetService(REFIID iid, void** object) override;
  // IAudioCaptureClient
  STDMETHODIMP GetBuffer(BYTE** data, UINT32* frames, DWORD* flags, UINT64* devicePosition, UINT64* qpcPosition) override;
  STDMETHODIMP ReleaseBuffer(UINT32 frames) override;
  STDMETHODIMP GetNextPacketSize(UINT32* frames) override;
  // ISimpleAudioVolume
  STDMETHODIMP SetMasterVolume(float level, LPCGUID) override;
  STDMETHODIMP GetMasterVolume(float*) override { return E_NOTIMPL; }
  STDMETHODIMP SetMute(BOOL, LPCGUID) override { return E_NOTIMPL; }
  STDMETHODIMP GetMute(BOOL*) override { return E_NOTIMPL; }
  // IAudioMeterInformation
  STDMETHODIMP GetPeakValue(float*) override { return E_NOTIMPL; }
  STDMETHODIMP GetMeteringChannelCount(UINT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetChannelsPeakValues(UINT32, float*) override { return E_NOTIMPL; }
  STDMETHODIMP QueryHardwareSupport(DWORD*) override { return E_NOTIMPL; }

 private:
  HRESULT failure(const char* call) const;

  std::atomic<LONG> references_{1};
  mutable SRWLOCK lock_ = SRWLOCK_INIT;
  std::deque<Packet> packets_;
  bool running_ = false;
  HANDLE event_ = nullptr;  // not owned
  std::atomic<int> released_{0};
  std::set<DWORD> threads_;
};

// The fake device and a counter the test sets, as the capture's endpoints.
class FakeEndpoints final : public AudioEndpoints {
 public:
  explicit FakeEndpoints(FakeAudioDevice& device, uint64_t frequency = 10'000'000)
      : device_(device), frequency_(frequency) {}
  HRESULT createEnumerator(IMMDeviceEnumerator** enumerator) override;
  uint64_t counter() override { return now; }
  uint64_t frequency() override { return frequency_; }

  std::atomic<uint64_t> now{1'000'000'000};
  // Enumerators from this call on (1 = the first) fail as with no sound driver.
  int failEnumeratorFrom = INT_MAX;
  int enumeratorCalls = 0;

 private:
  FakeAudioDevice& device_;
  uint64_t frequency_;
};

}  // namespace quillora::record::fake
