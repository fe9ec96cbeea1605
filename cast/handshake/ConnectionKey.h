// The one-time connection key a cast server shows on its screen: 8 characters of an
// alphabet without look-alikes, drawn from the system's cryptographic generator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillora::cast {

// Where the key's randomness comes from; tests hand in their own bytes.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // Fills out with count random bytes; false when the source failed (nothing usable).
  virtual bool fill(uint8_t* out, size_t count) = 0;

  // The system's generator: BCryptGenRandom on Windows, getrandom natively. Any thread.
  static KeySource& system();
};

constexpr std::string_view kKeyAlphabet = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr size_t kKeyLength = 8;

// One character of the alphabet, uniform: bytes that would favour the first characters
// are drawn again rather than folded by a modulo. 0 when the source fails.
char drawKeyCharacter(KeySource& source);
// A whole key, or empty when the source fails.
std::string makeConnectionKey(KeySource& source);
// Whether the typed key equals the key, in a time that depends only on their lengths,
// never on where they differ.
bool sameConnectionKey(std::string_view typed, std::string_view key);

}  // namespace quillora::cast
