/*
 * Copies, compares and frees media type records together with the two things they hold, a format
 * block in task memory and a counted IUnknown. The free functions do this for bare records, and
 * CMediaType builds its constructors, assignments and destructor on them. Assignments pass through
 * Set, which frees the old contents before copying, so a record must be initialised before its
 * first Set.
 */
#include "platform_windows/directshow/MediaType.h"

#include <cstring>

namespace quillora::directshow {

void FreeMediaType(AM_MEDIA_TYPE& type) {
  if (type.cbFormat != 0 || type.pbFormat != nullptr) CoTaskMemFree(type.pbFormat);
  type.cbFormat = 0;
  type.pbFormat = nullptr;
  if (type.pUnk != nullptr) {
    type.pUnk->Release();
    type.pUnk = nullptr;
  }
}

void DeleteMediaType(AM_MEDIA_TYPE* type) {
  if (type == nullptr) return;
  FreeMediaType(*type);
  CoTaskMemFree(type);
}

// The target's old contents are overwritten, not freed, so a target that holds something must be
// freed first.
HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source) {
  if (target == nullptr || source == nullptr) return E_POINTER;
  *target = *source;
  if (source->cbFormat != 0 && source->pbFormat != nullptr) {
    target->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(source->cbFormat));
    // The record copy above also copied the source's pUnk without a reference. It is cleared here
    // so that a later free does not release a reference that was not taken.
    if (target->pbFormat == nullptr) {
      target->cbFormat = 0;
      target->pUnk = nullptr;
      return E_OUTOFMEMORY;
    }
    std::memcpy(target->pbFormat, source->pbFormat, source->cbFormat);
  } else {
    // A length without a block, or a block with length zero, becomes an empty format with both
    // fields cleared.
    target->cbFormat = 0;
    target->pbFormat = nullptr;
  }
  if (target->pUnk != nullptr) target->pUnk->AddRef();
  return S_OK;
}

AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* source) {
  auto* type = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
  if (type == nullptr) return nullptr;
  // A failed copy leaves nothing owned in the record, so freeing its memory is enough. A null
  // source ends here too, through E_POINTER.
  if (FAILED(CopyMediaType(type, source))) {
    CoTaskMemFree(type);
    return nullptr;
  }
  return type;
}

CMediaType::CMediaType() { InitMediaType(); }

CMediaType::CMediaType(const AM_MEDIA_TYPE& other) {
  // Set starts by freeing what the record holds, so the fields must be zeroed before it runs.
  InitMediaType();
  Set(other);
}

CMediaType::CMediaType(const CMediaType& other) : CMediaType(static_cast<const AM_MEDIA_TYPE&>(other)) {}

// The result of Set is dropped: when memory runs out the type is left empty, and the caller can
// see that through IsValid.
CMediaType& CMediaType::operator=(const AM_MEDIA_TYPE& other) {
  Set(other);
  return *this;
}

CMediaType& CMediaType::operator=(const CMediaType& other) {
  Set(other);
  return *this;
}

CMediaType::~CMediaType() { FreeMediaType(*this); }

void CMediaType::InitMediaType() {
  std::memset(static_cast<AM_MEDIA_TYPE*>(this), 0, sizeof(AM_MEDIA_TYPE));
  lSampleSize = 1;
  bFixedSizeSamples = TRUE;
}

void CMediaType::Clear() {
  FreeMediaType(*this);
  InitMediaType();
}

bool CMediaType::Set(const AM_MEDIA_TYPE& other) {
  // Assigning a type to itself must stop here, or the block would be freed before it is copied.
  if (&other == static_cast<AM_MEDIA_TYPE*>(this)) return true;
  FreeMediaType(*this);
  if (FAILED(CopyMediaType(this, &other))) {
    // The failed copy has already taken over the other type's GUIDs, so they are wiped as well.
    InitMediaType();
    return false;
  }
  return true;
}

BYTE* CMediaType::AllocFormatBuffer(ULONG length) {
  if (length == 0) return nullptr;
  if (cbFormat == length && pbFormat != nullptr) {
    std::memset(pbFormat, 0, length);
    return pbFormat;
  }
  auto* block = static_cast<BYTE*>(CoTaskMemAlloc(length));
  // The old block is freed after the new one is in hand, so a failed allocation leaves the type as
  // it was.
  if (block == nullptr) return nullptr;
  std::memset(block, 0, length);
  CoTaskMemFree(pbFormat);
  pbFormat = block;
  cbFormat = length;
  return block;
}

void CMediaType::ResetFormatBuffer() {
  CoTaskMemFree(pbFormat);
  pbFormat = nullptr;
  cbFormat = 0;
}

bool CMediaType::operator==(const CMediaType& other) const {
  // Sample size, the flags and pUnk take no part in equality. The length test comes first, so
  // memcmp reads equally long blocks.
  return majortype == other.majortype && subtype == other.subtype && formattype == other.formattype &&
         cbFormat == other.cbFormat && (cbFormat == 0 || std::memcmp(pbFormat, other.pbFormat, cbFormat) == 0);
}

bool CMediaType::MatchesPartial(const CMediaType* partial) const {
  if (partial == nullptr) return true;
  if (partial->majortype != GUID_NULL && partial->majortype != majortype) return false;
  if (partial->subtype != GUID_NULL && partial->subtype != subtype) return false;
  // The format block counts only when the partial type names a format type; otherwise its contents
  // are ignored.
  if (partial->formattype != GUID_NULL) {
    if (partial->formattype != formattype || partial->cbFormat != cbFormat) return false;
    if (cbFormat != 0 && std::memcmp(pbFormat, partial->pbFormat, cbFormat) != 0) return false;
  }
  return true;
}

bool CMediaType::IsPartiallySpecified() const {
  return majortype == GUID_NULL || subtype == GUID_NULL || formattype == GUID_NULL;
}

}  // namespace quillora::directshow
