/*
 * Gathers 16-bit PCM of any packet length into fixed frames and passes each full frame to the AAC
 * encoder. The base class calls start before the first encode, then encode for each input;
 * encodeFrame sends the results to the base's queue through emit. frame_ carries leftover samples
 * from one input to the next, and start_ with frames_ sets the time of every frame, so all three
 * must be kept in step.
 */
#include "platform_windows/mp4record/AacEncoderTransform.h"

#include <cstring>

#include "platform/record/media/SampleTime.h"

namespace quillora::record {

namespace {

constexpr UINT32 kRate = codec::AudioEncoder::kRate;
constexpr UINT32 kChannels = codec::AudioEncoder::kChannels;
constexpr UINT32 kFrameValues = codec::AudioEncoder::kFrameSamples * kChannels;

HRESULT audioType(const GUID& subtype, IMFMediaType** type) {
  HRESULT hr = MFCreateMediaType(type);
  if (SUCCEEDED(hr)) hr = (*type)->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio);
  if (SUCCEEDED(hr)) hr = (*type)->SetGUID(MF_MT_SUBTYPE, subtype);
  if (SUCCEEDED(hr)) hr = (*type)->SetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, kRate);
  if (SUCCEEDED(hr)) hr = (*type)->SetUINT32(MF_MT_AUDIO_NUM_CHANNELS, kChannels);
  if (SUCCEEDED(hr)) hr = (*type)->SetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, 16);
  if (FAILED(hr) && *type) {
    (*type)->Release();
    *type = nullptr;
  }
  return hr;
}

// A missing rate or channel count reads as 0 and fails the comparison, while a missing sample
// width counts as 16 bits and passes.
bool isAudio(IMFMediaType* type, const GUID& subtype) {
  GUID major = {};
  GUID sub = {};
  return SUCCEEDED(type->GetGUID(MF_MT_MAJOR_TYPE, &major)) && major == MFMediaType_Audio &&
         SUCCEEDED(type->GetGUID(MF_MT_SUBTYPE, &sub)) && sub == subtype &&
         MFGetAttributeUINT32(type, MF_MT_AUDIO_SAMPLES_PER_SECOND, 0) == kRate &&
         MFGetAttributeUINT32(type, MF_MT_AUDIO_NUM_CHANNELS, 0) == kChannels &&
         MFGetAttributeUINT32(type, MF_MT_AUDIO_BITS_PER_SAMPLE, 16) == 16;
}

}  // namespace

HRESULT AacEncoderTransform::inputType(DWORD index, IMFMediaType** type) {
  if (index > 0) return MF_E_NO_MORE_TYPES;
  HRESULT hr = audioType(MFAudioFormat_PCM, type);
  if (SUCCEEDED(hr)) (*type)->SetUINT32(MF_MT_AUDIO_BLOCK_ALIGNMENT, kChannels * 2);
  if (SUCCEEDED(hr)) (*type)->SetUINT32(MF_MT_AUDIO_AVG_BYTES_PER_SECOND, kRate * kChannels * 2);
  return hr;
}

HRESULT AacEncoderTransform::outputType(DWORD index, IMFMediaType** type) {
  if (index > 0) return MF_E_NO_MORE_TYPES;
  HRESULT hr = audioType(MFAudioFormat_AAC, type);
  if (FAILED(hr)) return hr;
  (*type)->SetUINT32(MF_MT_AUDIO_AVG_BYTES_PER_SECOND, codec::AudioEncoder::kBitRate / 8);
  (*type)->SetUINT32(MF_MT_AAC_PAYLOAD_TYPE, 0);  // raw frames
  (*type)->SetUINT32(MF_MT_AAC_AUDIO_PROFILE_LEVEL_INDICATION, 0x29);
  // The HEAACWAVEINFO fields after WAVEFORMATEX (payload 0, profile 0x29), then the
  // AudioSpecificConfig.
  const auto asc = codec::AudioEncoder::audioSpecificConfig();
  // The multi-byte fields are little-endian, so the profile is the pair 0x29, 0. Twelve bytes of
  // fields and two of configuration make the 14.
  const uint8_t userData[14] = {0, 0, 0x29, 0, 0, 0, 0, 0, 0, 0, 0, 0, asc[0], asc[1]};
  (*type)->SetBlob(MF_MT_USER_DATA, userData, sizeof userData);
  return S_OK;
}

