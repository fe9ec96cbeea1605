/*
 * Both conversions hand straight over to the UTF-8 converters.
 */
#include "os/AnsiText.h"

namespace quillora::os {

Utf16String ansiToUtf16(std::string_view text) { return utf8ToUtf16(text); }

std::string utf16ToAnsi(Utf16View text) { return utf16ToUtf8(text); }

}  // namespace quillora::os
