// Growable arrays of the class library. Indexes are int. Reading or writing at an index
// outside the array throws std::out_of_range instead of touching memory past the
// elements; the editing operations (RemoveAt, InsertAt ...) ignore such an index.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "classlib/CString.h"
#include "os/Types.h"

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
 public:
  CArray() = default;
  CArray(const CArray&) = default;
  CArray(CArray&&) noexcept = default;
  CArray& operator=(const CArray&) = default;
  CArray& operator=(CArray&&) noexcept = default;

  int GetSize() const { return static_cast<int>(items_.size()); }
  int GetCount() const { return GetSize(); }
  int GetUpperBound() const { return GetSize() - 1; }
  bool IsEmpty() const { return items_.empty(); }
  // New elements are value-initialised; growBy is accepted for compatibility.
  void SetSize(int newSize, int growBy = -1) { items_.resize(static_cast<size_t>(std::max(newSize, 0))); }
  void RemoveAll() { items_.clear(); }
  void FreeExtra() { items_.shrink_to_fit(); }

  const TYPE& GetAt(int index) const { return items_.at(checked(index)); }
  TYPE& ElementAt(int index) { return items_.at(checked(index)); }
  void SetAt(int index, ARG_TYPE element) { items_.at(checked(index)) = element; }
  const TYPE& operator[](int index) const { return GetAt(index); }
  TYPE& operator[](int index) { return ElementAt(index); }
  const TYPE* GetData() const { return items_.data(); }
  TYPE* GetData() { return items_.data(); }

  // Returns the index of the new element.
  int Add(ARG_TYPE element) {
    items_.push_back(element);
    return GetUpperBound();
  }
  // Returns the index of the first appended element.
  int Append(const CArray& other) {
    const int first = GetSize();
    items_.insert(items_.end(), other.items_.begin(), other.items_.end());
    return first;
  }
  void Copy(const CArray& other) { items_ = other.items_; }
  // Grows the array when index lies past its end.
  void SetAtGrow(int index, ARG_TYPE element) {
    if (index < 0) return;
    if (index >= GetSize()) SetSize(index + 1);
    items_[static_cast<size_t>(index)] = element;
  }
  // index may equal the size (append); further positions grow the array first.
  void InsertAt(int index, ARG_TYPE element, int count = 1) {
    if (index < 0 || count <= 0) return;
    if (index > GetSize()) SetSize(index);
    items_.insert(items_.begin() + index, static_cast<size_t>(count), element);
  }
  void RemoveAt(int index, int count = 1) {
    if (index < 0 || count <= 0 || index >= GetSize()) return;
    const int end = std::min(GetSize(), index + count);
    items_.erase(items_.begin() + index, items_.begin() + end);
  }

  typename std::vector<TYPE>::const_iterator begin() const { return items_.begin(); }
  typename std::vector<TYPE>::const_iterator end() const { return items_.end(); }
  typename std::vector<TYPE>::iterator begin() { return items_.begin(); }
  typename std::vector<TYPE>::iterator end() { return items_.end(); }

 private:
  // Negative indexes map to a position that vector::at rejects.
  static size_t checked(int index) { return index < 0 ? static_cast<size_t>(-1) : static_cast<size_t>(index); }

  std::vector<TYPE> items_;
};

typedef CArray<BYTE, BYTE> CByteArray;
typedef CArray<WORD, WORD> CWordArray;
typedef CArray<DWORD, DWORD> CDWordArray;
typedef CArray<UINT, UINT> CUIntArray;
typedef CArray<void*, void*> CPtrArray;
typedef CArray<CString, const CString&> CStringArray;
