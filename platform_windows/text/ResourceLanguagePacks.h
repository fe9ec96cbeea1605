// Language packs held as resources of type "LANGUAGES" in one module, each named by its
// code ("EN_US").
#pragma once

#include <windows.h>

#include <vector>

#include "platform/text/LanguagePackSource.h"

namespace platform_windows {

class ResourceLanguagePacks : public quillora::LanguagePackSource {
 public:
  // null: the program's own module. The module must stay loaded while the source and the
  // bytes it hands out are used.
  explicit ResourceLanguagePacks(HMODULE module) : module_(module) {}

  bool find(const CString& name, const BYTE*& data, UINT& size) const override;
  std::vector<CString> names() const override;

 private:
  HMODULE module_;  // not owned
};

}  // namespace platform_windows
