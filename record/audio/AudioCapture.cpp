/*
 * Turns packets from the default playback or microphone endpoint into Media Foundation samples
 * timed from the start of the recording. init opens the endpoint and its stream, start fixes time
 * 0, and the stream then hands its packets to onCapture, which times, trims and copies them for
 * the receiver. onCapture keeps the end of the last delivered packet, from which resume shifts
 * time 0. stop gives everything back, so a new recording needs init again.
 */
#include "record/audio/AudioCapture.h"

#include <mfapi.h>

#include <cstring>

#include "platform/record/media/SampleTime.h"

namespace quillora::record {

namespace {

template <typename T>
void releaseAndClear(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

}  // namespace

CAudioCapture::CAudioCapture(std::shared_ptr<AudioEndpoints> endpoints)
    : endpoints_(endpoints ? std::move(endpoints) : systemAudioEndpoints()) {}

CAudioCapture::~CAudioCapture() { stop(); }

bool CAudioCapture::init(IAudioCaptureNotify* receiver, bool microphone) {
  if (capture_) return false;
  // Only a successful call is balanced by CoUninitialize in stop, so stop belongs on the thread
  // that called init.
  if (!comInitialized_) comInitialized_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  IMMDeviceEnumerator* enumerator = nullptr;
  if (FAILED(endpoints_->createEnumerator(&enumerator)) || !enumerator) return false;
  IMMDeviceCollection* collection = nullptr;
  UINT count = 0;
  HRESULT hr = enumerator->EnumAudioEndpoints(eAll, DEVICE_STATE_ACTIVE, &collection);
  if (SUCCEEDED(hr)) hr = collection->GetCount(&count);
  if (SUCCEEDED(hr)) hr = enumerator->GetDefaultAudioEndpoint(microphone ? eCapture : eRender, eConsole, &endpoint_);
  releaseAndClear(collection);
  releaseAndClear(enumerator);
  if (FAILED(hr) || !endpoint_) {
    endpoint_ = nullptr;
    return false;
  }
  capture_ = new CWASAPICapture(endpoint_, this, !microphone, endpoints_);
  bool ok = capture_->initialize();
  if (ok) {
    const WAVEFORMATEX* mix = capture_->mixFormat();
    // Plain PCM has no meaningful cbSize, so it is left out; an extensible format with cbSize 22
    // gives 18 + 22 = 40 bytes.
    const size_t size = sizeof(WAVEFORMATEX) + (mix->wFormatTag == WAVE_FORMAT_PCM ? 0 : mix->cbSize);
    const auto format = media::readWaveFormat(reinterpret_cast<const uint8_t*>(mix), size);
    ok = format.has_value();
    if (ok) format_ = *format;
  }
  if (!ok) {
    capture_->shutdown();
    releaseAndClear(capture_);
    releaseAndClear(endpoint_);
    return false;
  }
  receiver_ = receiver;
  return true;
}

bool CAudioCapture::start() {
  if (!capture_) return false;
  // The time line exists before the first packet can arrive.
  qpcFrequency_ = endpoints_->frequency();
  qpcStart_ = endpoints_->counter();
  lastElapsed_ = 0;
  // Set before the stream starts, because onCapture drops packets while it is false.
  started_ = true;
  if (capture_->start()) return true;
  started_ = false;
  capture_->shutdown();
  releaseAndClear(capture_);
  releaseAndClear(endpoint_);
  return false;
}

void CAudioCapture::resume() {
  if (!capture_) return;
  // Takes the pause out of the time line: with lastElapsed_ 5000 and the counter at 90000, time 0
  // becomes 85000, so a packet at 90100 lands at 5100.
  qpcStart_ = endpoints_->counter() - static_cast<uint64_t>(lastElapsed_);
  capture_->start();
}

void CAudioCapture::stop() {
  started_ = false;
  if (capture_) {
    // The stream ends before capture_ and receiver_ are cleared, as onCapture uses both.
    capture_->stop();
    capture_->shutdown();
    releaseAndClear(capture_);
  }
  releaseAndClear(endpoint_);
  receiver_ = nullptr;
  if (comInitialized_) {
    CoUninitialize();
    comInitialized_ = false;
  }
}

void CAudioCapture::onCapture(const BYTE* data, UINT32 frames, UINT64 qpcPosition) {
  if (!capture_ || !started_ || !data || frames == 0 || qpcFrequency_ == 0) return;
  // Counter ticks from qpcStart to the packet: from its position, or, without one, now.
  std::optional<int64_t> rel;
  if (qpcPosition != 0) {
    // A position that does not convert leaves rel empty and the packet is dropped; the clock
    // stands in only for position 0.
    if (const auto ticks = media::ticksFromPosition(qpcPosition, qpcFrequency_);
        ticks && *ticks <= static_cast<uint64_t>(INT64_MAX)) {
      rel = static_cast<int64_t>(*ticks) - static_cast<int64_t>(qpcStart_);
    }
  } else {
    rel = static_cast<int64_t>(endpoints_->counter() - qpcStart_);
  }
  if (!rel) return;
  auto time = media::timeFromTicks(*rel, qpcFrequency_);
  if (!time) return;
  const uint32_t block = format_.blockAlign;
  // Leave out what lies before time 0 (the stream starts a little before qpcStart).
  if (*time < 0) {
    // At 48000 Hz a time of -100000 (10 ms early) skips 480 frames; a packet with no more than
    // that is dropped whole.
    const auto skip = media::mulDiv(static_cast<uint64_t>(-*time), format_.rate, media::kTicksPerSecond100ns);
    if (!skip || *skip >= frames) return;
    data += *skip * block;
    frames -= static_cast<UINT32>(*skip);
    rel = 0;
    time = 0;
  }
  const uint64_t bytes = static_cast<uint64_t>(frames) * block;
  const auto duration = media::mulDiv(frames, media::kTicksPerSecond100ns, format_.rate);
  // The same length as duration but in counter ticks, the unit of lastElapsed_.
  const auto span = media::mulDiv(frames, qpcFrequency_, format_.rate);
  if (bytes > UINT32_MAX || !duration || !span) return;

  IMFMediaBuffer* buffer = nullptr;
  IMFSample* sample = nullptr;
  BYTE* into = nullptr;
  HRESULT hr = MFCreateMemoryBuffer(static_cast<DWORD>(bytes), &buffer);
  if (SUCCEEDED(hr)) hr = buffer->SetCurrentLength(static_cast<DWORD>(bytes));
  if (SUCCEEDED(hr)) hr = buffer->Lock(&into, nullptr, nullptr);
  if (SUCCEEDED(hr)) {
    std::memcpy(into, data, static_cast<size_t>(bytes));
    buffer->Unlock();
  }
  if (SUCCEEDED(hr)) hr = MFCreateSample(&sample);
  if (SUCCEEDED(hr)) hr = sample->AddBuffer(buffer);
  if (SUCCEEDED(hr)) hr = sample->SetSampleTime(*time);
  if (SUCCEEDED(hr)) hr = sample->SetSampleDuration(static_cast<LONGLONG>(*duration));
  if (SUCCEEDED(hr)) {
    // Both references are released below, so a receiver that keeps the sample must add its own.
    if (receiver_) receiver_->onAudioSample(sample, streamIndex_);
    lastElapsed_ = *rel + static_cast<int64_t>(*span);
  }
  releaseAndClear(sample);
  releaseAndClear(buffer);
}

}  // namespace quillora::record
