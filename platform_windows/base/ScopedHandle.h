// Owners of Win32 kernel objects and mapped views (ScopedResource traits), so that an
// early return never leaks a handle.
#pragma once

#include <windows.h>

#include "classlib/ScopedResource.h"

namespace platform_windows {

// A kernel object (event, mutex, mapping, file, process, thread); both null and
// INVALID_HANDLE_VALUE mean none.
struct KernelHandleTraits {
  using Handle = HANDLE;
  static Handle none() { return nullptr; }
  static bool valid(Handle h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void close(Handle h) { CloseHandle(h); }
};
using ScopedHandle = ScopedResource<KernelHandleTraits>;

// A view of a file mapping (MapViewOfFile).
struct MapViewTraits {
  using Handle = void*;
  static Handle none() { return nullptr; }
  static bool valid(Handle view) { return view != nullptr; }
  static void close(Handle view) { UnmapViewOfFile(view); }
};
using ScopedMapView = ScopedResource<MapViewTraits>;

}  // namespace platform_windows
