// Where the per-user profile keeps its values: the registry on Windows, memory in
// native tests. Values are 32-bit integers or texts under (section, key); names
// compare without regard to case, as registry names do.
#pragma once

#include <cstdint>

#include "classlib/CString.h"

class ProfileStore {
 public:
  virtual ~ProfileStore() = default;

  // False when the value is missing or of the other kind.
  virtual bool readInt(const CString& section, const CString& key, uint32_t* value) = 0;
  virtual bool readString(const CString& section, const CString& key, CString* value) = 0;
  virtual bool writeInt(const CString& section, const CString& key, uint32_t value) = 0;
  virtual bool writeString(const CString& section, const CString& key, const CString& value) = 0;
  // True when the value is gone afterwards (also when it never existed).
  virtual bool deleteValue(const CString& section, const CString& key) = 0;
  virtual bool deleteSection(const CString& section) = 0;
};
