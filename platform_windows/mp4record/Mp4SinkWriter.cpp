/*
 * Turns configured streams of pictures and sound into one MP4 file. AddStream and
 * SetInputMediaType fill the Stream entries, BeginWriting builds encoders, tracks and the file
 * from them, WriteSample feeds them and Finalize drains them, with state_ refusing calls out of
 * that order. Raw pictures go through writeVideo and raw sound through the framer's callback; both
 * meet in encodeSample, whose outputs drainOutputs and writeEncoded pass to writer_. Input that is
 * already encoded goes from WriteSample straight to writer_. A failed file write is kept in
 * failure_, which stops later writing.
 */
#include "platform_windows/mp4record/Mp4SinkWriter.h"

#include <mferror.h>

#include <cstring>
#include <utility>

#include "platform/record/codec/AudioEncoder.h"
#include "platform/record/media/NalUnits.h"
#include "platform/record/media/Rgb32ToI420.h"
#include "platform_windows/mp4record/Win32FileSystem.h"

namespace quillora::record {

namespace {

// Fills width and height as it checks them; a size for which i420Size gives 0 is refused.
bool evenSize(IMFMediaType* type, UINT32& width, UINT32& height) {
  return SUCCEEDED(MFGetAttributeSize(type, MF_MT_FRAME_SIZE, &width, &height)) &&
         media::i420Size(static_cast<int32_t>(width), static_cast<int32_t>(height)) != 0;
}

// A missing key leaves GUID_NULL, which equals none of the types compared here, so such a media
// type ends up refused.
GUID guidOf(IMFMediaType* type, REFGUID key) {
  GUID value = GUID_NULL;
  type->GetGUID(key, &value);
  return value;
}

// A sample holding a copy of the bytes.
HRESULT makeSample(const uint8_t* data, size_t size, LONGLONG time, LONGLONG duration, IMFSample** sample) {
  // *sample must be null on entry: the cleanup below releases whatever it points to, even when the
  // failure came before MFCreateSample.
  IMFMediaBuffer* buffer = nullptr;
  HRESULT hr = MFCreateMemoryBuffer(static_cast<DWORD>(size), &buffer);
  if (FAILED(hr)) return hr;
  BYTE* bytes = nullptr;
  hr = buffer->Lock(&bytes, nullptr, nullptr);
  if (SUCCEEDED(hr)) {
    memcpy(bytes, data, size);
    buffer->Unlock();
    hr = buffer->SetCurrentLength(static_cast<DWORD>(size));
  }
  if (SUCCEEDED(hr)) hr = MFCreateSample(sample);
  if (SUCCEEDED(hr)) hr = (*sample)->AddBuffer(buffer);
  if (SUCCEEDED(hr)) hr = (*sample)->SetSampleTime(time);
  if (SUCCEEDED(hr) && duration > 0) hr = (*sample)->SetSampleDuration(duration);
  // The sample took its own reference in AddBuffer, so this one is dropped on success and failure
  // alike.
  buffer->Release();
  if (FAILED(hr) && *sample) {
    (*sample)->Release();
    *sample = nullptr;
  }
  return hr;
}

// The sound track of the recorder's own AAC encoder, whichever side encoded it: its
// priming is cut by the file's edit list.
mp4::AudioTrackFormat aacTrack(std::vector<uint8_t> audioSpecificConfig) {
  mp4::AudioTrackFormat format;
  format.audioSpecificConfig = std::move(audioSpecificConfig);
  format.primingSamples = codec::AudioEncoder::kPrimingSamples;
  return format;
}

}  // namespace

Mp4SinkWriter* Mp4SinkWriter::create(const std::string& path, std::shared_ptr<mp4::FileSystem> files) {
  if (!files) files = std::make_shared<Win32FileSystem>();
  return new Mp4SinkWriter(path, std::move(files));
}

Mp4SinkWriter::Mp4SinkWriter(const std::string& path, std::shared_ptr<mp4::FileSystem> files)
    : path_(path), files_(std::move(files)) {}

Mp4SinkWriter::~Mp4SinkWriter() { releaseEncoders(); }

STDMETHODIMP Mp4SinkWriter::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IMFSinkWriter) {
    *object = static_cast<IMFSinkWriter*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) Mp4SinkWriter::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

