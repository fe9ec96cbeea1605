/*
 * Builds the texts the client sends and turns the server's raw reply into a ServerReply. A reply
 * passes checks on its bytes first, then the key-value parser, and only then are its values looked
 * up, with the timeout clamped on the way. A typed key is normalized before it goes into a packet.
 * The functions share no state, so they need no order of calls.
 */
#include "cast/handshake/ClientHandshake.h"

#include "cast/handshake/HandshakeText.h"
#include "classlib/CMemFile.h"
#include "classlib/CString.h"
#include "platform/text/KeyValueText.h"

namespace quillora::cast {

namespace {

// Keeps an absent key (nullopt) apart from one that is present with an empty value.
std::optional<std::string> firstValue(const KeyValueText& text, const wchar_t* key) {
  const int index = text.findKey(CString(key));
  if (index < 0) return std::nullopt;
  return text.getValue(index).toUtf8();
}

// 99 lies above every base used here, so a character that is no digit fails each "digitValue <
// base" test; letters after f give 16 or more and fail it too.
int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// 0x3000 is the ideographic space, which East Asian input methods can produce.
bool isBlank(os::Utf16Char c) { return c == u' ' || c == u'\t' || c == 0x3000; }

}  // namespace

std::string clientHello(os::Utf16View name) {
  if (name.size() > kClientNameUnits) {
    size_t cut = kClientNameUnits;
    const auto last = static_cast<char16_t>(name[cut - 1]);
    if (last >= 0xD800 && last <= 0xDBFF) --cut;  // the pair's first half would be left alone
    name = name.substr(0, cut);
  }
  return "NAME=" + os::utf16ToUtf8(name);
}

int32_t countdownSeconds(const std::optional<std::string>& timeout) {
  if (!timeout) return kCountdownDefault;
  const std::string& t = *timeout;
  size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
  int base = 10;
  if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
    // "0x" without hex digits reads as the 0 before it.
    if (i + 2 < t.size() && digitValue(t[i + 2]) < 16) {
      base = 16;
      i += 2;
    } else {
      return kCountdownMin;
    }
  } else if (i < t.size() && t[i] == '0') {
    base = 8;
  }
  // The leading 0 of an octal number is itself read as a digit, so "08" gives 0, stops at the 8
  // and ends as 1 after clamping.
  if (i >= t.size() || digitValue(t[i]) >= base) return kCountdownDefault;
  int64_t value = 0;
  for (; i < t.size() && digitValue(t[i]) < base; ++i) {
    value = value * base + digitValue(t[i]);
    if (value > kCountdownMax) value = kCountdownMax + 1;  // saturates: no overflow
  }
  if (negative) value = -value;
  if (value < kCountdownMin) return kCountdownMin;
  if (value > kCountdownMax) return kCountdownMax;
  return static_cast<int32_t>(value);
}

bool readServerReply(const char* data, int32_t length, ServerReply& out) {
  // Cleared first, so a refused reply leaves the defaults rather than values of an earlier one.
  out = ServerReply{};
  if (length < 0 || (length > 0 && !data)) return false;
  const std::string_view bytes(data ? data : "", static_cast<size_t>(length));
  // Checked on the whole payload before parsing, so one bad byte in any entry rejects the entire
  // reply.
  if (bytes.find('\0') != std::string_view::npos || !isUtf8(bytes)) return false;
  if (bytes.empty()) return true;
  CMemFile file(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
  KeyValueText text;
  if (!text.parse(&file)) return false;
  out.name = firstValue(text, L"NAME");
  if (const std::optional<std::string> key = firstValue(text, L"CONNECTION_KEY")) {
    std::string upper = *key;
    for (char& c : upper) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    out.keyNeeded = upper == "TRUE" || *key == "1";
  }
  out.countdownSeconds = countdownSeconds(firstValue(text, L"TIMEOUT"));
  return true;
}

os::Utf16String normalizedKey(os::Utf16View typed) {
  os::Utf16String key;
  for (const os::Utf16Char c : typed) {
    if (isBlank(c) || c == u'-') continue;
    key += (c >= u'a' && c <= u'z') ? static_cast<os::Utf16Char>(c - u'a' + u'A') : c;
  }
  return key;
}

std::string keyPacket(os::Utf16View typed) {
  const os::Utf16String key = normalizedKey(typed);
  // Without this, input of blanks and dashes alone would become a packet with an empty key.
  if (key.empty()) return std::string();
  return "CONNECTION_KEY=" + os::utf16ToUtf8(key);
}

}  // namespace quillora::cast
