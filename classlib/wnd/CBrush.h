// A GDI brush, deleted with the object.
#pragma once

#include "classlib/wnd/CGdiObject.h"

class CBitmap;

class CBrush : public CGdiObject {
 public:
  BOOL CreateSolidBrush(COLORREF colour);
  BOOL CreateHatchBrush(int hatch, COLORREF colour);
  // The bitmap may be deleted afterwards: the brush keeps its own copy.
  BOOL CreatePatternBrush(const CBitmap& bitmap);
  // A system colour brush (GetSysColorBrush), which is never deleted.
  BOOL CreateSysColorBrush(int index);
  operator HBRUSH() const { return static_cast<HBRUSH>(GetSafeHandle()); }
};
