// A profile store in memory, for native builds and tests. Thread-safe.
#pragma once

#include <map>
#include <mutex>
#include <utility>

#include "classlib/ProfileStore.h"

class MemoryProfileStore : public ProfileStore {
 public:
  bool readInt(const CString& section, const CString& key, uint32_t* value) override;
  bool readString(const CString& section, const CString& key, CString* value) override;
  bool writeInt(const CString& section, const CString& key, uint32_t value) override;
  bool writeString(const CString& section, const CString& key, const CString& value) override;
  bool deleteValue(const CString& section, const CString& key) override;
  bool deleteSection(const CString& section) override;

 private:
  // isInt tells which of the other two fields counts; the writers reset the one that does not.
  struct Value {
    bool isInt = false;
    uint32_t number = 0;
    CString text;
  };
  using Name = std::pair<CString, CString>;  // (section, key), folded to lower case

  // Every lookup must go through this, or names that differ only in case would become separate
  // entries.
  static Name nameOf(const CString& section, const CString& key);

  // Not recursive: a public method that called another one while holding it would deadlock.
  std::mutex mutex_;
  // Ordered by CString's operator<, section first and then key.
  std::map<Name, Value> values_;
};
