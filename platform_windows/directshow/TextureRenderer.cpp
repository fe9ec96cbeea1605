/*
 * Accepts YUY2 video and converts its samples into the target bitmap. SetMediaType stores the
 * frame size that DoRenderSample later hands to the converter, and Detach takes the target away.
 * These three share the receive lock, so neither the format nor the target changes during a
 * conversion.
 */
#include "platform_windows/directshow/TextureRenderer.h"

#include <strmif.h>
#include <amvideo.h>
#include <uuids.h>

#include <cstdlib>

#include "platform/video/Yuy2Frame.h"

namespace quillora::directshow {

const CLSID CLSID_TextureRenderer = {0xd7a2ce2f, 0x8221, 0x4b80, {0xb0, 0x86, 0xb7, 0x95, 0xd9, 0xc8, 0x45, 0xf5}};

namespace {

// Far beyond any camera; keeps width x height x 2 within 32 bits on both builds.
constexpr int32_t kMaxFrameSide = 16384;

// Returns null unless the block is long enough for the whole header, so callers may read its
// fields. The type itself must not be null.
const VIDEOINFOHEADER* videoInfo(const CMediaType* type) {
  if (type->formattype != FORMAT_VideoInfo || type->pbFormat == nullptr ||
      type->cbFormat < sizeof(VIDEOINFOHEADER)) {
    return nullptr;
  }
  return reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat);
}

}  // namespace

CTextureRenderer::CTextureRenderer(video::SafeDib* target)
    : CBaseRenderer(CLSID_TextureRenderer, L"Texture Renderer"), target_(target) {}

HRESULT CTextureRenderer::CheckMediaType(const CMediaType* type) {
  if (type == nullptr) return E_POINTER;
  if (type->majortype != MEDIATYPE_Video) return E_FAIL;
  const VIDEOINFOHEADER* info = videoInfo(type);
  if (info == nullptr) return E_INVALIDARG;
  if (type->subtype != MEDIASUBTYPE_YUY2 || info->bmiHeader.biBitCount != 16) return E_FAIL;
  const LONG width = info->bmiHeader.biWidth;
  // A negative height marks a top-down image, so -480 is checked as 480.
  const LONG height = std::labs(info->bmiHeader.biHeight);
  // The largest frame allowed is 16384 x 16384 x 2 = 536870912 bytes.
  if (width <= 0 || width > kMaxFrameSide || height <= 0 || height > kMaxFrameSide) return E_FAIL;
  return S_OK;
}

HRESULT CTextureRenderer::SetMediaType(const CMediaType* type) {
  CAutoLock lock(&receiveLock_);
  // Cleared first, so that after a refused type samples are skipped instead of being converted
  // with the old size.
  yuy2_ = false;
  if (CheckMediaType(type) != S_OK) return E_FAIL;
  const VIDEOINFOHEADER* info = videoInfo(type);
  width_ = info->bmiHeader.biWidth;
  height_ = static_cast<int32_t>(std::labs(info->bmiHeader.biHeight));
  bitCount_ = info->bmiHeader.biBitCount;
  yuy2_ = true;
  return S_OK;
}

HRESULT CTextureRenderer::DoRenderSample(IMediaSample* sample) {
  if (sample == nullptr) return E_POINTER;
  CAutoLock lock(&receiveLock_);
  // Without a target or an accepted type the sample is skipped and not counted as dropped.
  if (target_ == nullptr || !yuy2_) return S_FALSE;
  BYTE* data = nullptr;
  if (FAILED(sample->GetPointer(&data)) || data == nullptr) {
    ++dropped_;
    return E_FAIL;
  }
  const long length = sample->GetActualDataLength();
  const video::FrameResult result = video::convertYuy2Frame(
      data, length > 0 ? static_cast<size_t>(length) : 0, width_, height_, *target_);
  if (result != video::FrameResult::Converted) {
    ++dropped_;
    return S_FALSE;
  }
  ++rendered_;
  return S_OK;
}

void CTextureRenderer::Detach() {
  // Waits for a conversion in progress, which holds the same lock.
  CAutoLock lock(&receiveLock_);
  target_ = nullptr;
}

}  // namespace quillora::directshow
