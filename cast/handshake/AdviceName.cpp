/*
 * Reduces a client's name to short plain text and limits how often an advice may appear.
 * adviceName walks the bytes one UTF-8 sequence at a time: sequenceLength sizes each one,
 * isControl picks out what must not show, and the rest is copied whole. The gate is independent of
 * the name and keeps its state between calls.
 */
#include "cast/handshake/AdviceName.h"

#include "cast/handshake/HandshakeText.h"

namespace quillora::cast {
namespace {

// Length of the UTF-8 sequence starting at bytes[i] when it is well-formed, else 0.
size_t sequenceLength(std::string_view bytes, size_t i) {
  const auto b = static_cast<unsigned char>(bytes[i]);
  const size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
  if (n == 0 || i + n > bytes.size()) return 0;
  return isUtf8(bytes.substr(i, n)) ? n : 0;
}

bool isControl(std::string_view c) {
  if (c.size() == 1) {
    const auto b = static_cast<unsigned char>(c[0]);
    return b < 0x20 || b == 0x7F;
  }
  // C1 controls U+0080..U+009F, and the bidirectional overrides and isolates that can
  // turn the rest of a notice around.
  if (c.size() == 2) return static_cast<unsigned char>(c[0]) == 0xC2 && static_cast<unsigned char>(c[1]) < 0xA0;
  if (c.size() == 3 && static_cast<unsigned char>(c[0]) == 0xE2 && static_cast<unsigned char>(c[1]) == 0x80) {
    const auto last = static_cast<unsigned char>(c[2]);
    return (last >= 0xAA && last <= 0xAE) || last == 0x8E || last == 0x8F;
  }
  if (c.size() == 3 && static_cast<unsigned char>(c[0]) == 0xE2 && static_cast<unsigned char>(c[1]) == 0x81) {
    const auto last = static_cast<unsigned char>(c[2]);
    return last >= 0xA6 && last <= 0xA9;
  }
  return false;
}

}  // namespace

std::string adviceName(std::string_view nameUtf8) {
  std::string out;
  size_t characters = 0;
  bool inMarkup = false;
  size_t i = 0;
  while (i < nameUtf8.size() && characters < kAdviceNameCharacters) {
    const size_t n = sequenceLength(nameUtf8, i);
    // Skipping a single byte lets the walk pick up again at the next well-formed sequence.
    if (n == 0) {
      ++i;
      continue;
    }
    const std::string_view c = nameUtf8.substr(i, n);
    i += n;
    if (c == "<") {
      inMarkup = true;
      continue;
    }
    if (c == ">") {
      inMarkup = false;
      continue;
    }
    // Dropped characters do not count towards the limit. A '<' that is never closed swallows the
    // rest of the name.
    if (inMarkup || c == "&" || isControl(c)) continue;
    out += c;
    ++characters;
  }
  return out;
}

bool AdviceGate::pass(uint32_t now) {
  // Unsigned subtraction survives the tick's wrap: from 0xFFFFF000 to 0x1710 is 10000, so the call
  // passes. shown_ keeps the initial last_ of 0 from refusing an early first advice. A refusal
  // leaves last_ alone, so repeated attempts do not lengthen the wait.
  if (shown_ && now - last_ < kQuietMs) return false;
  shown_ = true;
  last_ = now;
  return true;
}

}  // namespace quillora::cast
