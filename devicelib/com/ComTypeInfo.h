#pragma once
// The type information of one interface of the library's type library.
#include "ComBase.h"

namespace qm8_hid_library {

// From the registered type library; when it is not registered (or registered for
// another user), from resource TYPELIB 1 of the library's own file.
HRESULT LoadLibraryTypeInfo(REFIID iid, ITypeInfo** info);

}  // namespace qm8_hid_library
