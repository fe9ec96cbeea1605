// Owners of the Win32 handles the window layer hands out or keeps: GDI objects, device
// contexts made by the program, menus, registry keys and hooks (ScopedResource traits).
#pragma once

#include <windows.h>

#include "classlib/ScopedResource.h"

// A GDI object of a given kind (HFONT, HBRUSH, HPEN, HBITMAP ...), or of any kind.
template <class T = HGDIOBJ>
struct GdiObjectTraits {
  using Handle = T;
  static Handle none() { return nullptr; }
  static bool valid(Handle h) { return h != nullptr; }
  static void close(Handle h) { DeleteObject(h); }
};
using ScopedGdiObj = ScopedResource<GdiObjectTraits<>>;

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
