// Where language packs come from: the "LANGUAGES" resources of a module on Windows, a
// table of texts in tests.
#pragma once

#include <vector>

#include "classlib/CString.h"
#include "os/Types.h"

namespace quillora {

class LanguagePackSource {
 public:
  virtual ~LanguagePackSource() = default;
  // The UTF-8 bytes of the pack named name (upper case, as pack names are kept); false
  // when there is none. The bytes stay valid as long as the source.
  virtual bool find(const CString& name, const BYTE*& data, UINT& size) const = 0;
  // Every pack name, in the source's order.
  virtual std::vector<CString> names() const = 0;
};

}  // namespace quillora
