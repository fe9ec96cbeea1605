#include "os/AnsiText.h"

namespace quillora::os {

Utf16String ansiToUtf16(std::string_view text) { return utf8ToUtf16(text); }

}  // namespace quillora::os
