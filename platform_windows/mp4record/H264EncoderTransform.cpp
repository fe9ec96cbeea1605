/*
 * Turns pictures into H.264 samples: the input is brought to I420, encoded, and its units
 * rewritten from length prefixes to start codes. The type methods offer and check formats, each
 * side using the size already set on the other. start reads the agreed input type into width_,
 * height_, subtype_ and bottomUp_ and sizes i420_; encode relies on all of these, so it must run
 * only after a successful start. Results reach the base's queue through emit.
 */
#include "platform_windows/mp4record/H264EncoderTransform.h"

#include <codecapi.h>

#include <cstring>

#include "platform/record/media/Rgb32ToI420.h"

namespace quillora::record {

namespace {

const GUID kCommonQuality = {STATIC_CODECAPI_AVEncCommonQuality};
const GUID kRateControlMode = {STATIC_CODECAPI_AVEncCommonRateControlMode};

// Both the order in which inputType offers formats and the list checkInput accepts. encode treats
// any subtype other than RGB32 and NV12 as planar I420, so a new layout here needs its own branch
// there.
const GUID* const kInputSubtypes[] = {&MFVideoFormat_I420, &MFVideoFormat_IYUV, &MFVideoFormat_NV12,
                                      &MFVideoFormat_RGB32};

// The one test of a usable size: a type without a size, or with one for which i420Size gives 0,
// fails.
bool frameSize(IMFMediaType* type, UINT32& width, UINT32& height) {
  return SUCCEEDED(MFGetAttributeSize(type, MF_MT_FRAME_SIZE, &width, &height)) &&
         media::i420Size(static_cast<int32_t>(width), static_cast<int32_t>(height)) != 0;
}

HRESULT videoType(const GUID& subtype, IMFMediaType** type) {
  HRESULT hr = MFCreateMediaType(type);
  if (SUCCEEDED(hr)) hr = (*type)->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video);
  if (SUCCEEDED(hr)) hr = (*type)->SetGUID(MF_MT_SUBTYPE, subtype);
  if (FAILED(hr) && *type) {
    (*type)->Release();
    *type = nullptr;
  }
  return hr;
}

void appendStartCode(std::vector<uint8_t>& out) { out.insert(out.end(), {0, 0, 0, 1}); }

}  // namespace

// Both settings can be set and read back, but start reads only the quality.
bool H264EncoderTransform::knowsApi(const GUID& api) const { return api == kCommonQuality || api == kRateControlMode; }

HRESULT H264EncoderTransform::inputType(DWORD index, IMFMediaType** type) {
  if (index >= sizeof kInputSubtypes / sizeof kInputSubtypes[0]) return MF_E_NO_MORE_TYPES;
  HRESULT hr = videoType(*kInputSubtypes[index], type);
  UINT32 w = 0;
  UINT32 h = 0;
  // The size is filled in only once the output type is set; until then the caller gets a bare
  // subtype and must add the size itself.
  if (SUCCEEDED(hr) && output_ && frameSize(output_, w, h)) {
    MFSetAttributeSize(*type, MF_MT_FRAME_SIZE, w, h);
    MFSetAttributeRatio(*type, MF_MT_FRAME_RATE, 30, 1);
    (*type)->SetUINT32(MF_MT_INTERLACE_MODE, MFVideoInterlace_Progressive);
  }
  return hr;
}

