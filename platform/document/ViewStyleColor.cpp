/*
 * Swaps the red and blue bytes of the stored colour and forces full opacity: 0x00336699 gives
 * 0xFF996633, whatever the top byte held.
 */
#include "platform/document/ViewStyleColor.h"

#include "classlib/CProfile.h"

namespace quillora {
namespace document {

uint32_t getViewStyleColor() { return getViewStyleColor(AfxGetProfile()); }

uint32_t getViewStyleColor(CProfile& profile) {
  const uint32_t bgr = profile.GetProfileInt(L"Quillora", L"ViewStyle", 0xFFFFFF);
  return 0xFF000000u | (bgr & 0xFFu) << 16 | (bgr & 0xFF00u) | (bgr >> 16 & 0xFFu);
}

}  // namespace document
}  // namespace quillora
