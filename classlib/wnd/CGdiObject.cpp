/*
 * Fills and empties a GDI wrapper that holds one object at a time, either in owned_, which deletes
 * it, or in stock_, which merely remembers it; a held object must be let go before another is
 * taken.
 */
#include "classlib/wnd/CGdiObject.h"

#include "classlib/wnd/AfxTrace.h"

BOOL CGdiObject::Attach(HGDIOBJ object) {
  if (!object || GetSafeHandle()) return FALSE;
  owned_.reset(object);
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  stock_ = nullptr;
  return owned_.release();
}

BOOL CGdiObject::DeleteObject() {
  const BOOL held = GetSafeHandle() != nullptr;
  owned_.reset();
  stock_ = nullptr;
  return held;
}

BOOL CGdiObject::CreateStockObject(int index) { return holdUnowned(GetStockObject(index)); }

BOOL CGdiObject::holdUnowned(HGDIOBJ object) {
  if (!object || GetSafeHandle()) return FALSE;
  stock_ = object;
  return TRUE;
}

int CGdiObject::GetObject(int size, void* out) const {
  const HGDIOBJ object = GetSafeHandle();
  return object ? ::GetObjectW(object, size, out) : 0;
}

BOOL CGdiObject::adopt(HGDIOBJ created, const wchar_t* what) {
  // The scoped holder comes first, so a refusal below deletes the new object instead of leaking
  // it.
  ScopedGdiObj object(created);
  if (!object) {
    AfxTraceLastError(AFX_HERE, GetLastError(), what);
    return FALSE;
  }
  if (GetSafeHandle()) {
    AfxTraceError(AFX_HERE, L"%ls: the object holds one already", what);
    return FALSE;
  }
  owned_ = std::move(object);
  return TRUE;
}
