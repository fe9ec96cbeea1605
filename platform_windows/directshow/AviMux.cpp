/*
 * Turns the samples of two input pins into one AVI file, written through the IStream of the pin
 * connected downstream. Pause from the stopped state builds the sink and the writer from the
 * connected media types; the input pins then pass each accepted sample to receive. finishFile
 * closes the file once, whether the end of the streams, Stop, a failed write or the destructor
 * gets there first. writeLock_ guards the writer against the streaming threads; Pause and Stop
 * take filterLock_ before it.
 */
#include "platform_windows/directshow/AviMux.h"

#include <amvideo.h>
#include <evcode.h>
#include <mmreg.h>
#include <uuids.h>

#include <cstddef>

#include "platform_windows/directshow/MediaFormats.h"

namespace quillora::directshow {
namespace {
// {371D0A19-1284-47AB-B240-C05BE7F7CDFC}
const CLSID kAviMuxClsid = {0x371d0a19, 0x1284, 0x47ab, {0xb2, 0x40, 0xc0, 0x5b, 0xe7, 0xf7, 0xcd, 0xfc}};
// In units of 100 nanoseconds, as AvgTimePerFrame is.
constexpr int64_t kDefaultFrameDuration = 333333;  // a source that gives none: 30 frames a second

// The size is checked before the cast, so a caller may read the whole header, but not what follows
// it. The result points into type and lasts only as long as its format block.
const VIDEOINFOHEADER* videoInfo(const CMediaType& type) {
  if (type.majortype != MEDIATYPE_Video || type.formattype != FORMAT_VideoInfo || type.pbFormat == nullptr ||
      type.cbFormat < sizeof(VIDEOINFOHEADER)) {
    return nullptr;
  }
  return reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat);
}

// Only the size of a PCMWAVEFORMAT is required, so cbSize must not be read through the result.
const WAVEFORMATEX* pcmFormat(const CMediaType& type) {
  if (type.majortype != MEDIATYPE_Audio || type.subtype != MEDIASUBTYPE_PCM || type.formattype != FORMAT_WaveFormatEx ||
      type.pbFormat == nullptr || type.cbFormat < sizeof(PCMWAVEFORMAT)) {
    return nullptr;
  }
  const auto* wave = reinterpret_cast<const WAVEFORMATEX*>(type.pbFormat);
  // For 16-bit stereo the block must be 2 * (16 / 8) = 4 bytes. Refusing zero channels also keeps
  // nBlockAlign from being zero, which receive divides by.
  if (wave->wFormatTag != WAVE_FORMAT_PCM || (wave->wBitsPerSample != 8 && wave->wBitsPerSample != 16) ||
      wave->nChannels == 0 || wave->nSamplesPerSec == 0 ||
      wave->nBlockAlign != wave->nChannels * (wave->wBitsPerSample / 8)) {
    return nullptr;
  }
  return wave;
}

// The three masks after the header of a BI_BITFIELDS type, when the format holds them.
const uint32_t* type16Masks(const CMediaType& type) {
  // Reads pbFormat without a check, so call it only for a type videoInfo has accepted. The 12
  // bytes are three masks of 4 bytes each.
  if (type.cbFormat < sizeof(VIDEOINFOHEADER) + 12) return nullptr;
  return reinterpret_cast<const uint32_t*>(&reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat)->bmiHeader + 1);
}

}  // namespace

CAviMuxInputPin::CAviMuxInputPin(CAviMux* mux, CCritSec* lock, bool sound)
    : CBaseInputPin(sound ? L"Sound" : L"Video", mux, lock), mux_(mux), sound_(sound) {}

