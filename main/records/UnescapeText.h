// Escapes in texts of the language packs and the host: quotes around the whole text go,
// "\n" and "\t" become a line feed and a tab, "\uXXXX" the UTF-16 unit of its hex
// digits, and a backslash before any other character yields that character.
#pragma once

#include "classlib/CString.h"

namespace main {

// "\u" takes the next four characters and reads them as hex up to the first that is no
// hex digit (a unit of 0 gives nothing); with exactly three left it reads those three,
// with fewer the rest of the text is dropped. A lone backslash at the end is dropped.
CString unescapeText(const CString& text);

}  // namespace main
