// What the recent-files store asks of the system about paths: a path's full form and
// the user's temporary folder.
#pragma once

#include "classlib/CString.h"

namespace reader::model {

class MruFilePaths {
 public:
  virtual ~MruFilePaths() = default;
  // The absolute form of path; empty when it has none.
  virtual CString fullPath(const CString& path) const = 0;
  // The user's temporary folder, ending in its separator.
  virtual CString temporaryFolder() const = 0;
};

// Paths taken as they are given (already full), for native builds and tests.
class GivenFilePaths : public MruFilePaths {
 public:
  explicit GivenFilePaths(const CString& temporaryFolder = CString()) : temporaryFolder_(temporaryFolder) {}
  CString fullPath(const CString& path) const override { return path; }
  CString temporaryFolder() const override { return temporaryFolder_; }

 private:
  CString temporaryFolder_;
};

// Whether fullPath is the temporary copy the board hands over: directly in the temporary
// folder, named "~BQx....tmp". Compared ignoring case, "/" taken for "\"; a path that
// climbs with ".." is none. Any other file, "notes.tmp" or a folder "x.tmp\" included, is
// the user's own.
bool isBoardHandOverFile(const CString& fullPath, const CString& temporaryFolder);

}  // namespace reader::model
