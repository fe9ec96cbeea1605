/*
 * Turns captured sound packets into AAC samples through a Media Foundation transform. init finds
 * and configures the encoder and then builds the framer; onAudioSample pushes packet bytes into
 * the framer, whose callback, encodeFrame, feeds the transform; takeOutputs empties the transform
 * into the receiver. The time of each accepted frame waits in frames_ until an output takes it,
 * first in, first out. init, onAudioSample and stop share one lock that is not recursive, so a
 * receiver must not call back into them.
 */
#include "record/audio/AudioEncoder.h"

#include <vector>

#include "record/audio/AudioErrors.h"

namespace quillora::record {

namespace {

// Leaves the pointer null, so release() can run on a half-built encoder, or twice, without
// releasing anything again.
template <typename T>
void releaseAndClear(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// Holds the lock to the end of the scope, early returns included. Helpers reached while it is
// held, such as takeOutputs and release, must not take it again: an SRW lock deadlocks on its own
// thread.
class Exclusive {
 public:
  explicit Exclusive(SRWLOCK& lock) : lock_(lock) { AcquireSRWLockExclusive(&lock_); }
  ~Exclusive() { ReleaseSRWLockExclusive(&lock_); }
  Exclusive(const Exclusive&) = delete;
  Exclusive& operator=(const Exclusive&) = delete;

 private:
  SRWLOCK& lock_;
};

bool isAudioOf(IMFMediaType* type, const GUID& subtype) {
  GUID major = {};
  GUID sub = {};
  return SUCCEEDED(type->GetGUID(MF_MT_MAJOR_TYPE, &major)) && major == MFMediaType_Audio &&
         SUCCEEDED(type->GetGUID(MF_MT_SUBTYPE, &sub)) && sub == subtype;
}

// With null bytes this makes an empty sample of the given capacity, for ProcessOutput to fill. On
// success the caller owns the one reference; on failure *out is null.
HRESULT sampleOfBytes(const void* bytes, DWORD size, IMFSample** out) {
  IMFMediaBuffer* buffer = nullptr;
  IMFSample* sample = nullptr;
  BYTE* into = nullptr;
  HRESULT hr = MFCreateMemoryBuffer(size, &buffer);
  if (SUCCEEDED(hr)) hr = buffer->Lock(&into, nullptr, nullptr);
  if (SUCCEEDED(hr)) {
    if (bytes) memcpy(into, bytes, size);
    buffer->Unlock();
    hr = buffer->SetCurrentLength(bytes ? size : 0);
  }
  if (SUCCEEDED(hr)) hr = MFCreateSample(&sample);
  if (SUCCEEDED(hr)) hr = sample->AddBuffer(buffer);
  // The sample holds its own reference to the buffer by now.
  releaseAndClear(buffer);
  if (FAILED(hr)) releaseAndClear(sample);
  *out = sample;
  return hr;
}

}  // namespace

CAudioEncoder::CAudioEncoder(std::shared_ptr<EncoderCatalog> catalog)
    : catalog_(catalog ? std::move(catalog) : ownEncoderCatalog()) {}

CAudioEncoder::~CAudioEncoder() { stop(); }

// Keeps the first encoder that activates. The loop still runs to the end because every activation
// object, and then the array, has to be freed here. An empty list gives MF_E_TOPO_CODEC_NOT_FOUND;
// if each activation fails, the last error is returned.
HRESULT CAudioEncoder::findAacEncoder() {
  const MFT_REGISTER_TYPE_INFO output = {MFMediaType_Audio, MFAudioFormat_AAC};
  IMFActivate** activates = nullptr;
  UINT32 count = 0;
  HRESULT hr = catalog_->list(MFT_CATEGORY_AUDIO_ENCODER, output, &activates, &count);
  if (FAILED(hr)) return hr;
  hr = MF_E_TOPO_CODEC_NOT_FOUND;
  for (UINT32 i = 0; i < count; ++i) {
    if (!encoder_) {
      const HRESULT made = activates[i]->ActivateObject(__uuidof(IMFTransform), reinterpret_cast<void**>(&encoder_));
      hr = SUCCEEDED(made) && encoder_ ? S_OK : made;
      if (FAILED(made)) encoder_ = nullptr;
    }
    activates[i]->Release();
  }
  CoTaskMemFree(activates);
  return encoder_ ? S_OK : hr;
}

HRESULT CAudioEncoder::setAacTypes() {
  auto setValues = [this](IMFMediaType* type, UINT32 compressed) {
    HRESULT hr = type->SetUINT32(MF_MT_COMPRESSED, compressed);
    if (SUCCEEDED(hr)) hr = type->SetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, bitsPerSample_);
    if (SUCCEEDED(hr)) hr = type->SetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, sampleRate_);
    if (SUCCEEDED(hr)) hr = type->SetUINT32(MF_MT_AUDIO_NUM_CHANNELS, channels_);
    if (SUCCEEDED(hr) && compressed) hr = type->SetUINT32(MF_MT_AUDIO_AVG_BYTES_PER_SECOND, avgBytesPerSecond_);
    return hr;
  };
  // The encoder's own input type already holds the PCM block and byte rate; only the
  // AAC side takes the 24,000 bytes a second.
  auto pick = [this](bool input, const GUID& subtype, IMFMediaType** found) {
    // The transform ends its list with a failing call, so that is the way out when no type
    // matches.
    for (DWORD i = 0;; ++i) {
      IMFMediaType* type = nullptr;
      const HRESULT hr = input ? encoder_->GetInputAvailableType(inputStreamId_, i, &type)
                               : encoder_->GetOutputAvailableType(outputStreamId_, i, &type);
      if (FAILED(hr)) return static_cast<HRESULT>(MF_E_INVALIDMEDIATYPE);
      if (isAudioOf(type, subtype)) {
        *found = type;
        return S_OK;
      }
      type->Release();
    }
  };
  HRESULT hr = pick(true, MFAudioFormat_PCM, &inputType_);
  if (SUCCEEDED(hr)) hr = setValues(inputType_, 0);
  if (SUCCEEDED(hr)) hr = inputType_->SetUINT32(MF_MT_AUDIO_BLOCK_ALIGNMENT, channels_ * bitsPerSample_ / 8);
  // The 2 is the bytes of one 16-bit sample: 48,000 Hz in stereo gives 192,000 bytes a second.
  if (SUCCEEDED(hr)) hr = inputType_->SetUINT32(MF_MT_AUDIO_AVG_BYTES_PER_SECOND, sampleRate_ * channels_ * 2);
  if (SUCCEEDED(hr)) hr = encoder_->SetInputType(inputStreamId_, inputType_, 0);
  // Asked for only after the input type is set, since a transform may offer no output types before
  // that.
  if (SUCCEEDED(hr)) hr = pick(false, MFAudioFormat_AAC, &outputType_);
  if (SUCCEEDED(hr)) hr = setValues(outputType_, 1);
  if (SUCCEEDED(hr)) hr = encoder_->SetOutputType(outputStreamId_, outputType_, 0);
  return hr;
}

