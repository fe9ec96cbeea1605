/*
 * Produces a fixed-format 16-bit PCM signal and hands it downstream packet by packet.
 * DecideBufferSize asks the allocator for at least packetBytes() per buffer and FillBuffer fails
 * on anything smaller, so both must keep using that one formula. Each packet starts where the
 * previous one ended, through next_, and packets_ serves both as the published count and as the
 * test for the end of the stream.
 */
#include "platform_windows/directshow/FakePcmSource.h"

#include <mmreg.h>

#include <memory>

#include "platform_windows/directshow/MediaFormats.h"

namespace quillora::directshow::fake {
namespace {
// {E65416F4-D370-4A1E-B014-3DDC6DCE19EF}
const CLSID kFakePcmClsid = {0xe65416f4, 0xd370, 0x4a1e, {0xb0, 0x14, 0x3d, 0xdc, 0x6d, 0xce, 0x19, 0xef}};
constexpr REFERENCE_TIME kPacketTime = 400000;  // 1/25 s
}  // namespace

FakePcmStream::FakePcmStream(CSource* filter, const FakePcmOptions& options)
    : CSourceStream(L"Sound", filter), options_(options) {}

// At the defaults 8000 / 25 = 320 frames, times 2 channels and 2 bytes, gives 1280 bytes. The
// division is integral, so the packet lasts exactly kPacketTime when the rate is a multiple of 25.
long FakePcmStream::packetBytes() const {
  return static_cast<long>(options_.samplesPerSec / 25) * options_.channels * 2;
}

HRESULT FakePcmStream::GetMediaType(int position, CMediaType* type) {
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  WAVEFORMATEX wave = {};
  wave.wFormatTag = WAVE_FORMAT_PCM;
  wave.nChannels = options_.channels;
  wave.nSamplesPerSec = options_.samplesPerSec;
  wave.wBitsPerSample = 16;
  wave.nBlockAlign = static_cast<WORD>(options_.channels * 2);
  wave.nAvgBytesPerSec = wave.nSamplesPerSec * wave.nBlockAlign;
  type->Clear();
  AM_MEDIA_TYPE made;
  const HRESULT hr = CreateAudioMediaType(&wave, &made, TRUE);
  if (FAILED(hr)) return hr;
  *type = made;
  // The format block that CreateAudioMediaType allocated belongs to made and is released here.
  FreeMediaType(made);
  return S_OK;
}

HRESULT FakePcmStream::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  if (allocator == nullptr || request == nullptr) return E_POINTER;
  ALLOCATOR_PROPERTIES wanted = *request;
  if (wanted.cBuffers < 4) wanted.cBuffers = 4;
  if (wanted.cbBuffer < packetBytes()) wanted.cbBuffer = packetBytes();
  if (wanted.cbAlign < 1) wanted.cbAlign = 1;
  return SetAllocatorProperties(allocator, wanted);
}

// Makes the next FillBuffer wait again if waitForRun is set. packets_ and next_ are left alone, so
// the count and the timestamps carry on.
HRESULT FakePcmStream::OnThreadStartPlay() {
  waited_ = false;
  return S_OK;
}

HRESULT FakePcmStream::FillBuffer(IMediaSample* sample) {
  if (options_.waitForRun && !waited_) {
    if (!WaitForRunning()) return S_FALSE;  // stopped before it ran
    waited_ = true;
  }
  if (options_.packets != 0 && packets_.load() >= options_.packets) return S_FALSE;
  BYTE* data = nullptr;
  if (FAILED(sample->GetPointer(&data)) || sample->GetSize() < packetBytes()) return E_FAIL;
  auto* samples = reinterpret_cast<int16_t*>(data);
  const long count = packetBytes() / 2;
  // The index runs over interleaved samples, and the mask wraps the ramp to 0 at i = 512 (512 * 64
  // = 0x8000), so values stay within 0 to 32704.
  for (long i = 0; i < count; ++i) samples[i] = static_cast<int16_t>((i * 64) & 0x7fff);
  sample->SetActualDataLength(packetBytes());
  REFERENCE_TIME start = next_;
  REFERENCE_TIME end = start + kPacketTime;
  sample->SetTime(&start, &end);
  sample->SetSyncPoint(TRUE);
  next_ = end;
  ++packets_;
  Sleep(5);
  return S_OK;
}

FakePcmSource::FakePcmSource(const FakePcmOptions& options) : CSource(L"Fake PCM Source", kFakePcmClsid) {
  auto stream = std::make_unique<FakePcmStream>(this, options);
  stream_ = stream.get();
  AddPin(std::move(stream));
}

FakePcmSource* FakePcmSource::create(const FakePcmOptions& options) {
  auto* source = new FakePcmSource(options);
  source->AddRef();
  return source;
}

}  // namespace quillora::directshow::fake
