// The media type helpers for sound and bitmap formats: an audio type from a WAVEFORMATEX,
// the size of a bitmap's image and the video subtype its header stands for.
#pragma once

#include <windows.h>
#include <mmreg.h>
#include <strmif.h>

namespace quillora::directshow {

// type: an empty record (its old format block is not freed). With setFormat the wave
// format is copied in as the format block (E_OUTOFMEMORY when it cannot be had).
HRESULT CreateAudioMediaType(const WAVEFORMATEX* format, AM_MEDIA_TYPE* type, BOOL setFormat);
// The bytes of the image: rows padded to four bytes for RGB, biSizeImage for the rest.
DWORD GetBitmapSize(const BITMAPINFOHEADER* header);
// The subtype for the header's compression and bit count; GUID_NULL when there is none.
// A BI_BITFIELDS header must be followed by its three colour masks.
GUID GetBitmapSubtype(const BITMAPINFOHEADER* header);

}  // namespace quillora::directshow
