// An event-driven shared-mode WASAPI capture stream on one endpoint (20 ms engine
// latency, loopback for a playback endpoint) with a capture thread of its own in the
// MMCSS task "Audio", handing each packet to a receiver. Starts and stops any number of
// times, each start a new thread. Failures are told on the standard output.
//
// The packet flags are read: a packet marked silent is handed on as zeros (its bytes
// are undefined), and one whose time the device marks as wrong is handed on with no
// position (0), so the receiver times it itself.
#pragma once

#include <windows.h>
#include <audioclient.h>
#include <audiopolicy.h>
#include "record/audio/AudioMeterInformation.h"
#include <mmdeviceapi.h>

#include <memory>
#include <vector>

#include "record/audio/AudioEndpoints.h"

namespace quillora::record {

class CWASAPICapture : public IAudioSessionEvents, public IMMNotificationClient {
 public:
  class IWASAPINotify {
   public:
    // One packet of `frames` frames of the mix format; qpcPosition in 100-ns units as
    // WASAPI gives it, 0 when the packet has none.
    virtual void onCapture(const BYTE* data, UINT32 frames, UINT64 qpcPosition) = 0;

   protected:
    ~IWASAPINotify() = default;
  };

  // A reference to the endpoint is added; the object starts with one reference.
  CWASAPICapture(IMMDevice* endpoint, IWASAPINotify* receiver, bool loopback,
                 std::shared_ptr<AudioEndpoints> endpoints = nullptr);

  bool initialize();
  bool start();
  void stop();
  void shutdown();

  // The capture format (null before initialize and after shutdown).
  const WAVEFORMATEX* mixFormat() const { return mixFormat_; }

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // IAudioSessionEvents and IMMNotificationClient: nothing registers them.
  STDMETHODIMP OnDisplayNameChanged(LPCWSTR, LPCGUID) override { return S_OK; }
  STDMETHODIMP OnIconPathChanged(LPCWSTR, LPCGUID) override { return S_OK; }
  STDMETHODIMP OnSimpleVolumeChanged(float, BOOL, LPCGUID) override { return S_OK; }
  STDMETHODIMP OnChannelVolumeChanged(DWORD, float*, DWORD, LPCGUID) override { return S_OK; }
  STDMETHODIMP OnGroupingParamChanged(LPCGUID, LPCGUID) override { return S_OK; }
  STDMETHODIMP OnStateChanged(AudioSessionState) override { return S_OK; }
  STDMETHODIMP OnSessionDisconnected(AudioSessionDisconnectReason) override { return S_OK; }
  STDMETHODIMP OnDeviceStateChanged(LPCWSTR, DWORD) override { return S_OK; }
  STDMETHODIMP OnDeviceAdded(LPCWSTR) override { return S_OK; }
  STDMETHODIMP OnDeviceRemoved(LPCWSTR) override { return S_OK; }
  STDMETHODIMP OnDefaultDeviceChanged(EDataFlow, ERole, LPCWSTR) override { return S_OK; }
  STDMETHODIMP OnPropertyValueChanged(LPCWSTR, const PROPERTYKEY) override { return S_OK; }

 private:
  virtual ~CWASAPICapture();

  bool loadMixFormat();
  bool initAudioClient();
  static DWORD WINAPI threadStart(LPVOID self);
  DWORD captureThread();
  void drain();

  WAVEFORMATEX* mixFormat_ = nullptr;  // CoTaskMemFree
  LONG references_ = 1;
  IMMDevice* endpoint_ = nullptr;
  IAudioClient* audioClient_ = nullptr;
  IAudioCaptureClient* captureClient_ = nullptr;
  HANDLE captureThread_ = nullptr;
  HANDLE shutdownEvent_ = nullptr;
  HANDLE samplesReadyEvent_ = nullptr;
  UINT32 frameSize_ = 0;
  UINT32 bufferSize_ = 0;
  IWASAPINotify* receiver_ = nullptr;  // not owned
  IAudioMeterInformation* meter_ = nullptr;
  bool started_ = false;
  // A change of the default device is not followed: the stream stays on its endpoint.
  bool enableStreamSwitch_ = false;
  ERole endpointRole_ = eConsole;
  HANDLE streamSwitchEvent_ = nullptr;
  IMMDeviceEnumerator* enumerator_ = nullptr;
  LONG engineLatencyMs_ = 20;
  bool loopback_ = false;

  std::shared_ptr<AudioEndpoints> endpoints_;
  std::vector<BYTE> silence_;  // capture thread only
};

}  // namespace quillora::record
