// The system's answers for the recent-files store: full paths by the system's rules and
// the user's temporary folder.
#pragma once

#include "reader/model/MruFilePaths.h"

namespace reader::mruwin {

class SystemFilePaths : public model::MruFilePaths {
 public:
  // GetFullPathNameW; empty when the system gives none.
  CString fullPath(const CString& path) const override;
  // GetTempPathW, ending in its backslash.
  CString temporaryFolder() const override;
};

}  // namespace reader::mruwin
