// A PNG resource as a CImage: the pictures the board's windows draw with AlphaBlend.
#pragma once

#include <windows.h>

#include "classlib/wnd/CImage.h"

namespace platform_windows {

// Loads the resource of type "PNG" with that id from module (null: AfxGetResourceHandle())
// into image. 1 when loaded; 0 when the resource is missing or is not a sound PNG, and then
// the image is empty.
int loadPngResource(HMODULE module, CImage& image, UINT resourceId);

}  // namespace platform_windows