HRESULT CAviMuxInputPin::CheckMediaType(const CMediaType* type) {
  if (type == nullptr) return E_POINTER;
  if (sound_) return pcmFormat(*type) != nullptr ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  const VIDEOINFOHEADER* info = videoInfo(*type);
  if (info == nullptr) return VFW_E_TYPE_NOT_ACCEPTED;
  const BITMAPINFOHEADER& bitmap = info->bmiHeader;
  // A negative height passes, since it marks a top-down picture; only zero is refused.
  if (bitmap.biWidth <= 0 || bitmap.biHeight == 0 || bitmap.biBitCount == 0 || GetBitmapSize(&bitmap) == 0) {
    return VFW_E_TYPE_NOT_ACCEPTED;
  }
  return S_OK;
}

STDMETHODIMP CAviMuxInputPin::Receive(IMediaSample* sample) {
  const HRESULT hr = CBaseInputPin::Receive(sample);
  // Anything but S_OK ends here, S_FALSE included, so a sample the base turns away is not written.
  if (hr != S_OK) return hr;
  return mux_->receive(sound_, sample);
}

STDMETHODIMP CAviMuxInputPin::EndOfStream() {
  // An end that comes while the pin is not streaming is swallowed and does not count towards
  // closing the file.
  if (CheckStreaming() != S_OK) return S_OK;
  // Set before the call, because endOfStream reads the flags of both pins: whichever pin ends last
  // finds both set.
  ended_ = true;
  mux_->endOfStream();
  return S_OK;
}

CAviMuxOutputPin::CAviMuxOutputPin(CAviMux* mux, CCritSec* lock) : CBaseOutputPin(L"AVI Out", mux, lock) {}

CAviMuxOutputPin::~CAviMuxOutputPin() {
  if (stream_ != nullptr) stream_->Release();
}

HRESULT CAviMuxOutputPin::CheckMediaType(const CMediaType* type) {
  if (type == nullptr) return E_POINTER;
  return type->majortype == MEDIATYPE_Stream && type->subtype == MEDIASUBTYPE_Avi ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CAviMuxOutputPin::GetMediaType(int position, CMediaType* type) {
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  type->Clear();
  type->majortype = MEDIATYPE_Stream;
  type->subtype = MEDIASUBTYPE_Avi;
  type->formattype = FORMAT_None;
  type->bFixedSizeSamples = FALSE;
  type->lSampleSize = 1;
  return S_OK;
}

HRESULT CAviMuxOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  if (allocator == nullptr || request == nullptr) return E_POINTER;
  // The file is written through the writer's IStream; the samples are never used.
  ALLOCATOR_PROPERTIES wanted = *request;
  // A request of all zeros becomes one buffer of 16 bytes with alignment 1; larger wishes are
  // kept.
  if (wanted.cBuffers < 1) wanted.cBuffers = 1;
  if (wanted.cbBuffer < 16) wanted.cbBuffer = 16;
  if (wanted.cbAlign < 1) wanted.cbAlign = 1;
  return SetAllocatorProperties(allocator, wanted);
}

HRESULT CAviMuxOutputPin::CompleteConnect(IPin* receivePin) {
  const HRESULT hr = CBaseOutputPin::CompleteConnect(receivePin);
  if (FAILED(hr)) return hr;
  if (stream_ != nullptr) stream_->Release();
  stream_ = nullptr;
  // A peer without an IStream fails the connection, since the file could not be written through
  // it.
  if (FAILED(receivePin->QueryInterface(IID_IStream, reinterpret_cast<void**>(&stream_)))) {
    stream_ = nullptr;
    return E_NOINTERFACE;
  }
  return S_OK;
}

HRESULT CAviMuxOutputPin::BreakConnect() {
  if (stream_ != nullptr) stream_->Release();
  stream_ = nullptr;
  return CBaseOutputPin::BreakConnect();
}

CAviMux::CAviMux() : CBaseFilter(L"AVI multiplexer", &filterLock_, kAviMuxClsid) {
  video_ = std::make_unique<CAviMuxInputPin>(this, &filterLock_, false);
  sound_ = std::make_unique<CAviMuxInputPin>(this, &filterLock_, true);
  out_ = std::make_unique<CAviMuxOutputPin>(this, &filterLock_);
}

