// Owners of the Win32 handles the window layer hands out or keeps: GDI objects, device
// contexts made by the program, menus, registry keys and hooks (ScopedResource traits).
#pragma once

#include <windows.h>

#include "classlib/ScopedResource.h"

struct GdiObjectTraits {
  using Handle = HGDIOBJ;
  static Handle none() { return nullptr; }
  static bool valid(Handle h) { return h != nullptr; }
  static void close(Handle h) { DeleteObject(h); }
};
using ScopedGdiObj = ScopedResource<GdiObjectTraits>;

// A device context made by CreateCompatibleDC or CreateDC.
struct CreatedDcTraits {
  using Handle = HDC;
  static Handle none() { return nullptr; }
  static bool valid(Handle h) { return h != nullptr; }
  static void close(Handle h) { DeleteDC(h); }
};
using ScopedCreatedDC = ScopedResource<CreatedDcTraits>;

struct MenuTraits {
  using Handle = HMENU;
  static Handle none() { return nullptr; }
  static bool valid(Handle h) { return h != nullptr; }
  static void close(Handle h) { DestroyMenu(h); }
};
using ScopedMenu = ScopedResource<MenuTraits>;

struct RegKeyTraits {
  using Handle = HKEY;
  static Handle none() { return nullptr; }
  static bool valid(Handle h) { return h != nullptr; }
  static void close(Handle h) { RegCloseKey(h); }
};
using ScopedRegKey = ScopedResource<RegKeyTraits>;

struct HookTraits {
  using Handle = HHOOK;
  static Handle none() { return nullptr; }
  static bool valid(Handle h) { return h != nullptr; }
  static void close(Handle h) { UnhookWindowsHookEx(h); }
};
using ScopedHook = ScopedResource<HookTraits>;

// A kernel object; both null and INVALID_HANDLE_VALUE mean none.
struct KernelHandleTraits {
  using Handle = HANDLE;
  static Handle none() { return nullptr; }
  static bool valid(Handle h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void close(Handle h) { CloseHandle(h); }
};
using ScopedKernelHandle = ScopedResource<KernelHandleTraits>;
