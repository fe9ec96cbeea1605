#include "classlib/RegistryProfileStore.h"

#include <windows.h>

#include <vector>

namespace {

// How a key is opened: each operation asks only for the access it uses, so that a
// profile whose keys an administrator made read-only still reads.
enum class KeyAccess {
  kRead,    // an existing key, to query values
  kChange,  // an existing key, to set or delete values
  kCreate   // the key, created when missing, to set values
};

// Owns an open registry key.
class RegKey {
 public:
  RegKey() = default;
  ~RegKey() {
    if (key_) RegCloseKey(key_);
  }
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;

  // ERROR_SUCCESS, or the reason the key did not open (ERROR_FILE_NOT_FOUND: it does
  // not exist).
  LONG open(const CString& path, KeyAccess access) {
    const REGSAM rights = access == KeyAccess::kRead ? KEY_QUERY_VALUE : KEY_SET_VALUE;
    const LONG result = access == KeyAccess::kCreate
                            ? RegCreateKeyExW(HKEY_CURRENT_USER, path.GetString(), 0, nullptr, 0, rights, nullptr,
                                              &key_, nullptr)
                            : RegOpenKeyExW(HKEY_CURRENT_USER, path.GetString(), 0, rights, &key_);
    if (result != ERROR_SUCCESS) key_ = nullptr;
    return result;
  }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

RegistryProfileStore::RegistryProfileStore(const CString& root) : root_(root) {}

CString RegistryProfileStore::sectionPath(const CString& section) const { return root_ + L"\\" + section; }

bool RegistryProfileStore::readInt(const CString& section, const CString& key, uint32_t* value) {
  RegKey reg;
  if (reg.open(sectionPath(section), KeyAccess::kRead) != ERROR_SUCCESS) return false;
  DWORD type = 0;
  DWORD data = 0;
  DWORD size = sizeof data;
  if (RegQueryValueExW(reg.get(), key.GetString(), nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof data) {
    return false;
  }
  *value = data;
  return true;
}

bool RegistryProfileStore::readString(const CString& section, const CString& key, CString* value) {
  RegKey reg;
  if (reg.open(sectionPath(section), KeyAccess::kRead) != ERROR_SUCCESS) return false;
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExW(reg.get(), key.GetString(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ)) {
    return false;
  }
  // The stored text need not end in a 0: read into a buffer one character larger.
  std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
  DWORD got = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
  if (RegQueryValueExW(reg.get(), key.GetString(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &got) !=
      ERROR_SUCCESS) {
    return false;
  }
  *value = CString(buffer.data());
  return true;
}

bool RegistryProfileStore::writeInt(const CString& section, const CString& key, uint32_t value) {
  RegKey reg;
  if (reg.open(sectionPath(section), KeyAccess::kCreate) != ERROR_SUCCESS) return false;
  const DWORD data = value;
  return RegSetValueExW(reg.get(), key.GetString(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                        sizeof data) == ERROR_SUCCESS;
}

bool RegistryProfileStore::writeString(const CString& section, const CString& key, const CString& value) {
  RegKey reg;
  if (reg.open(sectionPath(section), KeyAccess::kCreate) != ERROR_SUCCESS) return false;
  const DWORD size = static_cast<DWORD>((value.GetLength() + 1) * sizeof(wchar_t));
  return RegSetValueExW(reg.get(), key.GetString(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.GetString()),
                        size) == ERROR_SUCCESS;
}

bool RegistryProfileStore::deleteValue(const CString& section, const CString& key) {
  RegKey reg;
  const LONG opened = reg.open(sectionPath(section), KeyAccess::kChange);
  if (opened == ERROR_FILE_NOT_FOUND) return true;  // no section, no value
  if (opened != ERROR_SUCCESS) return false;
  const LONG result = RegDeleteValueW(reg.get(), key.GetString());
  return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

bool RegistryProfileStore::deleteSection(const CString& section) {
  const LONG result = RegDeleteTreeW(HKEY_CURRENT_USER, sectionPath(section).GetString());
  return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}