HRESULT CAudioEncoder::init(const WAVEFORMATEX* captureFormat, IAudioEncoderNotify* receiver) {
  Exclusive hold(lock_);
  if (started_) return MF_E_INVALIDREQUEST;
  // Without a format the resampler cannot be made: the user chose sound, so the start
  // fails rather than record a silent file.
  if (!captureFormat) return RECORD_E_AUDIO_NOT_FOUND;
  // Plain PCM has no extra bytes, so its cbSize is not relied on. An extensible format counts 18 +
  // 22 = 40 bytes.
  const size_t size = sizeof(WAVEFORMATEX) + (captureFormat->wFormatTag == WAVE_FORMAT_PCM ? 0 : captureFormat->cbSize);
  const auto format = media::readWaveFormat(reinterpret_cast<const uint8_t*>(captureFormat), size);
  if (!format) return RECORD_E_AUDIO_NOT_FOUND;

  HRESULT hr = findAacEncoder();
  if (SUCCEEDED(hr)) {
    inputStreamId_ = static_cast<DWORD>(-1);
    outputStreamId_ = static_cast<DWORD>(-1);
    hr = encoder_->GetStreamIDs(1, &inputStreamId_, 1, &outputStreamId_);
    // E_NOTIMPL is not a failure: it means the stream ids are simply numbered from 0.
    if (hr == E_NOTIMPL) {
      inputStreamId_ = 0;
      outputStreamId_ = 0;
      hr = S_OK;
    }
  }
  channels_ = 2;
  if (SUCCEEDED(hr)) hr = setAacTypes();
  if (SUCCEEDED(hr)) hr = encoder_->ProcessMessage(MFT_MESSAGE_NOTIFY_BEGIN_STREAMING, 0);
  if (FAILED(hr)) {
    release();
    return hr;
  }
  // Built once the encoder is ready to take frames. The callback holds this, so release() drops
  // the framer with the rest.
  resampler_ = std::make_unique<media::AudioFramer>(
      *format, [this](const int16_t* samples, int64_t time, int64_t duration) { encodeFrame(samples, time, duration); });
  format_ = *format;
  receiver_ = receiver;
  started_ = true;
  return S_OK;
}

