// The colour picker's five user colours in the registry: DWORD values "UserColor0" ..
// "UserColor4" (COLORREFs) under a key of HKEY_CURRENT_USER. A missing value, or a key
// that can be neither opened nor created, reads as the empty colour; writing to such a
// key stores nothing, silently.
#pragma once

#include <windows.h>

#include "classlib/CString.h"

namespace reader {

class UserColourStore {
 public:
  static constexpr int kCount = 5;
  static constexpr COLORREF kEmpty = RGB(240, 240, 240);
  static const wchar_t kKey[];  // SOFTWARE\Varnoke\Quillora3\Reader

  explicit UserColourStore(const wchar_t* key = kKey) : key_(key) {}

  void read(COLORREF colours[kCount]) const;
  // FALSE when the key could not be opened or made, or the index is out of range.
  BOOL write(int index, COLORREF colour) const;

 private:
  HKEY open() const;

  CString key_;
};

}  // namespace reader
