/*
 * Derives DirectShow descriptions from the wave and bitmap headers of Windows: a full media type
 * for audio, and the image size and subtype for video. Audio format tags and video compression
 * codes share one route to a subtype, fourCCSubtype, when no more specific GUID applies.
 */
#include "platform_windows/directshow/MediaFormats.h"

#include <uuids.h>

#include <cstring>

namespace quillora::directshow {
namespace {

// The subtype of a four-character code or format tag: the code in the first field of
// the base GUID.
GUID fourCCSubtype(DWORD code) {
  // Format tag 1 (PCM), for example, becomes 00000001-0000-0010-8000-00AA00389B71.
  GUID id = {0x00000000, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
  id.Data1 = code;
  return id;
}

}  // namespace

// With setFormat the caller owns pbFormat and must free it; without it the cleared type has a null
// block and cbFormat 0.
HRESULT CreateAudioMediaType(const WAVEFORMATEX* format, AM_MEDIA_TYPE* type, BOOL setFormat) {
  if (format == nullptr || type == nullptr) return E_POINTER;
  std::memset(type, 0, sizeof *type);
  type->majortype = MEDIATYPE_Audio;
  // The 22 bytes are what WAVEFORMATEXTENSIBLE adds to WAVEFORMATEX; with a smaller cbSize,
  // SubFormat could lie outside the caller's block.
  type->subtype = format->wFormatTag == WAVE_FORMAT_EXTENSIBLE && format->cbSize >= 22
                      ? reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(format)->SubFormat
                      : fourCCSubtype(format->wFormatTag);
  type->formattype = FORMAT_WaveFormatEx;
  type->bFixedSizeSamples = TRUE;
  type->bTemporalCompression = FALSE;
  type->lSampleSize = format->nBlockAlign;
  if (setFormat) {
    // PCM's cbSize means nothing and may be left uninitialised by its writer.
    const ULONG bytes = sizeof(WAVEFORMATEX) + (format->wFormatTag == WAVE_FORMAT_PCM ? 0 : format->cbSize);
    type->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(bytes));
    if (type->pbFormat == nullptr) return E_OUTOFMEMORY;
    std::memcpy(type->pbFormat, format, bytes);
    if (format->wFormatTag == WAVE_FORMAT_PCM) reinterpret_cast<WAVEFORMATEX*>(type->pbFormat)->cbSize = 0;
    // Set only after the allocation succeeded, so a failure leaves no length beside a null
    // pointer.
    type->cbFormat = bytes;
  }
  return S_OK;
}

DWORD GetBitmapSize(const BITMAPINFOHEADER* header) {
  if (header == nullptr) return 0;
  if (header->biCompression != BI_RGB && header->biCompression != BI_BITFIELDS) return header->biSizeImage;
  // A negative height marks a top-down image; only its magnitude counts for the size.
  const LONG height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  // Rows are padded to 32 bits: 5 pixels at 24 bits are 120 bits, rounded up to 128, so 16 bytes.
  const DWORD row = ((static_cast<DWORD>(header->biWidth) * header->biBitCount + 31) & ~DWORD{31}) / 8;
  return row * static_cast<DWORD>(height);
}

GUID GetBitmapSubtype(const BITMAPINFOHEADER* header) {
  if (header == nullptr) return GUID_NULL;
  if (header->biCompression == BI_RGB) {
    switch (header->biBitCount) {
      case 1: return MEDIASUBTYPE_RGB1;
      case 4: return MEDIASUBTYPE_RGB4;
      case 8: return MEDIASUBTYPE_RGB8;
      case 16: return MEDIASUBTYPE_RGB555;
      case 24: return MEDIASUBTYPE_RGB24;
      case 32: return MEDIASUBTYPE_RGB32;
      default: return GUID_NULL;
    }
  }
  if (header->biCompression == BI_BITFIELDS) {
    // The masks are read just past biSize bytes, so the caller's memory must extend beyond the
    // header.
    const auto* masks = reinterpret_cast<const DWORD*>(reinterpret_cast<const BYTE*>(header) + header->biSize);
    // The red mask alone decides: 0xF800 is five bits at the top of the word, as in 5-6-5.
    if (header->biBitCount == 16) return masks[0] == 0xF800 ? MEDIASUBTYPE_RGB565 : MEDIASUBTYPE_RGB555;
    if (header->biBitCount == 32) return MEDIASUBTYPE_RGB32;
    return GUID_NULL;
  }
  return fourCCSubtype(header->biCompression);
}

}  // namespace quillora::directshow
