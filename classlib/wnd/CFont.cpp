/*
 * Creates GDI fonts and passes each new handle to adopt(), together with the name of the call that
 * made it. A point size is first turned into a LOGFONTW and then takes the same path.
 */
#include "classlib/wnd/CFont.h"

#include <cstdlib>
#include <cwchar>

BOOL CFont::CreateFontIndirect(const LOGFONTW* logFont) {
  return logFont && adopt(::CreateFontIndirectW(logFont), L"CreateFontIndirectW");
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                       BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                       BYTE pitchAndFamily, LPCWSTR faceName) {
  return adopt(::CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                             outPrecision, clipPrecision, quality, pitchAndFamily, faceName),
               L"CreateFontW");
}

BOOL CFont::CreatePointFont(int pointSize, LPCWSTR faceName, HDC dc) {
  LOGFONTW logFont = {};
  HDC screen = dc ? nullptr : GetDC(nullptr);
  const HDC target = dc ? dc : screen;
  // Tenths of a point to logical units: the height of the point size in device pixels.
  POINT size = {0, MulDiv(pointSize, GetDeviceCaps(target, LOGPIXELSY), 720)};
  // The mapping may also shift the origin, so (0,0) is converted too and subtracted. At 96 dots
  // per inch, 120 (12 points) gives 120 * 96 / 720 = 16 pixels.
  POINT origin = {0, 0};
  DPtoLP(target, &size, 1);
  DPtoLP(target, &origin, 1);
  if (screen) ReleaseDC(nullptr, screen);
  // A negative height asks for the character height without internal leading; abs covers mappings
  // whose y axis points up.
  logFont.lfHeight = -std::abs(size.y - origin.y);
  logFont.lfCharSet = DEFAULT_CHARSET;
  // The zeroed structure keeps the last place as terminator.
  if (faceName) wcsncpy(logFont.lfFaceName, faceName, LF_FACESIZE - 1);
  return CreateFontIndirect(&logFont);
}

BOOL CFont::GetLogFont(LOGFONTW* logFont) const {
  return logFont && GetObject(sizeof *logFont, logFont) == static_cast<int>(sizeof *logFont);
}
