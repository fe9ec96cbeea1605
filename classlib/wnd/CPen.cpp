/*
 * Creates GDI pens and gives each handle to the base class's adopt, together with the call's name.
 */
#include "classlib/wnd/CPen.h"

BOOL CPen::CreatePen(int style, int width, COLORREF colour) {
  return adopt(::CreatePen(style, width, colour), L"CreatePen");
}

BOOL CPen::CreatePenIndirect(const LOGPEN* logPen) {
  return logPen && adopt(::CreatePenIndirect(logPen), L"CreatePenIndirect");
}