STDMETHODIMP_(ULONG) Mp4SinkWriter::Release() {
  // The count is copied to a local because the member is gone after delete.
  const LONG left = InterlockedDecrement(&references_);
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

// Adds the pictures refused here for their times to the file writer's own count; before
// BeginWriting succeeds there is no writer and only the first part exists.
uint64_t Mp4SinkWriter::droppedSamples() const { return dropped_ + (writer_ ? writer_->droppedSamples() : 0); }

STDMETHODIMP Mp4SinkWriter::AddStream(IMFMediaType* target, DWORD* index) {
  if (!target || !index) return E_POINTER;
  if (state_ != State::kConfiguring) return MF_E_INVALIDREQUEST;
  Stream stream;
  const GUID major = guidOf(target, MF_MT_MAJOR_TYPE);
  const GUID subtype = guidOf(target, MF_MT_SUBTYPE);
  if (major == MFMediaType_Video && subtype == MFVideoFormat_H264 && evenSize(target, stream.width, stream.height)) {
    stream.video = true;
  } else if (major == MFMediaType_Audio && subtype == MFAudioFormat_AAC &&
             MFGetAttributeUINT32(target, MF_MT_AUDIO_SAMPLES_PER_SECOND, 0) == codec::AudioEncoder::kRate &&
             MFGetAttributeUINT32(target, MF_MT_AUDIO_NUM_CHANNELS, 0) == codec::AudioEncoder::kChannels) {
    stream.video = false;
  } else {
    return MF_E_INVALIDMEDIATYPE;
  }
  // Every entry is either video or sound, so this keeps the list at two streams at most, and the
  // index handed out is the position in streams_.
  for (const Stream& s : streams_) {
    if (s.video == stream.video) return MF_E_INVALIDMEDIATYPE;  // one of each
  }
  *index = static_cast<DWORD>(streams_.size());
  streams_.push_back(std::move(stream));
  return S_OK;
}

STDMETHODIMP Mp4SinkWriter::SetInputMediaType(DWORD index, IMFMediaType* input, IMFAttributes*) {
  if (!input) return E_POINTER;
  if (state_ != State::kConfiguring) return MF_E_INVALIDREQUEST;
  if (index >= streams_.size()) return MF_E_INVALIDSTREAMNUMBER;
  Stream& stream = streams_[index];
  const GUID major = guidOf(input, MF_MT_MAJOR_TYPE);
  const GUID subtype = guidOf(input, MF_MT_SUBTYPE);
  if (stream.video) {
    UINT32 w = 0;
    UINT32 h = 0;
    // Sides end at 32767, so the int32 casts and the width * 4 stride in writeVideo cannot
    // overflow.
    if (major != MFMediaType_Video || FAILED(MFGetAttributeSize(input, MF_MT_FRAME_SIZE, &w, &h)) || w == 0 ||
        h == 0 || w > 0x7FFF || h > 0x7FFF) {
      return MF_E_INVALIDMEDIATYPE;
    }
    // Only RGB32 may differ in size from the output, as it alone is scaled on the way in; I420 is
    // copied and H.264 written unchanged, so both must match exactly.
    if (subtype == MFVideoFormat_RGB32) {
      stream.rgb32 = true;
    } else if ((subtype == MFVideoFormat_I420 || subtype == MFVideoFormat_IYUV) && w == stream.width &&
               h == stream.height) {
      stream.rgb32 = false;
    } else if (subtype == MFVideoFormat_H264 && w == stream.width && h == stream.height) {
      stream.encoded = true;  // an encoder's output (the hardware road): written as it comes
    } else {
      return MF_E_INVALIDMEDIATYPE;
    }
    UINT32 stride = 0;
    // The stride is signed but stored as a UINT32: -7680 reads back as 4294959616, and the cast
    // restores the sign. A missing, zero or negative stride means bottom row first.
    stream.bottomUp = !(SUCCEEDED(input->GetUINT32(MF_MT_DEFAULT_STRIDE, &stride)) && static_cast<INT32>(stride) > 0);
    stream.sourceWidth = w;
    stream.sourceHeight = h;
  } else {
    // The subtype says what the samples are, whatever the capture format claimed.
    media::AudioFormat format;
    const UINT32 bits = MFGetAttributeUINT32(input, MF_MT_AUDIO_BITS_PER_SAMPLE, 0);
    if (major != MFMediaType_Audio) return MF_E_INVALIDMEDIATYPE;
    if (subtype == MFAudioFormat_AAC) return setEncodedInput(stream, input);
    if (subtype == MFAudioFormat_Float && bits == 32) {
      format.type = media::SampleType::Float32;
    } else if (subtype == MFAudioFormat_PCM && (bits == 16 || bits == 24 || bits == 32)) {
      format.type = bits == 16 ? media::SampleType::Int16 : bits == 24 ? media::SampleType::Int24 : media::SampleType::Int32;
    } else {
      return MF_E_INVALIDMEDIATYPE;
    }
    format.rate = MFGetAttributeUINT32(input, MF_MT_AUDIO_SAMPLES_PER_SECOND, 0);
    format.channels = static_cast<uint16_t>(MFGetAttributeUINT32(input, MF_MT_AUDIO_NUM_CHANNELS, 0));
    // Without the attribute the samples are taken as tightly packed: 2 channels of 16 bits give 2
    // * 16 / 8 = 4 bytes. WriteSample divides by this value to count the audio frames.
    format.blockAlign = static_cast<uint16_t>(
        MFGetAttributeUINT32(input, MF_MT_AUDIO_BLOCK_ALIGNMENT, format.channels * bits / 8));
    if (!media::isUsable(format)) return MF_E_INVALIDMEDIATYPE;
    stream.audio = format;
  }
  stream.inputSet = true;
  return S_OK;
}

// The caller has already checked the major type and subtype. A missing rate or channel count reads
// as 0 and is refused, while a missing payload type reads as 0 and passes as raw AAC.
HRESULT Mp4SinkWriter::setEncodedInput(Stream& stream, IMFMediaType* input) {
  // Only what the stream writes itself: raw AAC frames (no ADTS) of 48 kHz stereo.
  if (MFGetAttributeUINT32(input, MF_MT_AUDIO_SAMPLES_PER_SECOND, 0) != codec::AudioEncoder::kRate ||
      MFGetAttributeUINT32(input, MF_MT_AUDIO_NUM_CHANNELS, 0) != codec::AudioEncoder::kChannels ||
      MFGetAttributeUINT32(input, MF_MT_AAC_PAYLOAD_TYPE, 0) != 0) {
    return MF_E_INVALIDMEDIATYPE;
  }
  // The AudioSpecificConfig follows the 12 bytes of HEAACWAVEINFO's own fields; a type
  // without one describes the encoder's own frames.
  UINT8 data[64] = {};
  UINT32 size = 0;
  // A 14-byte blob leaves a 2-byte config; with 12 bytes or fewer nothing follows the fields and
  // the encoder's own config is used.
  if (SUCCEEDED(input->GetBlob(MF_MT_USER_DATA, data, sizeof data, &size)) && size > 12) {
    stream.audioSpecificConfig.assign(data + 12, data + size);
  } else {
    const auto asc = codec::AudioEncoder::audioSpecificConfig();
    stream.audioSpecificConfig.assign(asc.begin(), asc.end());
  }
  stream.passThrough = true;
  // Set here as well, because SetInputMediaType returns straight from this call and never reaches
  // its own assignment.
  stream.inputSet = true;
  return S_OK;
}

// Activates the first encoder found for the output format, then sets the output type, the input
// type and begins streaming, in that order: Media Foundation's H.264 encoder wants its output type
// before its input type. After a failure the encoder may remain in the stream; BeginWriting then
// lets it go through releaseEncoders.
HRESULT Mp4SinkWriter::makeEncoder(Stream& stream) {
  MFT_REGISTER_TYPE_INFO input = {stream.video ? MFMediaType_Video : MFMediaType_Audio,
                                  stream.video ? MFVideoFormat_I420 : MFAudioFormat_PCM};
  MFT_REGISTER_TYPE_INFO output = {input.guidMajorType, stream.video ? MFVideoFormat_H264 : MFAudioFormat_AAC};
  IMFActivate** found = nullptr;
  UINT32 count = 0;
  // LOCALMFT too: the recorder's own encoders are registered in this process only. Any
  // input: the factories are registered for the capture's RGB32 and float, and the
  // encoders behind them take the I420 and PCM made here as well.
  HRESULT hr = MFTEnumEx(stream.video ? MFT_CATEGORY_VIDEO_ENCODER : MFT_CATEGORY_AUDIO_ENCODER,
                         MFT_ENUM_FLAG_SYNCMFT | MFT_ENUM_FLAG_LOCALMFT, nullptr, &output, &found, &count);
  if (FAILED(hr)) return hr;
  hr = count == 0 ? MF_E_TOPO_CODEC_NOT_FOUND : found[0]->ActivateObject(IID_PPV_ARGS(&stream.encoder));
  // Each activation object carries a reference and the array itself is the caller's to free,
  // whether or not the activation worked.
  for (UINT32 i = 0; i < count; ++i) found[i]->Release();
  CoTaskMemFree(found);
  if (FAILED(hr)) return hr;

  IMFMediaType* type = nullptr;
  hr = stream.encoder->GetOutputAvailableType(0, 0, &type);
  if (SUCCEEDED(hr) && stream.video) hr = MFSetAttributeSize(type, MF_MT_FRAME_SIZE, stream.width, stream.height);
  if (SUCCEEDED(hr)) hr = stream.encoder->SetOutputType(0, type, 0);
  if (type) type->Release();
  type = nullptr;
  if (SUCCEEDED(hr)) hr = MFCreateMediaType(&type);
  if (SUCCEEDED(hr)) {
    type->SetGUID(MF_MT_MAJOR_TYPE, input.guidMajorType);
    type->SetGUID(MF_MT_SUBTYPE, input.guidSubtype);
    if (stream.video) {
      MFSetAttributeSize(type, MF_MT_FRAME_SIZE, stream.width, stream.height);
      // The rate is only declared to the encoder; each picture still carries its own sample time.
      MFSetAttributeRatio(type, MF_MT_FRAME_RATE, 30, 1);
    } else {
      type->SetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, codec::AudioEncoder::kRate);
      type->SetUINT32(MF_MT_AUDIO_NUM_CHANNELS, codec::AudioEncoder::kChannels);
      type->SetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, 16);
      // Two channels of 2 bytes each, the layout the framer's callback delivers.
      type->SetUINT32(MF_MT_AUDIO_BLOCK_ALIGNMENT, 4);
    }
    hr = stream.encoder->SetInputType(0, type, 0);
    type->Release();
  }
  if (SUCCEEDED(hr)) hr = stream.encoder->ProcessMessage(MFT_MESSAGE_NOTIFY_BEGIN_STREAMING, 0);
  return hr;
}

