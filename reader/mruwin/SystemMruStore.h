// The recent-files store as the reader uses it on Windows: over the given profile (the
// application's), under the named mutex shared with the user's other readers, with the
// system's path rules. One per process; any thread may use it.
#pragma once

#include "reader/model/ReaderMruStore.h"
#include "reader/mruwin/MruNamedMutex.h"
#include "reader/mruwin/SystemFilePaths.h"

namespace reader::mruwin {

class SystemMruStore {
 public:
  explicit SystemMruStore(CProfile& profile, const CString& section = CString(L"Reader MRU"))  // not owned
      : store_(profile, &lock_, paths_, section) {}

  model::ReaderMruStore& store() { return store_; }

 private:
  MruNamedMutex lock_;
  SystemFilePaths paths_;
  model::ReaderMruStore store_;  // uses the two above
};

}  // namespace reader::mruwin
