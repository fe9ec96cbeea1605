// The per-user profile in the registry: HKCU\<root>\<section>, one value per key
// (REG_DWORD integers, REG_SZ texts).
#pragma once

#include "classlib/ProfileStore.h"

class RegistryProfileStore : public ProfileStore {
 public:
  // root is a path below HKEY_CURRENT_USER.
  explicit RegistryProfileStore(const CString& root = CString(L"Software\\Varnoke\\Quillora3"));

  bool readInt(const CString& section, const CString& key, uint32_t* value) override;
  bool readString(const CString& section, const CString& key, CString* value) override;
  bool writeInt(const CString& section, const CString& key, uint32_t value) override;
  bool writeString(const CString& section, const CString& key, const CString& value) override;
  bool deleteValue(const CString& section, const CString& key) override;
  bool deleteSection(const CString& section) override;

 private:
  CString sectionPath(const CString& section) const;

  CString root_;
};