// Works on a local writer and takes it over only after open() succeeds, so a failed start leaves
// writer_ null and the state at kConfiguring. Each failure past the first checks also releases the
// encoders and framers built so far.
STDMETHODIMP Mp4SinkWriter::BeginWriting() {
  if (state_ != State::kConfiguring || streams_.empty()) return MF_E_INVALIDREQUEST;
  for (const Stream& stream : streams_) {
    if (!stream.inputSet) return MF_E_INVALIDREQUEST;
  }
  // The writer gets the file system by reference; writer_ is declared after files_, so it is
  // destroyed first.
  auto writer = std::make_unique<mp4::FragmentedMp4Writer>(*files_);
  for (Stream& stream : streams_) {
    if (stream.passThrough) {
      stream.track = writer->addAudioTrack(aacTrack(stream.audioSpecificConfig));
      if (stream.track < 0) {
        releaseEncoders();
        return MF_E_INVALIDMEDIATYPE;
      }
      continue;
    }
    // H.264 input gets a track but no encoder, and the null encoder pointer later tells Finalize
    // to skip its drain.
    HRESULT hr = stream.encoded ? S_OK : makeEncoder(stream);
    if (SUCCEEDED(hr) && stream.video) {
      stream.track = writer->addVideoTrack(static_cast<int32_t>(stream.width), static_cast<int32_t>(stream.height));
    } else if (SUCCEEDED(hr)) {
      IMFMediaType* type = nullptr;
      // The encoder has its output type from makeEncoder by now, so the track is described by what
      // this encoder will really produce. A blob of 12 bytes or fewer leaves track at -1, which is
      // turned into a refusal below.
      hr = stream.encoder->GetOutputCurrentType(0, &type);
      UINT8 data[64] = {};
      UINT32 size = 0;
      // The AudioSpecificConfig follows the 12 bytes of HEAACWAVEINFO's own fields.
      if (SUCCEEDED(hr)) hr = type->GetBlob(MF_MT_USER_DATA, data, sizeof data, &size);
      if (type) type->Release();
      if (SUCCEEDED(hr) && size > 12) {
        stream.track = writer->addAudioTrack(aacTrack(std::vector<uint8_t>(data + 12, data + size)));
      }
      if (SUCCEEDED(hr) && stream.track >= 0) {
        // The callback keeps a reference to the Stream inside streams_, so the vector must not
        // grow while a framer exists: AddStream works only while configuring, and a failed start
        // drops the framers. The callback returns nothing, so an encoding error goes into
        // failure_, where WriteSample and Finalize look for it, and later frames are skipped.
        stream.framer = std::make_unique<media::AudioFramer>(
            stream.audio, [this, &stream](const int16_t* samples, int64_t time, int64_t duration) {
              if (failure_ == S_OK) {
                // Each sample frame is 4 bytes: two channels of int16_t.
                const HRESULT result = encode(stream, reinterpret_cast<const uint8_t*>(samples),
                                              media::AudioFramer::kFrameSamples * 4, time, duration);
                // fromStatus may already have stored kWriteFailed during encode(), and the first
                // failure is the one to keep.
                if (FAILED(result) && failure_ == S_OK) failure_ = result;
              }
            });
      }
    }
    if (SUCCEEDED(hr) && stream.track < 0) hr = MF_E_INVALIDMEDIATYPE;
    if (FAILED(hr)) {
      releaseEncoders();
      return hr;
    }
  }
  // Opened last, once every encoder and track exists. Only the system's own file system can tell
  // why it failed: Win32 error 5 becomes 0x80070005, while another implementation gives E_FAIL.
  if (!writer->open(path_)) {
    releaseEncoders();
    const auto* system = dynamic_cast<Win32FileSystem*>(files_.get());
    return system && system->lastError() ? HRESULT_FROM_WIN32(system->lastError()) : E_FAIL;
  }
  writer_ = std::move(writer);
  state_ = State::kWriting;
  return S_OK;
}

