// The fonts the settings pages and the reader's menu bar make by face, weight, angle and
// height.
#pragma once

#include "classlib/wnd/CFont.h"

namespace main::setting {

// CreateFontW(height, width 0, escapement, orientation 0, weight, no italic, underline or
// strike-out, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
// pitch and family 0, face) into font; face null or empty: the system's default face.
BOOL createFont(CFont* font, const wchar_t* face, int weight, int escapement, int height);

}  // namespace main::setting
