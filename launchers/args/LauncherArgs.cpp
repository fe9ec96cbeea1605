/*
 * Scans a launcher's command line token by token until one of them selects a mode. parseArg trims
 * the line and lets nextToken cut from a shared rest; once the recorder's switch is found, that
 * rest goes whole to parseRecorderArgs, which peels off the numbers with cutAt and takes what
 * remains as the path. The views point into the caller's text, and only the path is copied out.
 */
#include "launchers/args/LauncherArgs.h"

#include <cstdint>

namespace launcher {

namespace {

constexpr Utf16View::size_type npos = Utf16View::npos;

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

Utf16View trimLeft(Utf16View text) {
  size_t at = 0;
  while (at < text.size() && isBlank(static_cast<char16_t>(text[at]))) ++at;
  return text.substr(at);
}

Utf16View trim(Utf16View text) {
  text = trimLeft(text);
  size_t end = text.size();
  while (end > 0 && isBlank(static_cast<char16_t>(text[end - 1]))) --end;
  return text.substr(0, end);
}

size_t findBlank(Utf16View text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (isBlank(static_cast<char16_t>(text[i]))) return i;
  }
  return npos;
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool startsWith(Utf16View text, const char16_t* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i) {
    if (i >= text.size() || static_cast<char16_t>(text[i]) != prefix[i]) return false;
  }
  return true;
}

// Only the text is folded, so the word must be given in lower case. The final length check rejects
// longer tokens such as "/recorder".
bool equalsIgnoringAsciiCase(Utf16View text, const char16_t* word) {
  size_t i = 0;
  for (; word[i]; ++i) {
    if (i >= text.size()) return false;
    char16_t c = static_cast<char16_t>(text[i]);
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != word[i]) return false;
  }
  return i == text.size();
}

// The next token of rest, and rest moved past it and the blanks after it.
Utf16View nextToken(Utf16View& rest) {
  // The rest must not be empty, since its first character is read unchecked; parseArg's loop
  // condition ensures that.
  Utf16View token;
  if (static_cast<char16_t>(rest[0]) == u'"') {
    const size_t close = rest.find(static_cast<quillora::os::Utf16Char>(u'"'), 1);
    if (close == npos) {
      token = rest;
      rest = Utf16View();
    } else {
      // The quotes stay in the token, so a quoted "/cmd:" does not match the switch, which is
      // compared from the first character.
      token = rest.substr(0, close + 1);
      rest = trimLeft(rest.substr(close + 1));
    }
    return token;
  }
  const size_t blank = findBlank(rest);
  const size_t apostrophe = rest.find(static_cast<quillora::os::Utf16Char>(u'\''));
  // npos is the largest value, so a missing apostrophe never compares below a blank. In "it's
  // /cmd:x" the apostrophe at 2 comes before the blank at 4, and the whole rest becomes one token.
  if (blank == 0 || blank == npos || apostrophe < blank) {
    token = rest;
    rest = Utf16View();
  } else {
    token = rest.substr(0, blank);
    rest = trimLeft(rest.substr(blank + 1));
  }
  return token;
}

// The text before the separator, when it stands at position 1 or more; R moves past it.
bool cutAt(Utf16View& rest, size_t separator, Utf16View& field) {
  // A separator at position 0 means an empty field. The rest then stays as it was and the caller
  // stops reading.
  if (rest.empty() || separator == npos || separator < 1) return false;
  field = rest.substr(0, separator);
  rest = trimLeft(rest.substr(separator + 1));
  return true;
}

size_t findComma(Utf16View text) { return text.find(static_cast<quillora::os::Utf16Char>(u',')); }

}  // namespace

int32_t parsePrefixedInt(Utf16View text) {
  text = trimLeft(text);
  size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
  int base = 10;
  if (at + 1 < text.size() && text[at] == u'0' && (text[at + 1] == u'x' || text[at + 1] == u'X')) {
    // "0x" without a hex digit after it reads as the 0 alone.
    const char16_t after = at + 2 < text.size() ? static_cast<char16_t>(text[at + 2]) : u'\0';
    const bool hex = isDigit(after) || (after >= u'a' && after <= u'f') || (after >= u'A' && after <= u'F');
    if (!hex) return 0;
    base = 16;
    at += 2;
  } else if (at < text.size() && text[at] == u'0') {
    // The leading 0 is then read as an ordinary digit: "017" gives 1 * 8 + 7 = 15, while "09"
    // stops at the 9 and gives 0.
    base = 8;
  }
  int64_t value = 0;
  for (; at < text.size(); ++at) {
    const char16_t c = static_cast<char16_t>(text[at]);
    int digit;
    if (isDigit(c)) digit = c - u'0';
    else if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    else break;
    if (digit >= base) break;
    value = value * base + digit;
    // Holding the value at 2^32 keeps the next multiplication far inside 64 bits however many
    // digits follow, and still leaves it beyond both limits for the clamping below.
    if (value > (int64_t{1} << 32)) value = int64_t{1} << 32;  // far past either limit
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

void parseRecorderArgs(Utf16View rest, LaunchArgs& args) {
  const bool number = !rest.empty() && (isDigit(static_cast<char16_t>(rest[0])) ||
                                         (rest[0] == u'-' && rest.size() > 1 && isDigit(static_cast<char16_t>(rest[1]))));
  // A leading digit is not enough: "1.mp4" has no comma and is read as a path.
  if (number && findComma(rest) != npos) {
    Utf16View field;
    cutAt(rest, findComma(rest), field);
    args.left = parsePrefixedInt(field);
    // A missing field ends the reading with the earlier edges kept: "5,6" sets left to 5 and
    // leaves the others 0 and the path empty.
    if (!cutAt(rest, findComma(rest), field)) return;
    args.top = parsePrefixedInt(field);
    if (!cutAt(rest, findComma(rest), field)) return;
    args.right = parsePrefixedInt(field);
    // The fourth number ends at a blank, not a comma. Without a blank, as in "-1,2,3,4", bottom
    // stays 0.
    if (!cutAt(rest, findBlank(rest), field)) return;
    args.bottom = parsePrefixedInt(field);
  }
  // Rests of one or two characters are dropped, which covers a bare pair of quotes and leaves at
  // least one character once quotes are stripped.
  if (rest.size() <= 2) return;
  if (rest.front() == u'"' && rest.back() == u'"') rest = rest.substr(1, rest.size() - 2);
  args.path.assign(rest.begin(), rest.end());
}

LaunchArgs parseArg(Utf16View commandLine, bool recorder) {
  LaunchArgs args;
  Utf16View rest = trim(commandLine);
  while (!rest.empty()) {
    const Utf16View token = nextToken(rest);
    // The first switch in the line decides, so "/cmd:" before "/record" gives command mode and the
    // recorder's arguments go unread.
    if (startsWith(token, u"/cmd:")) {
      args.modeFlag = kCommandMode;
      return args;
    }
    if (recorder && equalsIgnoringAsciiCase(token, u"/record")) {
      args.modeFlag = kRecorderMode;
      parseRecorderArgs(rest, args);
      return args;
    }
  }
  return args;
}

}  // namespace launcher
