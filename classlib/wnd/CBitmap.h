// A GDI bitmap, deleted with the object.
#pragma once

#include "classlib/wnd/CGdiObject.h"

class CBitmap : public CGdiObject {
 public:
  BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
  BOOL CreateCompatibleBitmap(HDC dc, int width, int height);
  // A 32-bit top-down DIB section: *bits (when given) receives its first row, rows of
  // width * 4 bytes. Every pixel 0.
  BOOL CreateDIBSection32(int width, int height, void** bits);
  // A BITMAP resource of the resource module (null: AfxGetResourceHandle()).
  BOOL LoadBitmap(UINT resourceId, HINSTANCE module = nullptr);
  // FALSE when no bitmap is held.
  BOOL GetBitmap(BITMAP* info) const;
  operator HBITMAP() const { return static_cast<HBITMAP>(GetSafeHandle()); }
};
