// A media type that owns its format block and its IUnknown, and the helpers for the bare
// AM_MEDIA_TYPE records that pins and enumerators hand across COM (format blocks and the
// records themselves in task memory, as the callers free them).
#pragma once

#include <windows.h>
#include <strmif.h>

namespace quillora::directshow {

class CMediaType : public AM_MEDIA_TYPE {
 public:
  CMediaType();
  CMediaType(const AM_MEDIA_TYPE& other);  // NOLINT: copies as the record is copied
  CMediaType(const CMediaType& other);
  CMediaType& operator=(const AM_MEDIA_TYPE& other);
  CMediaType& operator=(const CMediaType& other);
  ~CMediaType();

  bool operator==(const CMediaType& other) const;
  bool operator!=(const CMediaType& other) const { return !(*this == other); }

  // False when the format block could not be had (the type is left empty then).
  bool Set(const AM_MEDIA_TYPE& other);
  // A format block of length bytes, zeroed; null when the memory cannot be had.
  BYTE* AllocFormatBuffer(ULONG length);
  void ResetFormatBuffer();

  // Partial types (GUID_NULL as major type, subtype or format type) match any value there.
  bool MatchesPartial(const CMediaType* partial) const;
  bool IsPartiallySpecified() const;
  bool IsValid() const { return majortype != GUID_NULL; }
  void InitMediaType();
  // Frees what the type holds and empties it.
  void Clear();
};

void FreeMediaType(AM_MEDIA_TYPE& type);
void DeleteMediaType(AM_MEDIA_TYPE* type);
HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source);
// A copy in task memory (the caller frees it with DeleteMediaType), or null.
AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* source);

}  // namespace quillora::directshow
