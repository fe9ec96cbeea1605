// The base of the GDI object wrappers (CPen, CBrush, CFont, CBitmap): the object holds
// the GDI object it created or was given with Attach and deletes it when it goes, so no
// GDI handle leaks. Move-only. Select them through CDC, which selects the previous
// objects back before the context goes, so they are never deleted while selected.
#pragma once

#include <windows.h>

#include "classlib/wnd/ScopedWin32.h"

class CGdiObject {
 public:
  CGdiObject() = default;
  virtual ~CGdiObject() = default;
  CGdiObject(CGdiObject&&) = default;
  CGdiObject& operator=(CGdiObject&&) = default;

  // The object held (owned or stock), or null.
  HGDIOBJ GetSafeHandle() const { return owned_ ? owned_.get() : stock_; }
  explicit operator bool() const { return GetSafeHandle() != nullptr; }

  // Takes ownership of the object; FALSE (object untouched) when this one holds an
  // object already or it is null.
  BOOL Attach(HGDIOBJ object);
  // Gives the owned object up without deleting it (null for a stock object).
  HGDIOBJ Detach();
  // Deletes the owned object (forgets a stock one); TRUE when one was held.
  BOOL DeleteObject();
  // One of the system's stock objects, which is never deleted.
  BOOL CreateStockObject(int index);
  // GetObjectW of the held object.
  int GetObject(int size, void* out) const;

 protected:
  // Takes a newly created object; traces and returns FALSE when creation failed or this
  // already holds one (the new object is then deleted).
  BOOL adopt(HGDIOBJ created, const wchar_t* what);
  // Holds an object the system keeps (a stock object, a system colour brush) without
  // owning it; FALSE when this already holds one or object is null.
  BOOL holdUnowned(HGDIOBJ object);

 private:
  ScopedGdiObj owned_;
  HGDIOBJ stock_ = nullptr;  // not owned
};