// A dropped sample counts as success for the caller. Only kFailed is remembered in failure_; the
// other refusals concern the one call and leave the writer usable.
HRESULT Mp4SinkWriter::fromStatus(mp4::WriteStatus status) {
  switch (status) {
    case mp4::WriteStatus::kWritten:
    case mp4::WriteStatus::kDropped:
      return S_OK;
    case mp4::WriteStatus::kFailed:
      failure_ = kWriteFailed;
      return failure_;
    case mp4::WriteStatus::kNotStarted:
      return MF_E_INVALIDREQUEST;
    case mp4::WriteStatus::kBadArgument:
      break;
  }
  return E_INVALIDARG;
}

HRESULT Mp4SinkWriter::writeEncoded(Stream& stream, IMFSample* sample) {
  IMFMediaBuffer* buffer = nullptr;
  HRESULT hr = sample->ConvertToContiguousBuffer(&buffer);
  if (FAILED(hr)) return hr;
  BYTE* data = nullptr;
  DWORD size = 0;
  LONGLONG time = 0;
  // An encoder output without a time is written at 0 rather than failing the stream.
  if (FAILED(sample->GetSampleTime(&time))) time = 0;
  hr = buffer->Lock(&data, nullptr, &size);
  if (SUCCEEDED(hr)) {
    if (stream.video) {
      const media::LengthPrefixed units = media::toLengthPrefixed(data, size, sps_, pps_);
      if (!units.sample.empty()) {
        // The parameter sets go to the writer before the sample that may depend on them. An output
        // with no sample data left after the conversion writes nothing and still succeeds.
        writer_->setParameterSets(sps_, pps_);
        hr = fromStatus(writer_->writeSample(stream.track, time, units.sample.data(), units.sample.size(), units.keyFrame));
      }
    } else if (size > 0) {
      // Every AAC frame is marked as a key frame, since decoding can start at any of them.
      hr = fromStatus(writer_->writeSample(stream.track, time, data, size, true));
    }
    buffer->Unlock();
  }
  buffer->Release();
  return hr;
}