void CAudioEncoder::onAudioSample(IMFSample* sample, int streamIndex) {
  Exclusive hold(lock_);
  // Packets that come before init or after stop are dropped.
  if (!started_ || !sample) return;
  streamIndex_ = streamIndex;
  LONGLONG time = 0;
  const bool hasTime = SUCCEEDED(sample->GetSampleTime(&time));
  IMFMediaBuffer* buffer = nullptr;
  if (FAILED(sample->ConvertToContiguousBuffer(&buffer))) return;
  BYTE* data = nullptr;
  DWORD length = 0;
  // The frame count rounds down: 7,060 bytes at 8 a frame are 882 frames.
  if (SUCCEEDED(buffer->Lock(&data, nullptr, &length))) {
    // Whole frames only; a ragged tail is left out.
    resampler_->push(data, length, length / format_.blockAlign, time, hasTime);
    buffer->Unlock();
  }
  buffer->Release();
}

void CAudioEncoder::encodeFrame(const int16_t* samples, int64_t time, int64_t duration) {
  const DWORD bytes = media::AudioFramer::kFrameSamples * media::AudioFramer::kChannels * sizeof(int16_t);
  IMFSample* input = nullptr;
  if (FAILED(sampleOfBytes(samples, bytes, &input))) return;
  input->SetSampleTime(time);
  input->SetSampleDuration(duration);
  HRESULT hr = encoder_->ProcessInput(inputStreamId_, input, 0);
  if (hr == MF_E_NOTACCEPTING) {
    // An encoder holding outputs: take them, then the frame goes in.
    takeOutputs();
    hr = encoder_->ProcessInput(inputStreamId_, input, 0);
  }
  input->Release();
  // A refused frame must leave no entry in frames_, or every later output would carry the time of
  // an earlier frame.
  if (FAILED(hr)) return;
  // Queued before the outputs are taken, as this frame's own output may come at once.
  frames_.push_back({time, duration});
  takeOutputs();
}

void CAudioEncoder::takeOutputs() {
  MFT_OUTPUT_STREAM_INFO info = {};
  if (FAILED(encoder_->GetOutputStreamInfo(outputStreamId_, &info))) return;
  const bool providesSamples =
      (info.dwFlags & (MFT_OUTPUT_STREAM_PROVIDES_SAMPLES | MFT_OUTPUT_STREAM_CAN_PROVIDE_SAMPLES)) != 0;
  for (;;) {
    MFT_OUTPUT_DATA_BUFFER output = {};
    output.dwStreamID = outputStreamId_;
    // A new sample for each round, because the receiver may have kept the last one.
    if (!providesSamples) {
      const DWORD size = info.cbSize != 0 ? info.cbSize : 8192;
      if (FAILED(sampleOfBytes(nullptr, size, &output.pSample))) return;
    }
    DWORD status = 0;
    const HRESULT hr = encoder_->ProcessOutput(0, 1, &output, &status);
    if (output.pEvents) output.pEvents->Release();
    if (FAILED(hr)) {
      // MF_E_TRANSFORM_NEED_MORE_INPUT: everything is out.
      if (output.pSample) output.pSample->Release();
      return;
    }
    IMFSample* encoded = output.pSample;
    if (!encoded) continue;
    // The frame's own time and length: the framer's times follow the packets (gaps,
    // drift), where the encoder only counts its samples.
    if (!frames_.empty()) {
      encoded->SetSampleTime(frames_.front().time);
      encoded->SetSampleDuration(frames_.front().duration);
      frames_.pop_front();
    }
    // The receiver must add a reference to keep the sample; ours ends on the next line.
    if (receiver_) receiver_->onEncodedSample(encoded, streamIndex_);
    encoded->Release();
  }
}

// The flush can still call encodeFrame, so encoder, queue and receiver stay in place until
// release() at the end. Without a successful init, or on a second call, only the harmless
// release() runs.
void CAudioEncoder::stop() {
  Exclusive hold(lock_);
  if (started_) {
    // The partial frame, then what the encoder holds, go to the receiver before the end.
    resampler_->flush();
    encoder_->ProcessMessage(MFT_MESSAGE_NOTIFY_END_OF_STREAM, 0);
    encoder_->ProcessMessage(MFT_MESSAGE_COMMAND_DRAIN, 0);
    takeOutputs();
    encoder_->ProcessMessage(MFT_MESSAGE_NOTIFY_END_STREAMING, 0);
  }
  release();
}

// Runs under the caller's lock, for stop and for a failed init. The receiver is only forgotten, as
// no reference to it was taken.
void CAudioEncoder::release() {
  started_ = false;
  releaseAndClear(encoder_);
  releaseAndClear(inputType_);
  releaseAndClear(outputType_);
  resampler_.reset();
  frames_.clear();
  receiver_ = nullptr;
}

}  // namespace quillora::record
