// A client's name as the board may show it in an advice: the name comes off the
// network, and the advice window renders links, so it is cut to plain text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillora::cast {

constexpr size_t kAdviceNameCharacters = 32;

// At most 32 characters of the UTF-8 name with control characters and anything inside
// angle brackets (markup) removed; stray brackets and '&' go too. Bytes that are not
// UTF-8 are dropped.
std::string adviceName(std::string_view nameUtf8);

// The "connection refused" advice shows at most once per 10 s, so that a guessing
// client cannot fill the board with notices. Not thread-safe: one owner.
class AdviceGate {
 public:
  static constexpr uint32_t kQuietMs = 10000;
  // True when an advice may show at now (and then counts it as shown).
  bool pass(uint32_t now);

 private:
  bool shown_ = false;
  uint32_t last_ = 0;
};

}  // namespace quillora::cast
