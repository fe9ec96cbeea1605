/*
 * Finds the description of one interface by its id, first through the registered type library and
 * then through the module's own file.
 */
#include "devicelib/com/ComTypeInfo.h"

#include "devicelib/com/CMvtdQm80Module.h"
#include "devicelib/com/ComIds.h"

namespace qm8_hid_library {

HRESULT LoadLibraryTypeInfo(REFIID iid, ITypeInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  ITypeLib* library = nullptr;
  HRESULT result = LoadRegTypeLib(LIBID_MvtdQm802Lib, kTypeLibMajor, kTypeLibMinor, LOCALE_NEUTRAL, &library);
  if (FAILED(result)) {
    std::wstring path = CMvtdQm80Module::Get().ModulePath();
    // Without a path there is no second source, so the registry lookup's error is returned.
    if (path.empty()) return result;
    // REGKIND_NONE loads the library without registering it.
    result = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library);
    if (FAILED(result)) return result;
  }
  result = library->GetTypeInfoOfGuid(iid, info);
  library->Release();
  return result;
}

}  // namespace qm8_hid_library
