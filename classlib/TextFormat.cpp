/*
 * Turns a wide printf format and its arguments into UTF-16 text appended to the caller's string.
 * One loop copies plain runs, parses each % sequence into a Spec, then picks a renderer by
 * conversion character. Text is converted and padded here, while numbers go through snprintf with
 * a rebuilt format. The helpers take the argument list by reference and advance it, so arguments
 * must be read in format order and with the type the format names.
 */
#include "classlib/TextFormat.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace classlib {

namespace {

using quillora::os::Utf16String;

enum class Length { kNone, kChar, kShort, kLong, kLongLong, kSize, kMax, kPtrDiff, kLongDouble, kWide };

// Width and precision use -1 for absent, because 0 is a meaningful precision. The '-' flag is held
// twice: in flags for snprintf, in leftAlign for text.
struct Spec {
  std::string flags;
  int width = -1;
  int precision = -1;
  Length length = Length::kNone;
  bool leftAlign = false;
};

// Goes through unsigned char so that a byte above 127 is not sign-extended into a different UTF-16
// unit.
void appendAscii(Utf16String& out, const char* text) {
  for (; *text; ++text) out += static_cast<quillora::os::Utf16Char>(static_cast<unsigned char>(*text));
}

// Pads text to the field width, on the right when the spec says '-'.
void appendPadded(Utf16String& out, const Utf16String& text, const Spec& spec) {
  // Width counts UTF-16 units, so a surrogate pair fills two columns. Longer text is never cut,
  // and an absent width (-1) gives no padding.
  const int pad = spec.width > static_cast<int>(text.size()) ? spec.width - static_cast<int>(text.size()) : 0;
  if (!spec.leftAlign) out.append(pad, ' ');
  out += text;
  if (spec.leftAlign) out.append(pad, ' ');
}

// A null pointer prints as "(null)", itself subject to the precision, which counts wchar_t units
// before conversion.
Utf16String wideArgument(const wchar_t* text, int precision) {
  if (!text) text = L"(null)";
  size_t length = 0;
  while (text[length] && (precision < 0 || length < static_cast<size_t>(precision))) ++length;
  return quillora::os::wideToUtf16(std::wstring_view(text, length));
}

// Here the precision counts UTF-8 bytes, not characters.
Utf16String narrowArgument(const char* text, int precision) {
  if (!text) text = "(null)";
  size_t length = 0;
  while (text[length] && (precision < 0 || length < static_cast<size_t>(precision))) ++length;
  return quillora::os::utf8ToUtf16(std::string_view(text, length));
}

// Numbers are rendered by the C library from a rebuilt narrow spec.
template <typename T>
void appendNumber(Utf16String& out, const Spec& spec, const char* lengthText, wchar_t conversion, T value) {
  // lengthText must match T, since snprintf reads value by it. For example, "%05d" is rebuilt as
  // "%05lld" for a long long.
  std::string format = "%" + spec.flags;
  if (spec.width >= 0) format += std::to_string(spec.width);
  if (spec.precision >= 0) format += "." + std::to_string(spec.precision);
  format += lengthText;
  format += static_cast<char>(conversion);
  char buffer[512];
  const int written = std::snprintf(buffer, sizeof buffer, format.c_str(), value);
  if (written < 0) return;
  // snprintf returns the full length without the terminator, so 511 still fits and 512 does not. A
  // longer result, such as "%.600f", is rendered again into a string of the exact size.
  if (static_cast<size_t>(written) < sizeof buffer) {
    appendAscii(out, buffer);
    return;
  }
  std::string big(static_cast<size_t>(written) + 1, '\0');
  std::snprintf(&big[0], big.size(), format.c_str(), value);
  appendAscii(out, big.c_str());
}

void appendSignedInteger(Utf16String& out, const Spec& spec, wchar_t conversion, va_list& args) {
  long long value;
  switch (spec.length) {
    // Variadic char and short arrive promoted to int; the cast cuts them back, so %hhd of 300
    // prints 44.
    case Length::kChar: value = static_cast<signed char>(va_arg(args, int)); break;
    case Length::kShort: value = static_cast<short>(va_arg(args, int)); break;
    case Length::kLong: value = va_arg(args, long); break;
    case Length::kLongLong: value = va_arg(args, long long); break;
    case Length::kSize: case Length::kPtrDiff: value = va_arg(args, ptrdiff_t); break;
    case Length::kMax: value = va_arg(args, intmax_t); break;
    default: value = va_arg(args, int); break;
  }
  // Whatever its original size, the value is now a long long, so one length prefix serves all
  // cases.
  appendNumber(out, spec, "ll", conversion, value);
}

void appendUnsignedInteger(Utf16String& out, const Spec& spec, wchar_t conversion, va_list& args) {
  unsigned long long value;
  switch (spec.length) {
    case Length::kChar: value = static_cast<unsigned char>(va_arg(args, unsigned int)); break;
    case Length::kShort: value = static_cast<unsigned short>(va_arg(args, unsigned int)); break;
    case Length::kLong: value = va_arg(args, unsigned long); break;
    case Length::kLongLong: value = va_arg(args, unsigned long long); break;
    case Length::kSize: case Length::kPtrDiff: value = va_arg(args, size_t); break;
    case Length::kMax: value = va_arg(args, uintmax_t); break;
    // Reading as unsigned int keeps the widening free of sign bits: %x of -1 prints ffffffff where
    // int has 32 bits.
    default: value = va_arg(args, unsigned int); break;
  }
  appendNumber(out, spec, "ll", conversion, value);
}

// Reads flags, width, precision and length; leaves p on the conversion character.
Spec parseSpec(const wchar_t*& p, va_list& args) {
  Spec spec;
  // The test for the terminator is needed because wcschr also finds the closing 0 of its search
  // string.
  for (; *p && std::wcschr(L"-+ #0", *p); ++p) {
    if (*p == '-') spec.leftAlign = true;
    spec.flags += static_cast<char>(*p);
  }
  if (*p == '*') {
    spec.width = va_arg(args, int);
    // A negative width argument means left alignment: -8 becomes width 8 with '-', recorded for
    // both text and numbers.
    if (spec.width < 0) {
      spec.leftAlign = true;
      spec.flags += '-';
      spec.width = -spec.width;
    }
    ++p;
  } else if (*p >= '0' && *p <= '9') {
    spec.width = 0;
    // Stops growing once the value reaches 100000, so int cannot overflow: 1234567 gives 123456,
    // with the remaining digits still consumed.
    for (; *p >= '0' && *p <= '9'; ++p) spec.width = spec.width < 100000 ? spec.width * 10 + (*p - '0') : spec.width;
  }
  if (*p == '.') {
    ++p;
    // A dot without digits means precision 0, so "%.s" prints no text.
    spec.precision = 0;
    if (*p == '*') {
      spec.precision = va_arg(args, int);
      if (spec.precision < 0) spec.precision = -1;  // a negative precision counts as none
      ++p;
    } else {
      for (; *p >= '0' && *p <= '9'; ++p) {
        spec.precision = spec.precision < 100000 ? spec.precision * 10 + (*p - '0') : spec.precision;
      }
    }
  }
  switch (*p) {
    case 'h':
      ++p;
      spec.length = Length::kShort;
      if (*p == 'h') { ++p; spec.length = Length::kChar; }
      break;
    case 'l':
      ++p;
      spec.length = Length::kLong;
      if (*p == 'l') { ++p; spec.length = Length::kLongLong; }
      break;
    case 'w': ++p; spec.length = Length::kWide; break;
    case 'L': ++p; spec.length = Length::kLongDouble; break;
    case 'z': ++p; spec.length = Length::kSize; break;
    case 'j': ++p; spec.length = Length::kMax; break;
    case 't': ++p; spec.length = Length::kPtrDiff; break;
    case 'I':
      if (p[1] == '6' && p[2] == '4') { p += 3; spec.length = Length::kLongLong; }
      else if (p[1] == '3' && p[2] == '2') { p += 3; spec.length = Length::kNone; }
      else { ++p; spec.length = Length::kPtrDiff; }
      break;
    default: break;
  }
  return spec;
}

}  // namespace

