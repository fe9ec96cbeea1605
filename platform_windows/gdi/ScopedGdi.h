// Owners of GDI objects of one kind and of selections, so that an early return never
// leaks a font, brush or bitmap or leaves one selected.
#pragma once

#include <windows.h>

#include "classlib/wnd/ScopedWin32.h"

namespace platform_windows {

// A GDI object of one kind (HFONT, HBRUSH, HPEN, HBITMAP ...), deleted on destruction.
template <class T>
using ScopedGdiObject = ScopedResource<GdiObjectTraits<T>>;

// Selects an object into a device context and selects the previous one back on
// destruction, so that the object can be deleted afterwards.
class ScopedSelectObject {
 public:
  ScopedSelectObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~ScopedSelectObject() {
    if (previous_ && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
  }
  ScopedSelectObject(const ScopedSelectObject&) = delete;
  ScopedSelectObject& operator=(const ScopedSelectObject&) = delete;

 private:
  HDC dc_;            // not owned
  HGDIOBJ previous_;  // not owned: the context's object before
};

}  // namespace platform_windows
