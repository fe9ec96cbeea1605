/*
 * Splits a collected HTTP response into header and body and reports either a fault or the body's
 * place in the buffer. The parse runs in a fixed order: find the blank line, read the header
 * lines, judge status and length, then join the chunks if there are any. The body is not copied
 * out; offset and length refer to the caller's buffer, which must stay unchanged while they are in
 * use. The small helpers above it read text and numbers without going past the given end.
 */
#include "platform/update/HttpReply.h"

#include <cstring>
#include <string_view>

namespace quillora::update {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Changes ASCII letters alone and keeps the length, so a position found in the upper-case copy is
// valid in the original line too.
std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool startsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// A decimal (or 0x hexadecimal) number after optional blanks and sign, as strtol with
// base 0 reads one, clamped to +-2^40 so that no sum overflows. False when no digit came.
bool readNumber(std::string_view text, int64_t& out) {
  size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  } else if (i < text.size() && text[i] == '0') {
    base = 8;
  }
  int64_t value = 0;
  bool any = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else break;
    if (digit >= base) break;
    any = true;
    // Once the value has reached 2^40, further digits are still passed over but no longer added,
    // so the largest result, in base 16, stays below 2^44.
    if (value < (int64_t{1} << 40)) value = value * base + digit;
  }
  out = negative ? -value : value;
  return any;
}

// A chunk size: hexadecimal after optional blanks, no sign. -1 when malformed.
int64_t readChunkSize(const uint8_t* at, size_t left) {
  size_t i = 0;
  while (i < left && (at[i] == ' ' || at[i] == '\t')) ++i;
  // An optional "0x" is skipped; with no digit after it the size counts as malformed.
  if (i + 1 < left && at[i] == '0' && (at[i + 1] == 'x' || at[i + 1] == 'X')) i += 2;
  int64_t value = 0;
  bool any = false;
  for (; i < left; ++i) {
    const char c = static_cast<char>(at[i]);
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else break;
    any = true;
    // "1a" gives 1 * 16 + 10 = 26. Reading stops at the first other character, so whatever follows
    // the digits on the line is ignored.
    value = value * 16 + digit;
    // Leaving early keeps a long row of digits from overflowing. The value one past the limit
    // makes parse fail, either as more than the bytes left or as too large.
    if (value > HttpReply::kMaxContentLength) return HttpReply::kMaxContentLength + 1;
  }
  return any ? value : -1;
}

// An empty range is answered before memchr, as when a chunk's data ends exactly at the end of the
// buffer.
const uint8_t* findByte(const uint8_t* from, const uint8_t* end, uint8_t byte) {
  if (from >= end) return nullptr;
  return static_cast<const uint8_t*>(std::memchr(from, byte, static_cast<size_t>(end - from)));
}

}  // namespace

const char* HttpReply::faultName(Fault fault) {
  switch (fault) {
    case Fault::kNone: return "none";
    case Fault::kBrokenPacket: return "broken packet";
    case Fault::kServerStatus: return "server status";
    case Fault::kUnknownLength: return "unknown";
    case Fault::kBrokenChunk: return "broken-chunk";
    case Fault::kShortData: return "short-data";
    case Fault::kTooLarge: return "too-large";
  }
  // Reached for a value outside the enum; with no default label in the switch, compilers can warn
  // about a missing case.
  return "?";
}

