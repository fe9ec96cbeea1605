// The MP4 writer's files on Windows: created anew with read sharing (a player may follow
// the growing file), positioned writes that report their count, FlushFileBuffers after
// each fragment, and a cut with SetFilePointerEx + SetEndOfFile. Paths longer than the
// classic limit get the long-path prefix; no folder is ever made.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "platform/record/mp4/Mp4FileSystem.h"

namespace quillora::record {

class Win32FileSystem : public mp4::FileSystem {
 public:
  std::unique_ptr<mp4::OutputFile> create(const std::string& path) override;
  bool remove(const std::string& path) override;

  // The Win32 error of the last create or remove that failed.
  DWORD lastError() const { return lastError_; }

  // A UTF-8 path as the wide path handed to the system (with \\?\ past 259 units).
  static std::wstring systemPath(const std::string& path);

 private:
  DWORD lastError_ = 0;
};

}  // namespace quillora::record
