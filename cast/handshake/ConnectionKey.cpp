#include "cast/handshake/ConnectionKey.h"

namespace quillora::cast {

char drawKeyCharacter(KeySource& source) {
  // The largest multiple of the alphabet's size that one byte holds; bytes above it
  // are drawn again. With 32 characters nothing is ever drawn again, but the rule holds
  // for any alphabet this table might become.
  constexpr unsigned kSize = static_cast<unsigned>(kKeyAlphabet.size());
  constexpr unsigned kLimit = 256u - 256u % kSize;
  for (int attempt = 0; attempt < 64; ++attempt) {
    uint8_t byte = 0;
    if (!source.fill(&byte, 1)) return 0;
    const unsigned value = byte;
    if (value < kLimit) return kKeyAlphabet[value % kSize];
  }
  return 0;  // a source stuck on high bytes is a broken source
}

std::string makeConnectionKey(KeySource& source) {
  std::string key;
  for (size_t i = 0; i < kKeyLength; ++i) {
    const char c = drawKeyCharacter(source);
    if (!c) return std::string();
    key += c;
  }
  return key;
}

bool sameConnectionKey(std::string_view typed, std::string_view key) {
  // Every character of the key is looked at, whatever came before; a typed key of
  // another length is read as far as it goes and differs by its length.
  unsigned differ = typed.size() == key.size() ? 0u : 1u;
  for (size_t i = 0; i < key.size(); ++i) {
    const unsigned char other = i < typed.size() ? static_cast<unsigned char>(typed[i]) : 0u;
    differ |= static_cast<unsigned>(other ^ static_cast<unsigned char>(key[i]));
  }
  return differ == 0 && !key.empty();
}

}  // namespace quillora::cast
