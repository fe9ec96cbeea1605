/*
 * Asks Windows for full paths and the temporary folder, and gives an empty string when a call
 * fails or its result does not fit.
 */
#include "reader/mruwin/SystemFilePaths.h"

#include <windows.h>

#include <vector>

namespace reader::mruwin {

CString SystemFilePaths::fullPath(const CString& path) const {
  if (path.IsEmpty()) return CString();
  const std::wstring wide = path.toWide();
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return CString();
  std::vector<wchar_t> buffer(needed + 1, L'\0');
  const DWORD got = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
  // On success got leaves out the closing null; a value as large as the buffer means the path no
  // longer fits.
  if (got == 0 || got >= buffer.size()) return CString();
  return CString(buffer.data());
}

CString SystemFilePaths::temporaryFolder() const {
  wchar_t buffer[MAX_PATH + 1] = {};
  const DWORD got = GetTempPathW(MAX_PATH + 1, buffer);
  if (got == 0 || got > MAX_PATH) return CString();
  return CString(buffer);
}

}  // namespace reader::mruwin