// Collects outputs until the encoder asks for more input, the one way this ends in success. No
// sample is supplied in out, so the encoder must provide its own, and the reference it hands over
// is released here after writing.
HRESULT Mp4SinkWriter::drainOutputs(Stream& stream) {
  for (;;) {
    MFT_OUTPUT_DATA_BUFFER out = {};
    DWORD status = 0;
    const HRESULT hr = stream.encoder->ProcessOutput(0, 1, &out, &status);
    if (hr == MF_E_TRANSFORM_NEED_MORE_INPUT) return S_OK;
    if (out.pEvents) out.pEvents->Release();
    if (FAILED(hr)) return hr;
    // A success without a sample is no end: the encoder is simply asked again.
    if (!out.pSample) continue;
    const HRESULT written = writeEncoded(stream, out.pSample);
    out.pSample->Release();
    if (FAILED(written)) return written;
  }
}

// The sample starts out null, as makeSample requires, and its reference passes to encodeSample, so
// nothing is released here.
HRESULT Mp4SinkWriter::encode(Stream& stream, const uint8_t* data, size_t size, LONGLONG time, LONGLONG duration) {
  IMFSample* sample = nullptr;
  HRESULT hr = makeSample(data, size, time, duration, &sample);
  if (FAILED(hr)) return hr;
  return encodeSample(stream, sample);
}

