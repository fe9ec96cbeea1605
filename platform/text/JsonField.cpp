/*
 * Scans JSON text in place with a pointer and a remaining count that move together, so nothing is
 * copied until a value is decoded. JsonField::find walks one member list, comparing the name at
 * the current position and letting skipJsonUntil carry it past the next comma of that level on a
 * mismatch. skipJsonUntil hands strings to skipJsonString, so commas and brackets within quotes do
 * not count. A successful find leaves a raw span, which can be searched again or decoded by
 * toString.
 */
#include "platform/text/JsonField.h"

#include <cstring>
#include <string>

#include "platform/Log.h"
#include "os/Utf16.h"

namespace quillora {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The four hexadecimal digits at text, or -1.
int readHex4(const char* text) {
  // Each digit moves the earlier ones up four bits: "00e9" goes 0, 0, 14, 233. The four characters
  // must be readable, so toString checks the remaining length before calling.
  int value = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = hexValue(text[i]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

bool startsWith(const char* text, int count, const char* prefix, size_t prefixLength) {
  // count must not be negative: the cast would turn it into a huge size and let memcmp read past
  // the text.
  return static_cast<size_t>(count) >= prefixLength && std::memcmp(text, prefix, prefixLength) == 0;
}

}  // namespace

void skipJsonBlanks(const char*& text, int& count) {
  while (count > 0 && isBlank(*text)) {
    ++text;
    --count;
  }
}

void trimJsonBlanks(const char*& text, int& count) {
  skipJsonBlanks(text, count);
  while (count > 0 && isBlank(text[count - 1])) --count;
}

void skipJsonString(const char*& text, int& count) {
  while (count > 0) {
    const char c = *text++;
    --count;
    if (c == '"') break;
    if (c == '\\') {
      // A backslash at the very end has no character to take with it; stepping on would make count
      // -1.
      if (count == 0) return;
      ++text;
      --count;
    }
  }
  skipJsonBlanks(text, count);
}

bool skipJsonUntil(const char*& text, int& count, char stop) {
  // Without recursion: the closing character each enclosing level waits for.
  char outer[JsonField::kMaxDepth];
  int depth = 0;
  char wanted = stop;
  while (count > 0) {
    const char c = *text++;
    --count;
    // Only the innermost awaited character closes a level. In "[1, 2], b" the '[' saves ',' and
    // waits for ']', so the inner comma passes; the ']' brings ',' back and the next comma ends
    // the scan.
    if (c == wanted) {
      if (depth == 0) break;
      wanted = outer[--depth];
    } else if (c == '"') {
      skipJsonString(text, count);
    } else if (c == '[' || c == '{') {
      // 64 open levels fill outer exactly; one more would write past it.
      if (depth == JsonField::kMaxDepth) {
        logError(QX_HERE, "JsonField", "nesting deeper than %d refused", JsonField::kMaxDepth);
        return false;
      }
      outer[depth++] = wanted;
      wanted = c == '[' ? ']' : '}';
    }
  }
  skipJsonBlanks(text, count);
  return true;
}

bool JsonField::find(JsonField& out, const char* text, int length, const char* name) {
  out = JsonField();
  if (!text || !name || length <= 0) return false;
  if (length > kMaxTextLength) {
    logError(QX_HERE, "JsonField", "text of %d bytes refused (limit %d)", length, kMaxTextLength);
    return false;
  }
  trimJsonBlanks(text, length);
  if (length > 0 && text[0] == '{') {
    if (text[length - 1] != '}' || length < 2) return false;
    ++text;
    length -= 2;
    // Blanks inside the braces are not part of the first or the last member.
    trimJsonBlanks(text, length);
  }
  const size_t nameLength = std::strlen(name);
  while (length > 0) {
    const char* at = text;
    int left = length;
    bool named = false;
    if (left >= 2 && at[0] == '"' && startsWith(at + 1, left - 1, name, nameLength) &&
        static_cast<size_t>(left) >= nameLength + 2 && at[nameLength + 1] == '"') {
      at += nameLength + 2;
      left -= static_cast<int>(nameLength) + 2;
      named = true;
    } else if (startsWith(at, left, name, nameLength)) {
      // A mere prefix gets this far too: "na" in "name: 1" leaves 'm' where the colon should be,
      // so the member is skipped below.
      at += nameLength;
      left -= static_cast<int>(nameLength);
      named = true;
    }
    if (named) {
      skipJsonBlanks(at, left);
      if (left > 0 && *at == ':') {
        ++at;
        --left;
        skipJsonBlanks(at, left);
        const char* value = at;
        const int valueLeft = left;
        // out is filled only after this scan succeeds, so a value nested too deep leaves it null.
        if (!skipJsonUntil(at, left, ',')) return false;
        if (left == 0) {
          // The last member: its value runs to the end, a trailing comma included.
          out.text = value;
          out.length = valueLeft;
        } else {
          // at is now past the comma and the blanks after it, so walk back. For "1 ,, b: 2" the
          // scan stops at the second comma and the walk leaves "1"; for an empty value it ends at
          // value, giving length 0.
          const char* end = at;
          while (end > value && (isBlank(end[-1]) || end[-1] == ',')) --end;
          out.text = value;
          out.length = static_cast<int32_t>(end - value);
        }
        return true;
      }
    }
    // Not this member: on to the next one, from the member's start so that a quoted
    // name is stepped over as a string.
    if (!skipJsonUntil(text, length, ',')) return false;
  }
  return false;
}

CString JsonField::toString() const {
  if (!text || length <= 0) return CString();
  const char* p = text;
  int n = length;
  if (n > 1 && p[0] == '"' && p[n - 1] == '"') {
    ++p;
    n -= 2;
  }
  quillora::os::Utf16String out;
  std::string bytes;  // raw bytes since the last \u escape, decoded as UTF-8 together
  auto flushBytes = [&] {
    out += quillora::os::utf8ToUtf16(bytes);
    bytes.clear();
  };
  int i = 0;
  while (i < n) {
    const char c = p[i++];
    if (c != '\\') {
      bytes += c;
      continue;
    }
    if (i == n) break;  // a lone backslash at the end
    const char e = p[i++];
    switch (e) {
      case 'n': bytes += '\n'; break;
      case 'r': bytes += '\r'; break;
      case 't': bytes += '\t'; break;
      case 'b': bytes += '\b'; break;
      case 'f': bytes += '\f'; break;
      case 'u': {
        if (n - i < 4) {
          i = n;  // cut off: the text ends here
          break;
        }
        flushBytes();
        const int unit = readHex4(p + i);
        if (unit < 0) {
          out += static_cast<quillora::os::Utf16Char>(quillora::os::kReplacementChar);
          break;
        }
        i += 4;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
          const int low = n - i >= 6 && p[i] == '\\' && p[i + 1] == 'u' ? readHex4(p + i + 2) : -1;
          if (low >= 0xDC00 && low <= 0xDFFF) {
            out += static_cast<quillora::os::Utf16Char>(unit);
            out += static_cast<quillora::os::Utf16Char>(low);
            i += 6;
            break;
          }
          out += static_cast<quillora::os::Utf16Char>(quillora::os::kReplacementChar);
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
          out += static_cast<quillora::os::Utf16Char>(quillora::os::kReplacementChar);
        } else {
          out += static_cast<quillora::os::Utf16Char>(unit);
        }
        break;
      }
      default: bytes += e; break;  // \" \\ \/ and anything else: the character itself
    }
  }
  flushBytes();
  return CString(std::move(out));
}

}  // namespace quillora
