// Where the sound source's bytes come from: the default endpoint through WASAPI in the
// program, a scripted device in tests (the test machine has no loopback, and its null
// device runs faster than real time).
#pragma once

#include <windows.h>
#include <mmreg.h>

#include <memory>

namespace quillora::record {

// The wave format subtypes of WAVEFORMATEXTENSIBLE (the format tag in the base GUID).
constexpr GUID kSubFormatPcm = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
constexpr GUID kSubFormatFloat = {0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// The mix format turned into 16-bit PCM of the same rate and channels, in place: float
// and PCM (plain or extensible) are taken; anything else gives E_UNEXPECTED.
HRESULT toPcm16(WAVEFORMATEX* format);

class SoundCapture {
 public:
  virtual ~SoundCapture() = default;
  // The 16-bit PCM stream format of the default endpoint (capture or render), without
  // starting it.
  virtual HRESULT streamFormat(bool microphone, WAVEFORMATEX* out) = 0;
  // Opens the endpoint and starts the stream in 16-bit PCM; format: what it delivers.
  virtual HRESULT start(bool microphone, WAVEFORMATEX* format) = 0;
  // The packet calls of a started stream, as IAudioCaptureClient has them.
  virtual HRESULT nextPacketSize(UINT32* frames) = 0;
  virtual HRESULT getBuffer(BYTE** data, UINT32* frames, DWORD* flags) = 0;
  virtual HRESULT releaseBuffer(UINT32 frames) = 0;
  // Stops and lets go of the endpoint; safe when not started.
  virtual void stop() = 0;
};

// The default endpoints of the system through WASAPI, shared mode, polled.
std::unique_ptr<SoundCapture> makeWasapiCapture();

}  // namespace quillora::record