HRESULT Mp4SinkWriter::encodeSample(Stream& stream, IMFSample* sample) {
  HRESULT hr = stream.encoder->ProcessInput(0, sample, 0);
  // A full encoder takes nothing until its outputs are collected, so they are drained and the same
  // sample is offered once more; a second refusal is returned as an error.
  if (hr == MF_E_NOTACCEPTING) {
    hr = drainOutputs(stream);
    if (SUCCEEDED(hr)) hr = stream.encoder->ProcessInput(0, sample, 0);
  }
  // Released on every path, but only after the last attempt. An encoder that keeps the sample
  // holds its own reference, which also keeps the picture's buffer from being reused by the pool.
  sample->Release();
  if (SUCCEEDED(hr)) hr = drainOutputs(stream);
  return hr;
}

HRESULT Mp4SinkWriter::writeVideo(Stream& stream, const BYTE* data, DWORD size, LONGLONG time) {
  // With times 0, 333333, 333333 the third picture is dropped and S_OK returned, so the caller
  // goes on. anyVideo lets a first picture at time 0 through, which would otherwise equal the
  // initial lastVideoTime.
  if (stream.anyVideo && time <= stream.lastVideoTime) {
    ++dropped_;
    return S_OK;
  }
  const size_t bytes = media::i420Size(static_cast<int32_t>(stream.width), static_cast<int32_t>(stream.height));
  // I420 takes one and a half bytes a pixel, so 1920 x 1080 needs 3110400 bytes; extra bytes are
  // ignored. For RGB32 the size is handed to the converter, whose refusal becomes E_INVALIDARG.
  if (!stream.rgb32 && size < bytes) return E_INVALIDARG;
  // The picture goes once into a buffer used again frame after frame: converted there
  // from RGB32, or copied there from I420.
  if (!stream.pictures || stream.pictures->size() != bytes) {
    stream.pictures = std::make_unique<MediaBufferPool>(
        [](DWORD length, IMFMediaBuffer** buffer) { return MFCreateMemoryBuffer(length, buffer); },
        static_cast<DWORD>(bytes));
  }
  IMFMediaBuffer* buffer = nullptr;
  HRESULT hr = stream.pictures->take(&buffer);
  if (FAILED(hr)) return hr;
  BYTE* out = nullptr;
  hr = buffer->Lock(&out, nullptr, nullptr);
  if (SUCCEEDED(hr)) {
    if (stream.rgb32) {
      media::Rgb32Picture source;
      source.pixels = data;
      source.size = size;
      source.width = static_cast<int32_t>(stream.sourceWidth);
      source.height = static_cast<int32_t>(stream.sourceHeight);
      // Rows are taken as packed without padding: 1920 pixels make 7680 bytes. The stride of the
      // input type decides only the row order.
      source.stride = source.width * 4;
      source.bottomUp = stream.bottomUp;
      if (!media::rgb32ToI420(source, static_cast<int32_t>(stream.width), static_cast<int32_t>(stream.height), out,
                              bytes)) {
        hr = E_INVALIDARG;
      }
    } else {
      memcpy(out, data, bytes);
    }
    buffer->Unlock();
  }
  IMFSample* sample = nullptr;
  if (SUCCEEDED(hr)) hr = MFCreateSample(&sample);
  if (SUCCEEDED(hr)) hr = sample->AddBuffer(buffer);
  if (SUCCEEDED(hr)) hr = sample->SetSampleTime(time);
  // From here the sample alone keeps the buffer from the pool; once the sample is gone, take() can
  // hand the buffer out again.
  buffer->Release();
  if (FAILED(hr)) {
    if (sample != nullptr) sample->Release();
    return hr;
  }
  // Recorded only when the picture is ready for the encoder, so one that failed to convert does
  // not cause the next with the same time to be dropped.
  stream.anyVideo = true;
  stream.lastVideoTime = time;
  return encodeSample(stream, sample);
}

