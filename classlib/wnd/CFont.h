// A GDI font, deleted with the object.
#pragma once

#include "classlib/wnd/CGdiObject.h"

class CFont : public CGdiObject {
 public:
  BOOL CreateFontIndirect(const LOGFONTW* logFont);
  BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                  BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                  BYTE pitchAndFamily, LPCWSTR faceName);
  // pointSize in tenths of a point, converted for dc (null: the screen).
  BOOL CreatePointFont(int pointSize, LPCWSTR faceName, HDC dc = nullptr);
  // FALSE when no font is held.
  BOOL GetLogFont(LOGFONTW* logFont) const;
  operator HFONT() const { return static_cast<HFONT>(GetSafeHandle()); }
};
