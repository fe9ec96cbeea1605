// The production sound capture: loopback of the default render endpoint, or the default
// capture endpoint, in shared mode with a one-second buffer, polled (no event).
#include <windows.h>
#include <audioclient.h>
#include <mmdeviceapi.h>

#include "platform_windows/avirecord/SoundCapture.h"

namespace quillora::record {

// Rewrites a mix format in place as 16-bit PCM, keeping the rate and the channels. Stereo float at
// 48000 Hz goes from 8 bytes a frame to 4, and from 384000 bytes a second to 192000. The tag and
// the bits change before the channels and the rate are checked, so after a failure the contents
// must not be used.
HRESULT toPcm16(WAVEFORMATEX* format) {
  if (format == nullptr) return E_POINTER;
  if (format->wFormatTag == WAVE_FORMAT_IEEE_FLOAT || format->wFormatTag == WAVE_FORMAT_PCM) {
    format->wFormatTag = WAVE_FORMAT_PCM;
    format->wBitsPerSample = 16;
  } else if (format->wFormatTag == WAVE_FORMAT_EXTENSIBLE && format->cbSize >= 22) {
    // The size check above makes this cast valid: 22 is the number of extra bytes an extensible
    // format has behind the plain header.
    auto* extensible = reinterpret_cast<WAVEFORMATEXTENSIBLE*>(format);
    if (extensible->SubFormat != kSubFormatFloat && extensible->SubFormat != kSubFormatPcm) {
      return E_UNEXPECTED;
    }
    extensible->SubFormat = kSubFormatPcm;
    format->wBitsPerSample = 16;
    extensible->Samples.wValidBitsPerSample = 16;
  } else {
    return E_UNEXPECTED;
  }
  if (format->nChannels == 0 || format->nSamplesPerSec == 0) return E_UNEXPECTED;
  format->nBlockAlign = static_cast<WORD>(format->nChannels * 16 / 8);
  format->nAvgBytesPerSec = format->nBlockAlign * format->nSamplesPerSec;
  return S_OK;
}

namespace {

// Clearing the pointer lets stop run any number of times, also after a start that got only part of
// the way.
template <typename T>
void release(T*& object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}

HRESULT openDefaultEndpoint(IMMDevice** out, bool capture) {
  *out = nullptr;
  IMMDeviceEnumerator* devices = nullptr;
  HRESULT hr = CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                reinterpret_cast<void**>(&devices));
  if (FAILED(hr)) return hr;
  hr = devices->GetDefaultAudioEndpoint(capture ? eCapture : eRender, eConsole, out);
  devices->Release();
  return hr;
}

// The mix format as 16-bit PCM, in task memory for the caller to free.
HRESULT pcmMixFormat(IAudioClient* client, WAVEFORMATEX** out) {
  HRESULT hr = client->GetMixFormat(out);
  if (FAILED(hr)) return hr;
  hr = toPcm16(*out);
  if (FAILED(hr)) {
    // Freed here on failure and cleared, so callers free the format only after a success.
    CoTaskMemFree(*out);
    *out = nullptr;
  }
  return hr;
}

class WasapiCapture : public SoundCapture {
 public:
  ~WasapiCapture() override { stop(); }

  // Asks the default endpoint for its format without opening a stream, and leaves the capture's
  // own interfaces alone. The result is a plain PCM header with no extension, even where the mix
  // format is extensible.
  HRESULT streamFormat(bool microphone, WAVEFORMATEX* out) override {
    IMMDevice* endpoint = nullptr;
    HRESULT hr = openDefaultEndpoint(&endpoint, microphone);
    if (FAILED(hr)) return hr;
    IAudioClient* client = nullptr;
    hr = endpoint->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&client));
    endpoint->Release();
    if (FAILED(hr)) return hr;
    WAVEFORMATEX* mix = nullptr;
    hr = pcmMixFormat(client, &mix);
    client->Release();
    if (FAILED(hr)) return hr;
    *out = WAVEFORMATEX{WAVE_FORMAT_PCM, mix->nChannels, mix->nSamplesPerSec, mix->nAvgBytesPerSec, mix->nBlockAlign,
                        16, 0};
    CoTaskMemFree(mix);
    return S_OK;
  }

  HRESULT start(bool microphone, WAVEFORMATEX* format) override {
    // A running capture is ended first, as the interface pointers below are about to be
    // overwritten.
    stop();
    HRESULT hr = openDefaultEndpoint(&endpoint_, microphone);
    if (SUCCEEDED(hr)) {
      hr = endpoint_->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&client_));
    }
    WAVEFORMATEX* mix = nullptr;
    if (SUCCEEDED(hr)) hr = pcmMixFormat(client_, &mix);
    if (SUCCEEDED(hr)) {
      // Loopback is set on a render endpoint to read what is being played; the microphone is a
      // capture endpoint and is opened without it.
      const DWORD flags = microphone ? AUDCLNT_STREAMFLAGS_NOPERSIST
                                     : AUDCLNT_STREAMFLAGS_LOOPBACK | AUDCLNT_STREAMFLAGS_NOPERSIST;
      // The duration counts units of 100 ns, so 10000000 is one second. The period has to be 0 in
      // shared mode.
      hr = client_->Initialize(AUDCLNT_SHAREMODE_SHARED, flags, 10000000, 0, mix, nullptr);
      *format = WAVEFORMATEX{WAVE_FORMAT_PCM, mix->nChannels, mix->nSamplesPerSec, mix->nAvgBytesPerSec,
                             mix->nBlockAlign, 16, 0};
      CoTaskMemFree(mix);
    }
    if (SUCCEEDED(hr)) hr = client_->GetService(__uuidof(IAudioCaptureClient), reinterpret_cast<void**>(&capture_));
    if (SUCCEEDED(hr)) hr = client_->Start();
    // Every failed step ends here, and stop releases whatever was obtained so far. The started
    // flag is still false then, so the client is not told to stop a stream that never ran.
    if (FAILED(hr)) {
      stop();
      return hr;
    }
    started_ = true;
    return S_OK;
  }

  // Before a start and after a stop there is no capture service, and the three packet calls answer
  // E_UNEXPECTED. Each buffer taken with getBuffer has to be given back with releaseBuffer before
  // the next one is taken.
  HRESULT nextPacketSize(UINT32* frames) override {
    return capture_ == nullptr ? E_UNEXPECTED : capture_->GetNextPacketSize(frames);
  }
  HRESULT getBuffer(BYTE** data, UINT32* frames, DWORD* flags) override {
    return capture_ == nullptr ? E_UNEXPECTED : capture_->GetBuffer(data, frames, flags, nullptr, nullptr);
  }
  HRESULT releaseBuffer(UINT32 frames) override {
    return capture_ == nullptr ? E_UNEXPECTED : capture_->ReleaseBuffer(frames);
  }

  void stop() override {
    // The stream is stopped while the client still exists; then the service is released before the
    // client it came from, and the endpoint last.
    if (started_ && client_ != nullptr) client_->Stop();
    started_ = false;
    release(capture_);
    release(client_);
    release(endpoint_);
  }

 private:
  IMMDevice* endpoint_ = nullptr;
  IAudioClient* client_ = nullptr;
  IAudioCaptureClient* capture_ = nullptr;
  bool started_ = false;
};

}  // namespace

std::unique_ptr<SoundCapture> makeWasapiCapture() { return std::make_unique<WasapiCapture>(); }

}  // namespace quillora::record
