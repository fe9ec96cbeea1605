// The typed server addresses the cast client remembers: profile section `Cast`, values
// ClntUserSvr1, ClntUserSvr2, ... up to the first empty one, at most 20, most recently
// accepted first, no two equal (letter case counts).
#pragma once

#include "classlib/CProfile.h"
#include "classlib/CString.h"

namespace quillora::cast {

constexpr int kMaxTypedServers = 20;

int countTypedServers(CProfile& profile);
// Position index + 1; empty when missing.
CString getTypedServer(CProfile& profile, int index);
// Removes the entry at 0-based index; the ones after it move up.
void removeTypedServer(CProfile& profile, int index);
// Puts text first: an equal entry moves up, a new one pushes the 20th out.
void rememberTypedServer(const CString& text, CProfile& profile);

}  // namespace quillora::cast
