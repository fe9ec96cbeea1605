/*
 * Turns CImage's result into 1 for exactly S_OK and 0 otherwise.
 */
#include "platform_windows/gdi/LoadPngResource.h"

namespace platform_windows {

int loadPngResource(HMODULE module, CImage& image, UINT resourceId) {
  return image.LoadFromResource(module, resourceId, L"PNG") == S_OK ? 1 : 0;
}

}  // namespace platform_windows