STDMETHODIMP Mp4SinkWriter::WriteSample(DWORD index, IMFSample* sample) {
  // Checked before the state and the arguments, so after a failure every call gets the same
  // answer.
  if (failure_ != S_OK) return failure_;
  if (state_ != State::kWriting) return MF_E_INVALIDREQUEST;
  if (index >= streams_.size()) return MF_E_INVALIDSTREAMNUMBER;
  if (!sample) return E_POINTER;
  Stream& stream = streams_[index];
  LONGLONG time = 0;
  if (FAILED(sample->GetSampleTime(&time))) return MF_E_NO_SAMPLE_TIMESTAMP;
  if (time < 0) return E_INVALIDARG;
  IMFMediaBuffer* buffer = nullptr;
  HRESULT hr = sample->ConvertToContiguousBuffer(&buffer);
  if (FAILED(hr)) return hr;
  BYTE* data = nullptr;
  DWORD size = 0;
  hr = buffer->Lock(&data, nullptr, &size);
  if (SUCCEEDED(hr)) {
    if (size == 0) {
      hr = E_INVALIDARG;
    } else if (stream.video && stream.encoded) {
      // Encoded pictures never pass through writeVideo, so the same rule about times is applied
      // here.
      if (stream.anyVideo && time <= stream.lastVideoTime) {
        ++dropped_;
      } else {
        stream.anyVideo = true;
        stream.lastVideoTime = time;
        const media::LengthPrefixed units = media::toLengthPrefixed(data, size, sps_, pps_);
        if (!units.sample.empty()) {
          writer_->setParameterSets(sps_, pps_);
          hr = fromStatus(writer_->writeSample(stream.track, time, units.sample.data(), units.sample.size(),
                                               units.keyFrame));
        }
      }
    } else if (stream.video) {
      hr = writeVideo(stream, data, size, time);
    } else if (stream.passThrough) {
      hr = fromStatus(writer_->writeSample(stream.track, time, data, size, true));
    } else {
      // Whole frames only: 3840 bytes at a block alignment of 8 are 480 frames, and a remainder is
      // not counted.
      const uint32_t frames = size / stream.audio.blockAlign;
      hr = stream.framer->push(data, size, frames, time) ? S_OK : E_INVALIDARG;
    }
    buffer->Unlock();
  }
  buffer->Release();
  // Errors from the framer's callback show up only in failure_, so it is read again and takes
  // precedence over hr. A video encoder's error, by contrast, is returned for this call and not
  // remembered.
  if (failure_ != S_OK) return failure_;
  return hr;
}

