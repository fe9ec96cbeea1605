// The order of the General page's language list: the automatic entry (empty code) heads
// it, the packs follow in ordinal order of their item texts (UTF-16 code units, so the
// order does not depend on the user's locale); and which item a stored code selects.
#pragma once

#include <cstdint>
#include <vector>

#include "classlib/CString.h"

namespace main::setting {

struct LanguageItem {
  CString text;  // as the list shows it
  CString code;  // empty: follow the Windows language
};

// The list's items from the entries in the order the enumeration gave them: walked from
// the last to the first, each pack inserted before the first item whose text is greater
// than its own, the automatic entry at the head.
std::vector<LanguageItem> orderLanguageItems(const std::vector<LanguageItem>& entries);

// The item a stored General\Language selects: from the last item to the first, the first
// whose code equals it exactly (case counts); -1 when none does.
int32_t languageSelection(const std::vector<LanguageItem>& items, const CString& stored);

}  // namespace main::setting
