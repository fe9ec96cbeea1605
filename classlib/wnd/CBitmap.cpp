/*
 * Creates or loads GDI bitmaps and hands each new handle, with the name of the call for reports,
 * to the inherited adopt, whose result decides the return value.
 */
#include "classlib/wnd/CBitmap.h"

#include "classlib/wnd/CWinApp.h"

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  return adopt(::CreateBitmap(width, height, planes, bitsPerPixel, bits), L"CreateBitmap");
}

BOOL CBitmap::CreateCompatibleBitmap(HDC dc, int width, int height) {
  return dc && adopt(::CreateCompatibleBitmap(dc, width, height), L"CreateCompatibleBitmap");
}

BOOL CBitmap::CreateDIBSection32(int width, int height, void** bits) {
  if (bits) *bits = nullptr;
  // Keeps width * height * 4 within a signed 32-bit int: at height 1080 the widest allowed is
  // 497102. Testing height first also rules out a division by zero.
  if (width <= 0 || height <= 0 || width > 0x7FFFFFFF / 4 / height) return FALSE;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  if (!adopt(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0), L"CreateDIBSection"))
    return FALSE;
  // Set only on success; the pixels belong to the bitmap, so the pointer is dead once it is
  // deleted.
  if (bits) *bits = pixels;
  return TRUE;
}

BOOL CBitmap::LoadBitmap(UINT resourceId, HINSTANCE module) {
  return adopt(::LoadBitmapW(module ? module : AfxGetResourceHandle(), MAKEINTRESOURCEW(resourceId)), L"LoadBitmapW");
}

BOOL CBitmap::GetBitmap(BITMAP* info) const {
  return info && GetObject(sizeof *info, info) == static_cast<int>(sizeof *info);
}
