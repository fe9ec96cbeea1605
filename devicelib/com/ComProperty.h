#pragma once
// The get and put forms shared by the data objects' properties.
#include "ComBase.h"
#include "devicelib/com/Qm8IndexedTable.h"

namespace qm8_hid_library {

template <class T>
HRESULT GetProperty(const T& field, T* value) {
  if (!value) return E_POINTER;
  *value = field;
  return S_OK;
}

template <class T>
HRESULT PutProperty(T& field, T value) {
  field = value;
  return S_OK;
}

// A copy of the stored text, or an empty string when none is stored.
HRESULT GetTextProperty(BSTR stored, BSTR* value);
// A copy up to the first NUL; a null BSTR stores null.
HRESULT PutTextProperty(BSTR& stored, BSTR value);

// The count of an indexed object; E_OUTOFMEMORY when a larger array cannot be had.
template <class Entry>
HRESULT PutCount(Qm8IndexedTable<Entry>& table, SHORT count) {
  return table.SetCount(count) ? S_OK : E_OUTOFMEMORY;
}

// An indexed get: the out value is first set to empty; an index outside the count
// gives S_FALSE with it.
template <class Entry, class T>
HRESULT GetIndexed(Qm8IndexedTable<Entry>& table, SHORT index, T Entry::*field, T empty, T* value) {
  if (!value) return E_POINTER;
  *value = empty;
  Entry* entry = table.At(index);
  if (!entry) return S_FALSE;
  *value = entry->*field;
  return S_OK;
}

// An indexed put: an index outside the count stores nothing and gives S_FALSE.
template <class Entry, class T>
HRESULT PutIndexed(Qm8IndexedTable<Entry>& table, SHORT index, T Entry::*field, T value) {
  Entry* entry = table.At(index);
  if (!entry) return S_FALSE;
  entry->*field = value;
  return S_OK;
}

}  // namespace qm8_hid_library
