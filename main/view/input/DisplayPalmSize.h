// The palm size a drawing view assumes before one is calibrated, from the display's size,
// and the key the calibrated value is kept under, from the display device's DeviceID.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace main {
namespace view {

// "\\?\DISPLAY#MODEL#INSTANCE#{class}" -> "MODEL\INSTANCE": cut before the last '#', the
// "\\?\DISPLAY#" prefix removed, every '#' a '\'.
std::wstring displayKeyFromDeviceId(const std::wstring& deviceId);

// The mean of the EDID's maximum horizontal and vertical image sizes (bytes 21 and 22), in
// cm; 0 for an EDID too short to hold them.
int32_t displaySizeCm(const uint8_t* edid, size_t size);

// 300 / (cm - 44), with 0 or less counting as 90 cm and 1 to 47 as 48.
float palmSizeForDisplay(int32_t cm);

}  // namespace view
}  // namespace main