STDMETHODIMP Mp4SinkWriter::Finalize() {
  if (failure_ != S_OK) {
    releaseEncoders();
    return failure_;
  }
  if (state_ != State::kWriting) return MF_E_INVALIDREQUEST;
  // Set before draining, so a second call is refused even if this one fails.
  state_ = State::kFinalized;
  HRESULT hr = failure_;
  for (Stream& stream : streams_) {
    if (FAILED(hr)) break;
    // The framer is flushed before the encoder is drained, since its last samples still have to go
    // through that encoder; what goes wrong there is picked up from failure_.
    if (stream.framer) stream.framer->flush();
    hr = failure_;
    if (stream.encoder == nullptr) continue;  // the caller's encoder drained already
    if (SUCCEEDED(hr)) hr = stream.encoder->ProcessMessage(MFT_MESSAGE_COMMAND_DRAIN, 0);
    if (SUCCEEDED(hr)) hr = drainOutputs(stream);
  }
  // The file is completed only when every stream drained without error, as the last frames must be
  // written before it closes.
  if (SUCCEEDED(hr)) hr = fromStatus(writer_->finalize());
  releaseEncoders();
  return hr;
}

// Can be called repeatedly, as failed starts, Finalize and the destructor do: framers are reset
// and encoder pointers nulled. The framer goes first because its callback feeds the encoder. After
// Finalize, WriteSample is stopped by the state or failure_ before it could use these null
// pointers.
void Mp4SinkWriter::releaseEncoders() {
  for (Stream& stream : streams_) {
    stream.framer.reset();
    if (stream.encoder) {
      stream.encoder->ProcessMessage(MFT_MESSAGE_NOTIFY_END_STREAMING, 0);
      stream.encoder->Release();
      stream.encoder = nullptr;
    }
  }
}

}  // namespace quillora::record
