/*
 * Loads dialog templates from a resource or from memory, then reads and patches their headers in
 * place. load finds the resource and hands its bytes to assign, which checks them before copying
 * them into bytes_. Both start by clearing bytes_, so a failure leaves the object empty rather
 * than holding its former template. The accessors lean on this: bytes that are held have passed
 * assign's checks, so they test only for empty.
 */
#include "classlib/wnd/DialogTemplate.h"

#include <cstring>

#include "classlib/wnd/AfxTrace.h"

namespace {

// Reads a 16-bit word; the caller has checked the range.
WORD word(const BYTE* data, size_t offset) {
  WORD value;
  std::memcpy(&value, data + offset, sizeof value);
  return value;
}

// Steps over a "sz_Or_Ord" field (0: none, 0xFFFF then an ordinal, else a string ended
// by 0) at offset; the offset after it, or 0 when it runs past size.
size_t skipNameOrOrdinal(const BYTE* data, size_t size, size_t offset) {
  if (size < 2 || offset > size - 2) return 0;
  const WORD first = word(data, offset);
  if (first == 0) return offset + 2;
  // An ordinal needs four bytes: a field at 28 fails when size is 30 and ends at 32 when size is
  // 32. Both callers pass at least kMenu bytes, so size - 4 cannot wrap.
  if (first == 0xFFFF) return offset <= size - 4 ? offset + 4 : 0;
  for (size_t at = offset; size >= 2 && at <= size - 2; at += 2) {
    if (word(data, at) == 0) return at + 2;
  }
  return 0;
}

}  // namespace

BOOL DialogTemplate::load(HINSTANCE module, UINT id) {
  bytes_.clear();
  const HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5) /* RT_DIALOG */);
  const HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) {
    AfxTraceError(AFX_HERE, L"dialog template %u: no such resource", id);
    return FALSE;
  }
  if (!assign(data, SizeofResource(module, resource))) {
    AfxTraceError(AFX_HERE, L"dialog template %u refused", id);
    return FALSE;
  }
  return TRUE;
}

BOOL DialogTemplate::assign(const void* data, size_t size) {
  bytes_.clear();
  const auto* bytes = static_cast<const BYTE*>(data);
  if (!bytes || size < kMenu || word(bytes, 0) != 1 || word(bytes, 2) != 0xFFFF) {
    AfxTraceError(AFX_HERE, L"not a DIALOGEX template (%lu bytes)", static_cast<unsigned long>(size));
    return FALSE;
  }
  // Menu, class and title must lie inside the bytes.
  size_t offset = kMenu;
  for (int field = 0; field < 3 && offset != 0; ++field) offset = skipNameOrOrdinal(bytes, size, offset);
  if (offset == 0) {
    AfxTraceError(AFX_HERE, L"DIALOGEX template cut short (%lu bytes)", static_cast<unsigned long>(size));
    return FALSE;
  }
  bytes_.assign(bytes, bytes + size);
  return TRUE;
}

WORD DialogTemplate::itemCount() const { return empty() ? 0 : word(bytes_.data(), kItemCount); }

void DialogTemplate::setItemCount(WORD count) {
  if (!empty()) std::memcpy(bytes_.data() + kItemCount, &count, sizeof count);
}

LPCWSTR DialogTemplate::className() const {
  if (empty()) return nullptr;
  // Steps over the menu field; an empty one gives 28. assign has walked the same fields, so at is
  // not 0 here. A class name is returned as a pointer into bytes_, valid only until the bytes are
  // cleared or replaced.
  const size_t at = skipNameOrOrdinal(bytes_.data(), bytes_.size(), kMenu);
  const WORD first = word(bytes_.data(), at);
  if (first == 0) return nullptr;
  if (first == 0xFFFF) return MAKEINTRESOURCEW(word(bytes_.data(), at + 2));
  return reinterpret_cast<LPCWSTR>(bytes_.data() + at);
}

DWORD DialogTemplate::field32(size_t offset) const {
  DWORD value = 0;
  if (!empty()) std::memcpy(&value, bytes_.data() + offset, sizeof value);
  return value;
}

void DialogTemplate::setField32(size_t offset, DWORD value) {
  if (!empty()) std::memcpy(bytes_.data() + offset, &value, sizeof value);
}
