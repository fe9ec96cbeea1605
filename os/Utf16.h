// UTF-16 text for every build. Records and Windows carry UTF-16; natively wchar_t is
// 32 bits wide, so the engine's UTF-16 code unit is char16_t there and wchar_t on Windows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillora::os {

#ifdef _WIN32
using Utf16Char = wchar_t;
#else
using Utf16Char = char16_t;
#endif
using Utf16String = std::basic_string<Utf16Char>;
using Utf16View = std::basic_string_view<Utf16Char>;

constexpr char32_t kReplacementChar = 0xFFFD;

// Invalid or truncated UTF-8 sequences (overlong forms, surrogates, values above
// U+10FFFF) each decode to U+FFFD; nothing is dropped silently.
Utf16String utf8ToUtf16(std::string_view text);

// Unpaired surrogates encode as U+FFFD.
std::string utf16ToUtf8(Utf16View text);

// wchar_t text of the build: UTF-16 on Windows (copied as is), UTF-32 natively.
Utf16String wideToUtf16(std::wstring_view text);
std::wstring utf16ToWide(Utf16View text);

// Appends one code point; values that are not scalar values become U+FFFD.
void appendCodePoint(Utf16String& out, char32_t codePoint);

}  // namespace quillora::os
