#pragma once
// How a client's text command that names instant mode becomes an instant-mode request:
// "instant_mode=<letters>" or "instant_mode=<letters>,<decimal time>[,<hex extra>]".
#include <cstdint>

namespace qm8_hid_library {

struct ClientInstantMode {
  int32_t mask;
  int32_t timeMs;
  int32_t extra;
};

// False when the text names no instant mode, or asks with "?", "!" or "*" (those go to
// the sensor as plain text). Letters M C V O T G D S X give bits 0-2 and 4-9 in any case;
// other characters are skipped. Numbers read as far as they go (none reads as 0).
bool ReadClientInstantMode(const char* text, ClientInstantMode& out);

// The mask with the letter of each report switch.
int32_t InstantModeMaskOfLetters(const char* begin, const char* end);

}  // namespace qm8_hid_library