HRESULT AacEncoderTransform::checkInput(IMFMediaType* type) {
  return isAudio(type, MFAudioFormat_PCM) ? S_OK : MF_E_INVALIDMEDIATYPE;
}

HRESULT AacEncoderTransform::checkOutput(IMFMediaType* type) {
  if (!isAudio(type, MFAudioFormat_AAC)) return MF_E_INVALIDMEDIATYPE;
  // A type that names no bitrate is taken as having the one this encoder gives; any other rate is
  // refused.
  const UINT32 bytes = MFGetAttributeUINT32(type, MF_MT_AUDIO_AVG_BYTES_PER_SECOND, codec::AudioEncoder::kBitRate / 8);
  return bytes == codec::AudioEncoder::kBitRate / 8 ? S_OK : MF_E_INVALIDMEDIATYPE;
}

// start_ needs no reset here, because clearing anchored_ makes the next encode write it.
bool AacEncoderTransform::start() {
  frame_.clear();
  anchored_ = false;
  frames_ = 0;
  return encoder_.open();
}

// Samples short of a full frame are dropped here, so a caller that wants them must drain before it
// flushes or changes a type.
void AacEncoderTransform::stop() {
  encoder_.close();
  frame_.clear();
  anchored_ = false;
}

HRESULT AacEncoderTransform::encodeFrame() {
  if (!encoder_.encode(frame_.data(), aac_)) return E_FAIL;
  frame_.clear();
  const uint32_t n = codec::AudioEncoder::kFrameSamples;
  // The time comes from the start and the frame's index, not from adding up earlier durations, so
  // frames_ may grow only after both calls have used it.
  const HRESULT hr = emit(aac_.data(), aac_.size(), media::audioFrameTime(start_, frames_, n, kRate),
                          media::audioFrameDuration(frames_, n, kRate), true);
  ++frames_;
  return hr;
}

HRESULT AacEncoderTransform::encode(const uint8_t* data, DWORD size, LONGLONG time, bool hasTime, LONGLONG) {
  // Only whole stereo pairs of 4 bytes are taken; half a pair would shift left and right for all
  // the samples after it.
  if (size % (kChannels * 2) != 0) return E_INVALIDARG;
  if (!anchored_) {
    // Only the first input's time counts. Later times are ignored, so a gap between inputs does
    // not show in the output times.
    start_ = hasTime ? time : 0;
    anchored_ = true;
  }
  const auto* samples = reinterpret_cast<const int16_t*>(data);
  const size_t count = size / 2;
  for (size_t at = 0; at < count;) {
    // Takes what the frame still lacks or what the input still has, whichever is less. With frames
    // of 2048 values and packets of 960, the third packet gives 128 values to finish the frame and
    // its other 832 begin the next.
    const size_t take = std::min<size_t>(kFrameValues - frame_.size(), count - at);
    frame_.insert(frame_.end(), samples + at, samples + at + take);
    at += take;
    if (frame_.size() == kFrameValues) {
      const HRESULT hr = encodeFrame();
      if (FAILED(hr)) return hr;
    }
  }
  return S_OK;
}

void AacEncoderTransform::drainEncoder() {
  // With nothing left over no frame is made, so a drain on a frame boundary adds no silence. With
  // 832 values left, 1216 zeros fill the frame.
  if (frame_.empty()) return;
  frame_.resize(kFrameValues, 0);
  encodeFrame();
}

}  // namespace quillora::record