HRESULT H264EncoderTransform::outputType(DWORD index, IMFMediaType** type) {
  if (index > 0) return MF_E_NO_MORE_TYPES;
  HRESULT hr = videoType(MFVideoFormat_H264, type);
  if (FAILED(hr)) return hr;
  UINT32 w = 0;
  UINT32 h = 0;
  // The output's size wins over the input's. With neither known the type carries no size, and
  // checkOutput refuses it until the caller adds one.
  const bool sized = (output_ && frameSize(output_, w, h)) || (input_ && frameSize(input_, w, h));
  (*type)->SetUINT32(MF_MT_AVG_BITRATE, codec::VideoEncoder::kBitRate);
  (*type)->SetUINT32(MF_MT_MAX_KEYFRAME_SPACING, codec::VideoEncoder::kKeyFrameSpacing);
  (*type)->SetUINT32(MF_MT_INTERLACE_MODE, MFVideoInterlace_Progressive);
  (*type)->SetUINT32(MF_MT_MPEG2_PROFILE, eAVEncH264VProfile_Main);
  MFSetAttributeRatio(*type, MF_MT_FRAME_RATE, 30, 1);
  MFSetAttributeRatio(*type, MF_MT_PIXEL_ASPECT_RATIO, 1, 1);
  if (sized) MFSetAttributeSize(*type, MF_MT_FRAME_SIZE, w, h);
  return S_OK;
}

HRESULT H264EncoderTransform::checkOutput(IMFMediaType* type) {
  GUID major = {};
  GUID subtype = {};
  UINT32 w = 0;
  UINT32 h = 0;
  if (FAILED(type->GetGUID(MF_MT_MAJOR_TYPE, &major)) || major != MFMediaType_Video ||
      FAILED(type->GetGUID(MF_MT_SUBTYPE, &subtype)) || subtype != MFVideoFormat_H264 || !frameSize(type, w, h)) {
    return MF_E_INVALIDMEDIATYPE;
  }
  UINT32 inW = 0;
  UINT32 inH = 0;
  // The encoder does not scale, so 1280x720 in with 1920x1080 out is refused. To change the size
  // when both types are set, one side must first be cleared with a null type.
  if (input_ && frameSize(input_, inW, inH) && (inW != w || inH != h)) return MF_E_INVALIDMEDIATYPE;
  return S_OK;
}

HRESULT H264EncoderTransform::checkInput(IMFMediaType* type) {
  GUID major = {};
  GUID subtype = {};
  UINT32 w = 0;
  UINT32 h = 0;
  if (FAILED(type->GetGUID(MF_MT_MAJOR_TYPE, &major)) || major != MFMediaType_Video ||
      FAILED(type->GetGUID(MF_MT_SUBTYPE, &subtype)) || !frameSize(type, w, h)) {
    return MF_E_INVALIDMEDIATYPE;
  }
  bool known = false;
  for (const GUID* s : kInputSubtypes) known = known || subtype == *s;
  if (!known) return MF_E_INVALIDMEDIATYPE;
  UINT32 outW = 0;
  UINT32 outH = 0;
  if (output_ && frameSize(output_, outW, outH) && (outW != w || outH != h)) return MF_E_INVALIDMEDIATYPE;
  return S_OK;
}

bool H264EncoderTransform::start() {
  if (!frameSize(input_, width_, height_) || FAILED(input_->GetGUID(MF_MT_SUBTYPE, &subtype_))) return false;
  // The attribute is a UINT32 that holds a signed number: 0xFFFFEC00 is -5120, a 1280-pixel RGB32
  // row with the bottom row first. Only the sign is used; encode takes rows as width * 4 bytes.
  UINT32 stride = 0;
  // A positive stride is top row first; without one, RGB32 comes bottom row first as
  // the screen copy delivers it.
  bottomUp_ = !(SUCCEEDED(input_->GetUINT32(MF_MT_DEFAULT_STRIDE, &stride)) && static_cast<INT32>(stride) > 0);
  const auto quality = values_.find(kCommonQuality);
  // The quality is read once, at start, so a value set while the encoder runs takes effect only
  // after the next start.
  const int q = quality == values_.end() ? 50 : static_cast<int>(quality->second > 100 ? 100 : quality->second);
  // Needed for I420 input too, although that is not copied: encode uses this size as the least an
  // input must hold.
  i420_.resize(media::i420Size(static_cast<int32_t>(width_), static_cast<int32_t>(height_)));
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  const int threads = codec::encoderThreadsFor(static_cast<int32_t>(width_), static_cast<int32_t>(height_),
                                               static_cast<int>(system.dwNumberOfProcessors));
  // Ready for the first picture: its encode must not pay for the library's buffers.
  return encoder_.open(static_cast<int32_t>(width_), static_cast<int32_t>(height_), q, threads) && encoder_.prepare();
}

