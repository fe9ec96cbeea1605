/*
 * Turns a wave format into a Media Foundation audio type: the format is parsed first, then each
 * attribute is set from the parsed values rather than the raw header. The caller owns the returned
 * reference.
 */
#include "record/audio/AudioInputType.h"

#include "platform/record/media/AudioFormat.h"

namespace quillora::record {

HRESULT captureInputType(const WAVEFORMATEX* format, IMFMediaType** type) {
  if (!format || !type) return E_POINTER;
  *type = nullptr;
  // A plain PCM header counts as 18 bytes whatever its cbSize says; an extensible one adds its 22
  // for 40.
  const size_t size = sizeof(WAVEFORMATEX) + (format->wFormatTag == WAVE_FORMAT_PCM ? 0 : format->cbSize);
  const auto read = media::readWaveFormat(reinterpret_cast<const uint8_t*>(format), size);
  if (!read) return MF_E_INVALIDMEDIATYPE;
  const GUID subtype = read->type == media::SampleType::Float32 ? MFAudioFormat_Float : MFAudioFormat_PCM;
  IMFMediaType* made = nullptr;
  HRESULT hr = MFCreateMediaType(&made);
  if (SUCCEEDED(hr)) hr = made->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio);
  if (SUCCEEDED(hr)) hr = made->SetGUID(MF_MT_SUBTYPE, subtype);
  if (SUCCEEDED(hr)) hr = made->SetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, media::sampleBytes(read->type) * 8);
  if (SUCCEEDED(hr)) hr = made->SetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, read->rate);
  if (SUCCEEDED(hr)) hr = made->SetUINT32(MF_MT_AUDIO_NUM_CHANNELS, read->channels);
  // Stereo float at 48000 Hz has blocks of 8 bytes, so 384000 bytes per second.
  if (SUCCEEDED(hr)) hr = made->SetUINT32(MF_MT_AUDIO_AVG_BYTES_PER_SECOND, read->rate * read->blockAlign);
  if (SUCCEEDED(hr)) hr = made->SetUINT32(MF_MT_AUDIO_BLOCK_ALIGNMENT, read->blockAlign);
  // The steps after a failure are skipped, so the first error is returned, the half-built type is
  // released and the caller's pointer stays null.
  if (FAILED(hr)) {
    if (made) made->Release();
    return hr;
  }
  *type = made;
  return S_OK;
}

}  // namespace quillora::record
