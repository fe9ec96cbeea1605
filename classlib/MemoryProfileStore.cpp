/*
 * Keeps profile values in one map under a folded (section, key) pair, each entry being either an
 * integer or a text. Each public method takes the mutex first and holds it until it returns, so an
 * entry is never seen half written.
 */
#include "classlib/MemoryProfileStore.h"

// MakeLower changes its string in place, so it works on copies.
MemoryProfileStore::Name MemoryProfileStore::nameOf(const CString& section, const CString& key) {
  CString s(section);
  CString k(key);
  return Name(s.MakeLower(), k.MakeLower());
}

bool MemoryProfileStore::readInt(const CString& section, const CString& key, uint32_t* value) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = values_.find(nameOf(section, key));
  // A value of the other kind reads as missing, and the caller's variable is left untouched.
  if (it == values_.end() || !it->second.isInt) return false;
  *value = it->second.number;
  return true;
}

bool MemoryProfileStore::readString(const CString& section, const CString& key, CString* value) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = values_.find(nameOf(section, key));
  if (it == values_.end() || it->second.isInt) return false;
  *value = it->second.text;
  return true;
}

bool MemoryProfileStore::writeInt(const CString& section, const CString& key, uint32_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Creates the entry when it is missing; an existing one changes kind, and its old text is
  // emptied below.
  Value& v = values_[nameOf(section, key)];
  v.isInt = true;
  v.number = value;
  v.text.Empty();
  return true;
}

bool MemoryProfileStore::writeString(const CString& section, const CString& key, const CString& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  Value& v = values_[nameOf(section, key)];
  v.isInt = false;
  v.number = 0;
  v.text = value;
  return true;
}

bool MemoryProfileStore::deleteValue(const CString& section, const CString& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  values_.erase(nameOf(section, key));
  return true;
}

bool MemoryProfileStore::deleteSection(const CString& section) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The section must be folded as the stored names are; the empty key is only filler.
  const CString folded = nameOf(section, CString()).first;
  for (auto it = values_.begin(); it != values_.end();) {
    // erase invalidates the iterator, so the loop goes on from the one it returns.
    it = it->first.first == folded ? values_.erase(it) : std::next(it);
  }
  return true;
}
