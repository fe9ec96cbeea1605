/*
 * Creates a GDI font in the caller's CFont from face, weight, angle and height; a null font gives
 * FALSE.
 */
#include "main/dialogs/settings/SettingFont.h"

namespace main::setting {

BOOL createFont(CFont* font, const wchar_t* face, int weight, int escapement, int height) {
  if (!font) return FALSE;
  return font->CreateFont(height, 0, escapement, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, PROOF_QUALITY, 0, face ? face : L"");
}

}  // namespace main::setting