HttpReply::Fault HttpReply::parse(std::vector<uint8_t>& received, HttpReply& out) {
  // Clears results of an earlier parse first, so that a fault found before the status line is read
  // leaves status at 0.
  out = HttpReply();
  if (received.size() > kMaxReceived) return Fault::kTooLarge;
  const size_t size = received.size();
  const uint8_t* data = received.data();

  // The end of the header: the first "\n" followed by "\n" or "\r\n".
  size_t headerEnd = 0;
  size_t bodyStart = 0;
  bool found = false;
  for (size_t i = 0; i < size && i <= kMaxHeader; ++i) {
    if (data[i] != '\n') continue;
    if (i + 1 < size && data[i + 1] == '\n') {
      headerEnd = i;
      // The body starts after both line ends: two bytes on from the first "\n" for "\n\n", three
      // for "\n\r\n".
      bodyStart = i + 2;
      found = true;
    } else if (i + 2 < size && data[i + 1] == '\r' && data[i + 2] == '\n') {
      headerEnd = i;
      bodyStart = i + 3;
      found = true;
    }
    if (found) break;
  }
  // Without a blank line, a buffer longer than kMaxHeader is too large, and a shorter one is an
  // incomplete packet.
  if (!found) return size > kMaxHeader ? Fault::kTooLarge : Fault::kBrokenPacket;
  // At least one byte must follow the header, so a reply with Content-Length 0 and nothing after
  // it is a broken packet.
  if (bodyStart >= size) return Fault::kBrokenPacket;
  if (headerEnd > 0 && data[headerEnd - 1] == '\r') --headerEnd;

  int64_t contentLength = 0;
  bool hasLength = false;
  bool chunked = false;
  const std::string_view header(reinterpret_cast<const char*>(data), headerEnd);
  size_t lineStart = 0;
  // The last line has no "\n" within header; its end is set to header.size(), and the next start,
  // one beyond that, ends the loop.
  while (lineStart <= header.size()) {
    size_t lineEnd = header.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = header.size();
    const std::string_view line = trim(header.substr(lineStart, lineEnd - lineStart));
    const std::string up = upper(line);
    lineStart = lineEnd + 1;
    if (startsWith(up, "CONTENT-DISPOSITION:")) {
      // The search starts at 20, the length of "CONTENT-DISPOSITION:"; the 9 below is the length
      // of "FILENAME=".
      const size_t at = up.size() >= 20 ? up.find("FILENAME=", 20) : std::string::npos;
      if (at != std::string::npos) {
        std::string_view name = line.substr(at + 9);
        while (!name.empty() && (name.back() == '"' || name.back() == ' ')) name.remove_suffix(1);
        while (!name.empty() && (name.front() == '"' || name.front() == ' ')) name.remove_prefix(1);
        out.dispositionName = std::string(name);
      }
    } else if (startsWith(up, "HTTP/1")) {
      const size_t blank = line.find(' ');
      if (blank != std::string_view::npos) {
        int64_t status = 0;
        // Reads from the first blank on and stops at the first non-digit, so "HTTP/1.1 200 OK"
        // gives 200.
        readNumber(line.substr(blank + 1), status);
        out.status = status > INT32_MAX || status < INT32_MIN ? 0 : static_cast<int32_t>(status);
      }
    } else if (startsWith(up, "CONTENT-LENGTH:")) {
      readNumber(line.substr(15), contentLength);
      hasLength = true;
      // Tested before the cast to size_t further down, where a negative number would turn into a
      // huge one.
      if (contentLength < 0 || contentLength > kMaxContentLength) return Fault::kTooLarge;
    } else if (startsWith(up, "TRANSFER-ENCODING:")) {
      chunked = up.size() >= 18 && up.find("CHUNKED", 18) != std::string::npos;
    }
  }

  if (out.status != 200) return Fault::kServerStatus;
  if (!hasLength && !chunked) return Fault::kUnknownLength;

  // Holds for a plain body; for a chunked one the count starts again at 0 and Content-Length is
  // disregarded.
  size_t length = static_cast<size_t>(contentLength);
  if (chunked) {
    uint8_t* const buffer = received.data();
    const uint8_t* const end = buffer + size;
    // The write position never overtakes the read position, because each chunk gives up its size
    // line. For "3\r\nabc\r\n2\r\nde\r\n", "abc" moves from offset 3 to 0 and "de" from 11 to 3,
    // which makes a length of 5.
    size_t write = bodyStart;
    length = 0;
    const uint8_t* at = buffer + bodyStart;
    int64_t chunk = readChunkSize(at, static_cast<size_t>(end - at));
    while (chunk > 0) {
      const uint8_t* lineEnd = findByte(at, end, '\n');
      if (!lineEnd) break;
      const uint8_t* source = lineEnd + 1;
      // Each chunk within the bytes that came.
      if (chunk > end - source) return Fault::kBrokenChunk;
      // Source and target can overlap, as the gap may be just a few bytes, so memcpy would not do.
      std::memmove(buffer + write, source, static_cast<size_t>(chunk));
      write += static_cast<size_t>(chunk);
      length += static_cast<size_t>(chunk);
      if (length > static_cast<size_t>(kMaxContentLength)) return Fault::kTooLarge;
      // Skips the line end after the chunk's data to reach the next size line.
      const uint8_t* next = findByte(source + chunk, end, '\n');
      if (!next) break;
      at = next + 1;
      chunk = readChunkSize(at, static_cast<size_t>(end - at));
    }
    // Success needs the closing chunk of size 0. A malformed size leaves -1 here, and a missing
    // line end leaves the size of the chunk at which the loop stopped.
    if (chunk != 0) return Fault::kBrokenChunk;
  }
  // Surplus bytes after the stated length are accepted and left out of the body.
  if (length > size - bodyStart) return Fault::kShortData;
  out.body = bodyStart;
  out.length = length;
  return Fault::kNone;
}

}  // namespace quillora::update
