// Hash map of the class library. Iteration (GetStartPosition / GetNextAssoc) walks the
// buckets in order and, within a bucket, the newest entry first; for small integer keys
// below the table size that is ascending key order.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "os/Types.h"

struct __POSITION {};
typedef __POSITION* POSITION;

template <class KEY>
inline UINT HashKey(KEY key) {
  static_assert(std::is_integral<KEY>::value || std::is_enum<KEY>::value || std::is_pointer<KEY>::value,
                "define HashKey for this key type");
  uint64_t value;
  if constexpr (std::is_pointer<KEY>::value) {
    value = reinterpret_cast<uintptr_t>(key);
  } else {
    value = static_cast<uint64_t>(key);
  }
  return static_cast<UINT>(value ^ (value >> 32));
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap {
 public:
  explicit CMap(int blockSize = 10) {}
  ~CMap() { RemoveAll(); }
  CMap(const CMap&) = delete;
  CMap& operator=(const CMap&) = delete;

  int GetCount() const { return count_; }
  int GetSize() const { return count_; }
  bool IsEmpty() const { return count_ == 0; }

  // Sets the bucket count; only takes effect while the map is empty.
  void InitHashTable(UINT hashSize, bool allocNow = true) {
    if (count_ == 0 && hashSize > 0) {
      buckets_.assign(0, nullptr);
      hashSize_ = hashSize;
    }
  }
  UINT GetHashTableSize() const { return hashSize_; }

  // An entry of the map: its key and value fields are MFC's CPair.
  struct Assoc {
    Assoc* next;
    KEY key;
    VALUE value;
  };
  using CPair = Assoc;
  // The entry of key; null when the key is not in the map. Valid until it is removed.
  CPair* PLookup(ARG_KEY key) { return find(key); }
  const CPair* PLookup(ARG_KEY key) const { return find(key); }

  BOOL Lookup(ARG_KEY key, VALUE& value) const {
    const Assoc* assoc = find(key);
    if (!assoc) return FALSE;
    value = assoc->value;
    return TRUE;
  }
  // Adds a value-initialised entry when the key is new.
  VALUE& operator[](ARG_KEY key) {
    if (Assoc* assoc = find(key)) return assoc->value;
    if (buckets_.empty()) buckets_.assign(hashSize_, nullptr);
    Assoc*& head = buckets_[bucketOf(key)];
    head = new Assoc{head, KEY(key), VALUE()};
    ++count_;
    return head->value;
  }
  void SetAt(ARG_KEY key, ARG_VALUE value) { (*this)[key] = value; }
  BOOL RemoveKey(ARG_KEY key) {
    if (buckets_.empty()) return FALSE;
    for (Assoc** link = &buckets_[bucketOf(key)]; *link; link = &(*link)->next) {
      if ((*link)->key == key) {
        Assoc* gone = *link;
        *link = gone->next;
        delete gone;
        --count_;
        return TRUE;
      }
    }
    return FALSE;
  }
  void RemoveAll() {
    for (Assoc*& head : buckets_) {
      while (head) {
        Assoc* next = head->next;
        delete head;
        head = next;
      }
    }
    buckets_.clear();
    count_ = 0;
  }

  // Iteration: the map must not change between these calls.
  POSITION GetStartPosition() const { return count_ ? position(firstFrom(0)) : nullptr; }
  void GetNextAssoc(POSITION& pos, KEY& key, VALUE& value) const {
    const Assoc* assoc = reinterpret_cast<const Assoc*>(pos);
    key = assoc->key;
    value = assoc->value;
    const Assoc* next = assoc->next ? assoc->next : firstFrom(bucketOf(assoc->key) + 1);
    pos = position(next);
  }

 private:

  UINT bucketOf(ARG_KEY key) const { return HashKey(key) % hashSize_; }
  static POSITION position(const Assoc* assoc) { return reinterpret_cast<POSITION>(const_cast<Assoc*>(assoc)); }

  Assoc* find(ARG_KEY key) const {
    if (buckets_.empty()) return nullptr;
    for (Assoc* assoc = buckets_[bucketOf(key)]; assoc; assoc = assoc->next) {
      if (assoc->key == key) return assoc;
    }
    return nullptr;
  }
  const Assoc* firstFrom(UINT bucket) const {
    for (; bucket < buckets_.size(); ++bucket) {
      if (buckets_[bucket]) return buckets_[bucket];
    }
    return nullptr;
  }

  std::vector<Assoc*> buckets_;  // owns the chains; empty until the first insertion
  UINT hashSize_ = 17;
  int count_ = 0;
};
