/*
 * Writes the server's handshake texts and reads those of clients. Replies are plain joined lines;
 * incoming bytes pass the length, NUL and UTF-8 checks before the key-value parser sees them, and
 * then the first value of each known key is copied out. No state is kept between calls.
 */
#include "cast/handshake/HandshakeText.h"

#include "classlib/CMemFile.h"
#include "classlib/CString.h"
#include "platform/text/KeyValueText.h"

namespace quillora::cast {

std::string serverReply(std::string_view nameUtf8, bool keyRequired) {
  std::string text = "NAME=";
  text += nameUtf8;
  if (keyRequired) {
    text += "\nCONNECTION_KEY=TRUE\nTIMEOUT=" + std::to_string(kKeyTimeoutSeconds);
  } else {
    text += "\nCONNECTION_KEY=FALSE";
  }
  return text;
}

std::string keyReAsk() { return "CONNECTION_KEY=TRUE\nTIMEOUT=" + std::to_string(kKeyTimeoutSeconds); }

bool isUtf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    int more = 0;
    char32_t cp = 0;
    // The smallest code point that needs this many bytes. C0 AF decodes to 0x2F, below 0x80, and
    // is refused as overlong.
    char32_t least = 0;
    if ((b & 0xE0) == 0xC0) {
      more = 1, cp = b & 0x1F, least = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      more = 2, cp = b & 0x0F, least = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      more = 3, cp = b & 0x07, least = 0x10000;
    } else {
      return false;
    }
    // The sum is the index of the sequence's last byte. For E6 9D alone it is 2 with a size of 2,
    // so the text is cut short.
    if (i + static_cast<size_t>(more) >= bytes.size()) return false;
    for (int k = 1; k <= more; ++k) {
      const auto c = static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += static_cast<size_t>(more) + 1;
  }
  return true;
}

namespace {

std::optional<std::string> firstValue(const KeyValueText& text, const wchar_t* key) {
  const int index = text.findKey(CString(key));
  if (index < 0) return std::nullopt;
  return text.getValue(index).toUtf8();
}

}  // namespace

bool readClientText(const char* data, int32_t length, ClientText& out) {
  // Cleared first, so a refused text leaves no values of an earlier read behind.
  out = ClientText{};
  if (length < 0 || (length > 0 && !data)) return false;
  const std::string_view bytes(data ? data : "", static_cast<size_t>(length));
  if (bytes.find('\0') != std::string_view::npos || !isUtf8(bytes)) return false;
  if (bytes.empty()) return true;
  CMemFile file(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
  KeyValueText text;
  if (!text.parse(&file)) return false;
  out.name = firstValue(text, L"NAME");
  out.connectionKey = firstValue(text, L"CONNECTION_KEY");
  return true;
}

}  // namespace quillora::cast
