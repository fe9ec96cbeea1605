#include "platform/record/codec/VideoEncoder.h"

#include <wels/codec_api.h>

#include <algorithm>
#include <cstring>

#include "platform/record/media/NalUnits.h"
#include "platform/record/media/Rgb32ToI420.h"

namespace quillora::codec {

int qpForQuality(int quality) { return 40 - std::clamp(quality, 0, 100) / 4; }

int encoderThreadsFor(int32_t width, int32_t height, int processors) {
  if (static_cast<int64_t>(width) * height < int64_t{1280} * 720) return 1;
  return std::clamp(processors - 2, 1, 4);
}

VideoEncoder::VideoEncoder() = default;

VideoEncoder::~VideoEncoder() { close(); }

void VideoEncoder::stop() {
  if (encoder_ == nullptr) return;
  encoder_->Uninitialize();
  WelsDestroySVCEncoder(encoder_);
  encoder_ = nullptr;
}

void VideoEncoder::close() {
  stop();
  sps_.clear();
  pps_.clear();
}

bool VideoEncoder::open(int32_t width, int32_t height, int quality, int threads) {
  close();
  if (media::i420Size(width, height) == 0 || width < 16 || height < 16) return false;
  width_ = width;
  height_ = height;
  qp_ = qpForQuality(quality);
  threads_ = std::clamp(threads, 1, 4);
  coarse_ = false;
  return start(qp_);
}

bool VideoEncoder::start(int qp) {
  stop();
  if (WelsCreateSVCEncoder(&encoder_) != 0 || encoder_ == nullptr) {
    encoder_ = nullptr;
    return false;
  }
  // The library's warnings would go to the standard error of every recording.
  int traceLevel = WELS_LOG_ERROR;
  encoder_->SetOption(ENCODER_OPTION_TRACE_LEVEL, &traceLevel);
  SEncParamExt p;
  std::memset(&p, 0, sizeof p);
  encoder_->GetDefaultParams(&p);
  // The camera road's motion search, at a fourth of the screen-content road's processor
  // time (whose hashing of every block is 40% of it): real time at 1080p beside the
  // screen copies, for a file 1-8% larger on text and a pen (a fourth larger on a whole
  // screen scrolled fast). Its thorough mode costs little more and gains 1-2%.
  p.iUsageType = CAMERA_VIDEO_REAL_TIME;
  p.iComplexityMode = HIGH_COMPLEXITY;
  p.iPicWidth = width_;
  p.iPicHeight = height_;
  p.iTargetBitrate = kBitRate;
  p.iMaxBitrate = UNSPECIFIED_BIT_RATE;
  // One QP for every picture: the library's quality mode moves the QP from picture to
  // picture and, on text, costs 2 dB at the same size.
  p.iRCMode = RC_OFF_MODE;
  p.fMaxFrameRate = kFrameRate;
  p.iMinQp = qp;
  p.iMaxQp = qp;
  p.uiIntraPeriod = kKeyFrameSpacing;
  // Every picture is kept: the file's times are the capture times.
  p.bEnableFrameSkip = false;
  p.iMultipleThreadIdc = static_cast<unsigned short>(threads_);
  // Both move the QP by a picture's parts, which text (flat, with hard edges) pays for.
  p.bEnableAdaptiveQuant = false;
  p.bEnableBackgroundDetection = false;
  // CABAC (Main profile): a tenth smaller at the same quality.
  p.iEntropyCodingModeFlag = 1;
  p.eSpsPpsIdStrategy = CONSTANT_ID;
  p.iSpatialLayerNum = 1;
  p.iTemporalLayerNum = 1;
  SSpatialLayerConfig& layer = p.sSpatialLayers[0];
  layer.iVideoWidth = width_;
  layer.iVideoHeight = height_;
  layer.fFrameRate = kFrameRate;
  layer.iSpatialBitrate = kBitRate;
  layer.iMaxSpatialBitrate = UNSPECIFIED_BIT_RATE;
  layer.uiProfileIdc = PRO_MAIN;
  layer.iDLayerQp = qp;
  // The library's threads share a picture by its slices.
  layer.sSliceArgument.uiSliceMode = threads_ > 1 ? SM_FIXEDSLCNUM_SLICE : SM_SINGLE_SLICE;
  layer.sSliceArgument.uiSliceNum = static_cast<unsigned int>(threads_);
  if (encoder_->InitializeExt(&p) != 0) {
    WelsDestroySVCEncoder(encoder_);
    encoder_ = nullptr;
    return false;
  }
  int format = videoFormatI420;
  encoder_->SetOption(ENCODER_OPTION_DATAFORMAT, &format);
  return true;
}

bool VideoEncoder::prepare() {
  if (encoder_ == nullptr) return false;
  const size_t luma = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  std::vector<uint8_t> grey(media::i420Size(width_, height_), 128);
  std::fill(grey.begin(), grey.begin() + static_cast<ptrdiff_t>(luma), uint8_t{126});
  EncodedPicture ignored;
  if (!encodeWith(grey.data(), 0, ignored)) return false;
  return encoder_->ForceIntraFrame(true) == cmResultSuccess;
}

bool VideoEncoder::encode(const uint8_t* i420, size_t size, int64_t time, EncodedPicture& out) {
  if (encoder_ == nullptr || i420 == nullptr || size < media::i420Size(width_, height_)) return false;
  if (coarse_) {
    if (!start(qp_)) return false;
    coarse_ = false;
  }
  if (encodeWith(i420, time, out)) return true;
  // The library has ended its encoder (its buffer holds the raw picture's size).
  for (int raise = 8; raise <= 32; raise += 8) {
    const int coarser = std::min(qp_ + raise, 51);
    if (!start(coarser)) return false;
    coarse_ = true;
    if (encodeWith(i420, time, out)) return true;
    if (coarser == 51) break;
  }
  stop();
  return false;
}

bool VideoEncoder::encodeWith(const uint8_t* i420, int64_t time, EncodedPicture& out) {
  SSourcePicture picture;
  std::memset(&picture, 0, sizeof picture);
  picture.iColorFormat = videoFormatI420;
  picture.iPicWidth = width_;
  picture.iPicHeight = height_;
  picture.iStride[0] = width_;
  picture.iStride[1] = picture.iStride[2] = width_ / 2;
  const size_t lumaSize = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  // The library reads the planes only.
  auto* base = const_cast<uint8_t*>(i420);
  picture.pData[0] = base;
  picture.pData[1] = base + lumaSize;
  picture.pData[2] = base + lumaSize + lumaSize / 4;
  picture.uiTimeStamp = time / 10000;  // milliseconds
  SFrameBSInfo info;
  std::memset(&info, 0, sizeof info);
  if (encoder_->EncodeFrame(&picture, &info) != cmResultSuccess) return false;
  EncodedPicture result;
  result.time = time;
  if (info.eFrameType != videoFrameTypeSkip) {
    for (int l = 0; l < info.iLayerNum; ++l) {
      const SLayerBSInfo& layer = info.sLayerInfo[l];
      size_t bytes = 0;
      for (int n = 0; n < layer.iNalCount; ++n) bytes += static_cast<size_t>(layer.pNalLengthInByte[n]);
      media::LengthPrefixed units = media::toLengthPrefixed(layer.pBsBuf, bytes, sps_, pps_);
      result.sample.insert(result.sample.end(), units.sample.begin(), units.sample.end());
      result.keyFrame = result.keyFrame || units.keyFrame;
    }
  }
  out = std::move(result);
  return true;
}

}  // namespace quillora::codec
