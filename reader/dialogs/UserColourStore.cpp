/*
 * Loads and stores the user colours, opening and closing the registry key within each call, so no
 * handle is kept between calls.
 */
#include "reader/dialogs/UserColourStore.h"

#include <cwchar>

namespace reader {

const wchar_t UserColourStore::kKey[] = L"SOFTWARE\\Varnoke\\Quillora3\\Reader";

namespace {
void valueName(int index, wchar_t (&name)[16]) { std::swprintf(name, 16, L"UserColor%d", index); }
}  // namespace

// Creates the key when it is missing, even for a read. The caller closes the handle.
HKEY UserColourStore::open() const {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, key_.GetString(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return nullptr;
  return key;
}

void UserColourStore::read(COLORREF colours[kCount]) const {
  // Filled first, so a failed open or an unusable value leaves the empty colour.
  for (int i = 0; i < kCount; ++i) colours[i] = kEmpty;
  const HKEY key = open();
  if (!key) return;
  for (int i = 0; i < kCount; ++i) {
    wchar_t name[16];
    valueName(i, name);
    // Set afresh for each value, because the query overwrites size with the length it found.
    DWORD type = 0, data = 0, size = sizeof data;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) == ERROR_SUCCESS &&
        type == REG_DWORD && size == sizeof data)
      colours[i] = data;
  }
  RegCloseKey(key);
}

BOOL UserColourStore::write(int index, COLORREF colour) const {
  // Keeps names outside UserColor0 to UserColor4, which read would not look at, from being
  // written.
  if (index < 0 || index >= kCount) return FALSE;
  const HKEY key = open();
  if (!key) return FALSE;
  wchar_t name[16];
  valueName(index, name);
  const DWORD data = colour;
  const bool ok =
      RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok ? TRUE : FALSE;
}

}  // namespace reader