CAviMux::~CAviMux() {
  // Closes a file still open when the filter goes, while the output pin and its stream still
  // exist.
  CAutoLock lock(&writeLock_);
  finishFile();
}

CAviMux* CAviMux::create() {
  auto* mux = new CAviMux();
  mux->AddRef();
  return mux;
}

CBasePin* CAviMux::GetPin(int index) {
  switch (index) {
    case 0: return video_.get();
    case 1: return sound_.get();
    case 2: return out_.get();
    default: return nullptr;
  }
}

STDMETHODIMP CAviMux::Pause() {
  CAutoLock lock(&filterLock_);
  // Read before the base changes the state: a pause from running must carry on with the open file,
  // not start a new one.
  const bool starting = IsStopped();
  HRESULT hr = CBaseFilter::Pause();
  if (FAILED(hr) || !starting) return hr;
  {
    CAutoLock write(&writeLock_);
    hr = startFile();
  }
  // The base's Stop is enough: startFile has either opened nothing or already closed what it
  // opened.
  if (FAILED(hr)) CBaseFilter::Stop();
  return hr;
}

STDMETHODIMP CAviMux::Stop() {
  CAutoLock lock(&filterLock_);
  const HRESULT hr = CBaseFilter::Stop();
  CAutoLock write(&writeLock_);
  // Samples that still arrive after this are turned away by finished_ in receive.
  finishFile();
  return hr;
}

HRESULT CAviMux::startFile() {
  // Video is required and sound optional. The output pin has a stream only while it is connected.
  if (!video_->IsConnected() || out_->stream() == nullptr) return VFW_E_NOT_CONNECTED;
  const VIDEOINFOHEADER* info = videoInfo(video_->CurrentMediaType());
  if (info == nullptr) return VFW_E_TYPE_NOT_ACCEPTED;
  const BITMAPINFOHEADER& bitmap = info->bmiHeader;
  avi::VideoFormat video;
  video.width = bitmap.biWidth;
  video.height = bitmap.biHeight;
  video.bitCount = bitmap.biBitCount;
  // Masks that are not the default (5-5-5 at 16 bits) stay in the stream format: 5-6-5.
  const uint32_t* typeMasks = type16Masks(video_->CurrentMediaType());
  // The 5-6-5 masks 0xF800, 0x07E0 and 0x001F differ from the default and are kept. At other
  // depths masks is false.
  const bool masks = bitmap.biCompression == BI_BITFIELDS && bitmap.biBitCount == 16 && typeMasks != nullptr &&
                     !(typeMasks[0] == 0x7C00 && typeMasks[1] == 0x03E0 && typeMasks[2] == 0x001F);
  // BI_BITFIELDS without kept masks is written as BI_RGB, which means 5-5-5 at 16 bits.
  video.compression = bitmap.biCompression == BI_BITFIELDS && !masks ? BI_RGB : bitmap.biCompression;
  // The masks travel as the palette, since both stand right after the bitmap header.
  if (masks) video.palette.assign(typeMasks, typeMasks + 3);
  video.imageSize = GetBitmapSize(&bitmap);
  video.frameDuration = info->AvgTimePerFrame > 0 ? info->AvgTimePerFrame : kDefaultFrameDuration;
  if (bitmap.biBitCount <= 8) {
    // The colour table after the header, as far as the format block holds it.
    const CMediaType& type = video_->CurrentMediaType();
    // A format block of 1112 bytes offers (1112 - 48 - 40) / 4 = 256 colours. videoInfo has made
    // sure of the full header, so the subtraction cannot go below zero.
    const size_t offered = (type.cbFormat - offsetof(VIDEOINFOHEADER, bmiHeader) - sizeof(BITMAPINFOHEADER)) / 4;
    // Zero biClrUsed means the full table: 16 colours at 4 bits, 256 at 8.
    size_t colours = bitmap.biClrUsed != 0 ? bitmap.biClrUsed : size_t{1} << bitmap.biBitCount;
    if (colours > offered) colours = offered;
    const auto* table = reinterpret_cast<const uint32_t*>(&info->bmiHeader + 1);
    video.palette.assign(table, table + colours);
  }

  avi::AudioFormat audio;
  const WAVEFORMATEX* wave = sound_->IsConnected() ? pcmFormat(sound_->CurrentMediaType()) : nullptr;
  if (wave != nullptr) {
    audio.channels = wave->nChannels;
    audio.samplesPerSec = wave->nSamplesPerSec;
    audio.bitsPerSample = wave->wBitsPerSample;
  }
  // Left over from the previous run, these flags would let the new file close too early.
  video_->setEnded(false);
  sound_->setEnded(false);
  failed_ = false;
  frames_ = 0;
  // The sink comes first, because the writer is built on a reference to it.
  sink_ = std::make_unique<StreamAviSink>(out_->stream());
  writer_ = std::make_unique<avi::AviWriter>(*sink_, video, wave != nullptr ? &audio : nullptr);
  // Cleared before start, or finishFile would return at once when start fails.
  finished_ = false;
  if (!writer_->start()) {
    failed_ = true;
    finishFile();
    return STG_E_MEDIUMFULL;
  }
  return S_OK;
}

