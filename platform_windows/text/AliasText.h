// The host's word replacements (its alias table), applied to every language text. The
// host binding installs the hook once the host object is known; until then, and after it
// is removed, texts pass unchanged.
#pragma once

#include "classlib/CString.h"

namespace platform_windows {

// Returns the text to show in place of text (never null in, any thread).
using AliasTextHook = CString (*)(const wchar_t* text);

// Null removes the hook. Any thread.
void setAliasTextHook(AliasTextHook hook);

// A copy of text as the host wants it shown; null gives the empty text.
CString aliasText(const wchar_t* text);

}  // namespace platform_windows
