// The board's page colour: the profile value "ViewStyle" of section "Quillora".
#pragma once

#include <cstdint>

class CProfile;

namespace quillora {
namespace document {

// The page background as opaque ARGB 0xFFRRGGBB, from the profile's Windows colour
// 0x00BBGGRR (white when the value is missing or not an integer). Reads the
// application's profile on every call.
uint32_t getViewStyleColor();
// The same from the given profile.
uint32_t getViewStyleColor(CProfile& profile);

}  // namespace document
}  // namespace quillora
