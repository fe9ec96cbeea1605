/*
 * Hands the path, as a view with its length given, to the os layer's folder maker on the native
 * file system.
 */
#include "main/mainwnd/CreateDirectories.h"

#include "os/CreateDirectories.h"

namespace main {

int createDirectories(const CString& path) {
  const quillora::os::Utf16View view(path.GetString(), static_cast<size_t>(path.GetLength()));
  return quillora::os::createDirectories(quillora::os::nativeFileSystem(), view);
}

}  // namespace main