void H264EncoderTransform::stop() { encoder_.close(); }

HRESULT H264EncoderTransform::encode(const uint8_t* data, DWORD size, LONGLONG time, bool, LONGLONG duration) {
  const size_t pixels = size_t{width_} * height_;
  // I420 and IYUV are encoded straight from the locked input; RGB32 and NV12 are first converted
  // into i420_.
  const uint8_t* picture = data;
  if (subtype_ == MFVideoFormat_RGB32) {
    media::Rgb32Picture source;
    source.pixels = data;
    source.size = size;
    source.width = static_cast<int32_t>(width_);
    source.height = static_cast<int32_t>(height_);
    source.stride = static_cast<int32_t>(width_ * 4);
    source.bottomUp = bottomUp_;
    if (!media::rgb32ToI420(source, source.width, source.height, i420_.data(), i420_.size())) return E_INVALIDARG;
    picture = i420_.data();
  } else if (subtype_ == MFVideoFormat_NV12) {
    // Checked before the copy, which reads this many bytes. Extra bytes at the end are ignored,
    // and rows are taken as packed without padding.
    if (size < i420_.size()) return E_INVALIDARG;
    memcpy(i420_.data(), data, pixels);
    uint8_t* u = i420_.data() + pixels;
    uint8_t* v = u + pixels / 4;
    // NV12 keeps its chroma as U, V pairs after the luma, while I420 wants two planes. At 1280x720
    // luma takes 921600 bytes, U starts there, and V starts 230400 bytes later at 1152000.
    for (size_t i = 0; i < pixels / 4; ++i) {
      u[i] = data[pixels + 2 * i];
      v[i] = data[pixels + 2 * i + 1];
    }
    picture = i420_.data();
  } else if (size < i420_.size()) {
    return E_INVALIDARG;
  }
  codec::EncodedPicture out;
  if (!encoder_.encode(picture, i420_.size(), time, out)) return E_FAIL;
  // The encoder may give nothing for a picture. That is no error: nothing is queued, and
  // ProcessOutput asks for more input.
  if (out.sample.empty()) return S_OK;
  annexB_.clear();
  // The parameter sets go ahead of the picture so that a decoder can begin at any key frame.
  if (out.keyFrame) {
    appendStartCode(annexB_);
    annexB_.insert(annexB_.end(), encoder_.sps().begin(), encoder_.sps().end());
    appendStartCode(annexB_);
    annexB_.insert(annexB_.end(), encoder_.pps().begin(), encoder_.pps().end());
  }
  // Each unit follows a four-byte big-endian length. For 0, 0, 0, 5 and five bytes of data, a
  // start code and those five bytes are appended and at moves from 0 to 9.
  for (size_t at = 0; at + 4 <= out.sample.size();) {
    const size_t length = (size_t{out.sample[at]} << 24) | (size_t{out.sample[at + 1]} << 16) |
                          (size_t{out.sample[at + 2]} << 8) | out.sample[at + 3];
    // A length beyond the remaining bytes ends the loop, and the units before it are still sent.
    // The loop condition keeps the subtraction from wrapping below zero.
    if (length > out.sample.size() - at - 4) break;
    appendStartCode(annexB_);
    annexB_.insert(annexB_.end(), out.sample.begin() + static_cast<ptrdiff_t>(at + 4),
                   out.sample.begin() + static_cast<ptrdiff_t>(at + 4 + length));
    at += 4 + length;
  }
  return emit(annexB_.data(), annexB_.size(), time, duration, out.keyFrame);
}

}  // namespace quillora::record
