// What a disk store does with a workspace whose history does not load: the edit folder is
// packed into a loading-error archive ("LoadingError<date>.<time>.qxa") that is read back
// before the old files go; a folder that cannot be archived or emptied is moved aside
// whole ("doc_edit.LoadingError<date>.<time>"). Afterwards nothing of the old workspace
// is where the new files will go, and nothing of it is lost.
#pragma once

#include "classlib/CString.h"
#include "os/FileSystem.h"
#include "os/LocalTime.h"
#include "os/Utf16.h"

namespace quillora {
namespace dataspace {

class LoadingErrorArchive {
 public:
  // files: not owned, must outlive this. archiveFolder: made when an archive is written
  // into it. now: the local time that names the archive.
  LoadingErrorArchive(os::FileSystem& files, CString archiveFolder, os::LocalTime (*now)())
      : files_(files), archiveFolder_(std::move(archiveFolder)), now_(now) {}

  // Both folders end with a backslash; they exist (empty) afterwards as far as they can.
  void keepAside(const os::Utf16String& editFolder, const os::Utf16String& briefFolder);

 private:
  bool moveAside(const os::Utf16String& folder, const char* stamp);

  os::FileSystem& files_;  // not owned
  CString archiveFolder_;
  os::LocalTime (*now_)();
};

}  // namespace dataspace
}  // namespace quillora
