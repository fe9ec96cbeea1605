// The board's page colour: the profile value "ViewStyle" of section "Quillora".
#pragma once

#include <cstdint>

namespace quillora {
namespace document {

// The page background as opaque ARGB 0xFFRRGGBB, from the profile's Windows colour
// 0x00BBGGRR (white when the value is missing). Reads the profile on every call.
uint32_t getViewStyleColor();

}  // namespace document
}  // namespace quillora
