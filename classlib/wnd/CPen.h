// A GDI pen, deleted with the object.
#pragma once

#include "classlib/wnd/CGdiObject.h"

class CPen : public CGdiObject {
 public:
  BOOL CreatePen(int style, int width, COLORREF colour);
  BOOL CreatePenIndirect(const LOGPEN* logPen);
  operator HPEN() const { return static_cast<HPEN>(GetSafeHandle()); }
};
