/*
 * Creates, writes and removes recording files through Win32 handles. Each path goes through
 * systemPath first, and an empty result stands for a path that cannot be converted. create hands
 * out a Win32File that works on its own handle, so it no longer needs the file system object. When
 * create or remove fails, the Win32 error is kept for lastError.
 */
#include "platform_windows/mp4record/Win32FileSystem.h"

#include "platform_windows/base/ScopedHandle.h"

namespace quillora::record {

namespace {

class Win32File : public mp4::OutputFile {
 public:
  explicit Win32File(HANDLE file) : file_(file) {}

  // Sets the position on every call, so writes may come in any order and do not depend on where
  // the last one or a truncate left the pointer. When the seek fails, written stays 0.
  bool writeAt(uint64_t offset, const void* data, uint32_t size, uint32_t& written) override {
    written = 0;
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(file_.get(), at, nullptr, FILE_BEGIN)) return false;
    DWORD done = 0;
    // A filling volume answers TRUE with a short count: the caller checks written.
    const BOOL ok = WriteFile(file_.get(), data, size, &done, nullptr);
    written = done;
    return ok != FALSE;
  }

  bool flush() override { return FlushFileBuffers(file_.get()) != FALSE; }

  bool truncate(uint64_t size) override {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(size);
    return SetFilePointerEx(file_.get(), at, nullptr, FILE_BEGIN) && SetEndOfFile(file_.get());
  }

 private:
  platform_windows::ScopedHandle file_;
};

}  // namespace

// Returns empty for an empty path or invalid UTF-8, since MB_ERR_INVALID_CHARS makes the first
// conversion report 0 units.
std::wstring Win32FileSystem::systemPath(const std::string& path) {
  std::wstring wide;
  const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()),
                                        nullptr, 0);
  if (units <= 0) return wide;
  wide.resize(static_cast<size_t>(units));
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()), wide.data(), units);
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  // 259 units stay as they are, 260 get the prefix. A share \\server\dir\f becomes
  // \\?\UNC\server\dir\f: substr(2) drops the two leading backslashes.
  if (wide.size() > MAX_PATH - 1 && wide.compare(0, 4, L"\\\\?\\") != 0) {
    if (wide.compare(0, 2, L"\\\\") == 0) {
      wide = L"\\\\?\\UNC\\" + wide.substr(2);
    } else {
      wide = L"\\\\?\\" + wide;
    }
  }
  return wide;
}

std::unique_ptr<mp4::OutputFile> Win32FileSystem::create(const std::string& path) {
  const std::wstring wide = systemPath(path);
  if (wide.empty()) {
    lastError_ = ERROR_INVALID_NAME;
    return nullptr;
  }
  // CREATE_ALWAYS empties an existing file. Others may open it for reading only, while this handle
  // is open.
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    lastError_ = GetLastError();
    return nullptr;
  }
  // A device ("NUL", "CON") opens as a file name too; a recording is never written to one.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    lastError_ = ERROR_INVALID_NAME;
    return nullptr;
  }
  return std::make_unique<Win32File>(file);
}

bool Win32FileSystem::remove(const std::string& path) {
  const std::wstring wide = systemPath(path);
  if (!wide.empty() && DeleteFileW(wide.c_str())) return true;
  lastError_ = GetLastError();
  return false;
}

}  // namespace quillora::record
