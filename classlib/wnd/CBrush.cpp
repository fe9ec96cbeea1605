/*
 * Creates GDI brushes and passes them to adopt for ownership, except system colour brushes, which
 * go to holdUnowned because the system owns them.
 */
#include "classlib/wnd/CBrush.h"

#include "classlib/wnd/CBitmap.h"

BOOL CBrush::CreateSolidBrush(COLORREF colour) { return adopt(::CreateSolidBrush(colour), L"CreateSolidBrush"); }

BOOL CBrush::CreateHatchBrush(int hatch, COLORREF colour) {
  return adopt(::CreateHatchBrush(hatch, colour), L"CreateHatchBrush");
}

BOOL CBrush::CreatePatternBrush(const CBitmap& bitmap) {
  // A bitmap object without a handle gives FALSE before GDI is called.
  return bitmap.GetSafeHandle() && adopt(::CreatePatternBrush(bitmap), L"CreatePatternBrush");
}

BOOL CBrush::CreateSysColorBrush(int index) { return holdUnowned(GetSysColorBrush(index)); }
