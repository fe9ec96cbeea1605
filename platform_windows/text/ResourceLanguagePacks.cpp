/*
 * Finds and lists language packs among one module's resources, handing out pointers into the
 * loaded module instead of copies.
 */
#include "platform_windows/text/ResourceLanguagePacks.h"

namespace platform_windows {

namespace {

const wchar_t kPackType[] = L"LANGUAGES";

BOOL CALLBACK addName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR context) {
  // A resource may be named by a number, and then name is not a pointer to text; copying it would
  // read an invalid address.
  if (!IS_INTRESOURCE(name)) reinterpret_cast<std::vector<CString>*>(context)->emplace_back(name);
  return TRUE;
}

}  // namespace

bool ResourceLanguagePacks::find(const CString& name, const BYTE*& data, UINT& size) const {
  // "#123" would name resource number 123, not a pack.
  if (name.IsEmpty() || name[0] == '#') return false;
  HRSRC info = FindResourceW(module_, name, kPackType);
  if (!info) return false;
  HGLOBAL loaded = LoadResource(module_, info);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return false;
  // These bytes belong to the module and are not freed by the caller. They have no terminating
  // null, so size is the only limit.
  data = static_cast<const BYTE*>(bytes);
  size = SizeofResource(module_, info);
  return true;
}

std::vector<CString> ResourceLanguagePacks::names() const {
  std::vector<CString> out;
  // A module without such resources calls addName never, and the list stays empty.
  EnumResourceNamesW(module_, kPackType, addName, reinterpret_cast<LONG_PTR>(&out));
  return out;
}

}  // namespace platform_windows