void CAviMux::finishFile() {
  if (finished_) return;
  finished_ = true;
  // A writer that has already failed is not asked for its indexes, but the stream is committed all
  // the same.
  if (writer_ != nullptr && !writer_->failed() && !writer_->finish()) failed_ = true;
  if (out_->stream() != nullptr) out_->stream()->Commit(STGC_DEFAULT);
  // The writer goes before the sink it refers to.
  writer_.reset();
  sink_.reset();
}

HRESULT CAviMux::receive(bool sound, IMediaSample* sample) {
  BYTE* data = nullptr;
  if (FAILED(sample->GetPointer(&data))) return E_POINTER;
  long length = sample->GetActualDataLength();
  if (length < 0) return E_INVALIDARG;
  // Held through the whole write, so video and sound arriving on two threads cannot mix their
  // chunks.
  CAutoLock write(&writeLock_);
  // S_FALSE tells the source to send no more: the file is already closed.
  if (finished_ || writer_ == nullptr) return S_FALSE;
  bool written;
  if (sound) {
    // With blocks of 4 bytes, a packet of 1003 loses 1003 % 4 = 3 bytes and 1000 are written.
    const WAVEFORMATEX* wave = pcmFormat(sound_->CurrentMediaType());
    // A part block at the end of a packet cannot be played; it is left out.
    if (wave != nullptr) length -= length % wave->nBlockAlign;
    // A packet shorter than one block is accepted without writing anything.
    if (length == 0) return S_OK;
    written = writer_->writeAudio(data, static_cast<uint32_t>(length));
  } else {
    written = writer_->writeVideo(data, static_cast<uint32_t>(length), sample->IsSyncPoint() == S_OK);
    // Copied out because finishFile destroys the writer, while videoFrames must still answer
    // afterwards.
    frames_ = writer_->videoFrames();
  }
  if (written) return S_OK;
  failed_ = true;
  finishFile();
  // Sent at most once for a file, as finished_ now turns later samples away.
  NotifyEvent(EC_ERRORABORT, STG_E_MEDIUMFULL, 0);
  return STG_E_MEDIUMFULL;
}

void CAviMux::endOfStream() {
  {
    CAutoLock write(&writeLock_);
    if (finished_) return;
    // The first stream to end leaves the file open for the other; an unconnected sound pin is not
    // waited for.
    if (!video_->ended() || (sound_->IsConnected() && !sound_->ended())) return;
    finishFile();
  }
  // Sent after writeLock_ is released, so no lock on the writer is held during the call
  // downstream. Only the call that closed the file gets here.
  out_->DeliverEndOfStream();
}

uint64_t CAviMux::videoFrames() {
  CAutoLock write(&writeLock_);
  return frames_;
}

bool CAviMux::writeFailed() {
  CAutoLock write(&writeLock_);
  return failed_;
}

}  // namespace quillora::directshow