void appendFormatV(Utf16String& out, const wchar_t* format, va_list args) {
  if (!format) return;
  va_list ap;
  // The copy is a true va_list object that the helpers can take by reference; where va_list is an
  // array type, the parameter itself has decayed to a pointer.
  va_copy(ap, args);
  for (const wchar_t* p = format; *p;) {
    if (*p != '%') {
      const wchar_t* run = p;
      while (*p && *p != '%') ++p;
      out += quillora::os::wideToUtf16(std::wstring_view(run, static_cast<size_t>(p - run)));
      continue;
    }
    const wchar_t* start = p++;
    if (*p == '%') {
      out += static_cast<quillora::os::Utf16Char>('%');
      ++p;
      continue;
    }
    Spec spec = parseSpec(p, ap);
    const wchar_t conversion = *p;
    // The format ended inside a specification: the unfinished tail is written out as it stands, so
    // "50%" keeps its percent sign.
    if (!conversion) {
      out += quillora::os::wideToUtf16(start);
      break;
    }
    ++p;
    switch (conversion) {
      case 'd': case 'i':
        appendSignedInteger(out, spec, 'd', ap);
        break;
      case 'u': case 'o': case 'x': case 'X':
        appendUnsignedInteger(out, spec, conversion, ap);
        break;
      case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
        if (spec.length == Length::kLongDouble) {
          appendNumber(out, spec, "L", conversion, va_arg(ap, long double));
        } else {
          appendNumber(out, spec, "", conversion, va_arg(ap, double));
        }
        break;
      case 'p':
        appendNumber(out, spec, "", 'p', va_arg(ap, void*));
        break;
      case 'c': case 'C': {
        // The capital swaps the default: %C is narrow unless l or w is given, %c wide unless h is.
        const bool narrow = conversion == 'C' ? spec.length != Length::kLong && spec.length != Length::kWide
                                              : spec.length == Length::kShort;
        Utf16String text;
        const int value = va_arg(ap, int);
        if (narrow) {
          const char c = static_cast<char>(value);
          text = quillora::os::utf8ToUtf16(std::string_view(&c, 1));
        } else {
          const wchar_t c = static_cast<wchar_t>(value);
          // A view of length 1 keeps a zero character, which a terminated string would drop.
          text = quillora::os::wideToUtf16(std::wstring_view(&c, 1));
        }
        appendPadded(out, text, spec);
        break;
      }
      case 's': case 'S': {
        const bool narrow = conversion == 'S' ? spec.length != Length::kLong && spec.length != Length::kWide
                                              : spec.length == Length::kShort;
        if (narrow) {
          appendPadded(out, narrowArgument(va_arg(ap, const char*), spec.precision), spec);
        } else {
          appendPadded(out, wideArgument(va_arg(ap, const wchar_t*), spec.precision), spec);
        }
        break;
      }
      // The pointer is still consumed, so that later conversions read their own arguments.
      case 'n':
        (void)va_arg(ap, void*);
        break;
      default:
        // Unknown conversion: keep the text as written.
        out += quillora::os::wideToUtf16(std::wstring_view(start, static_cast<size_t>(p - start)));
        break;
    }
  }
  va_end(ap);
}

}  // namespace classlib
