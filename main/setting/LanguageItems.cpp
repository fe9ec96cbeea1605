/*
 * Sorts the language entries by insertion and finds a stored code's index, which holds only for
 * the vector it was searched in.
 */
#include "main/setting/LanguageItems.h"

#include <cstddef>

namespace main::setting {

std::vector<LanguageItem> orderLanguageItems(const std::vector<LanguageItem>& entries) {
  std::vector<LanguageItem> items;
  for (size_t i = entries.size(); i-- > 0;) {
    const LanguageItem& entry = entries[i];
    size_t at = 0;
    // An automatic entry goes in at 0 without a comparison. It stays at the head when it comes
    // first in entries, because it is then inserted last.
    if (!entry.code.IsEmpty()) {
      while (at < items.size() && items[at].text.Compare(entry.text) <= 0) ++at;
    }
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), entry);
  }
  return items;
}

int32_t languageSelection(const std::vector<LanguageItem>& items, const CString& stored) {
  for (size_t i = items.size(); i-- > 0;) {
    if (items[i].code == stored) return static_cast<int32_t>(i);
  }
  return -1;
}

}  // namespace main::setting
