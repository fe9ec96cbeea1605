// The caption of the framed dialog a content dialog sits in.
#pragma once

#include <windows.h>

#include "classlib/CString.h"

namespace reader {

// Sets the parent's text and repaints it: the frame draws its caption itself.
void setFrameCaption(HWND content, const CString& caption);

}  // namespace reader
