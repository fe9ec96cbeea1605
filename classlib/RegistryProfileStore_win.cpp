#include "classlib/RegistryProfileStore.h"

#include <windows.h>

#include <vector>

namespace {

// Owns an open registry key.
class RegKey {
 public:
  RegKey() = default;
  ~RegKey() {
    if (key_) RegCloseKey(key_);
  }
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;

  bool open(const CString& path, bool create) {
    const LONG result = create ? RegCreateKeyExW(HKEY_CURRENT_USER, path.GetString(), 0, nullptr, 0,
                                                 KEY_READ | KEY_WRITE, nullptr, &key_, nullptr)
                               : RegOpenKeyExW(HKEY_CURRENT_USER, path.GetString(), 0, KEY_READ | KEY_WRITE, &key_);
    if (result != ERROR_SUCCESS) key_ = nullptr;
    return key_ != nullptr;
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
  if (!reg.open(sectionPath(section), false)) return false;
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
  if (!reg.open(sectionPath(section), false)) return false;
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
  if (!reg.open(sectionPath(section), true)) return false;
  const DWORD data = value;
  return RegSetValueExW(reg.get(), key.GetString(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                        sizeof data) == ERROR_SUCCESS;
}

bool RegistryProfileStore::writeString(const CString& section, const CString& key, const CString& value) {
  RegKey reg;
  if (!reg.open(sectionPath(section), true)) return false;
  const DWORD size = static_cast<DWORD>((value.GetLength() + 1) * sizeof(wchar_t));
  return RegSetValueExW(reg.get(), key.GetString(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.GetString()),
                        size) == ERROR_SUCCESS;
}

bool RegistryProfileStore::deleteValue(const CString& section, const CString& key) {
  RegKey reg;
  if (!reg.open(sectionPath(section), false)) return true;
  const LONG result = RegDeleteValueW(reg.get(), key.GetString());
  return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

bool RegistryProfileStore::deleteSection(const CString& section) {
  const LONG result = RegDeleteTreeW(HKEY_CURRENT_USER, sectionPath(section).GetString());
  return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}
