/*
 * Runs the disk file on a Win32 handle, stored in handle_ as an integer with INVALID_HANDLE_VALUE
 * for closed. Open turns the flags into access, sharing and creation arguments, after which the
 * other calls use the handle and its file pointer. Close, which the destructor and Open also call,
 * resets handle and path. GetLastError is read straight after a failure, before another system
 * call can replace it.
 */
#include "classlib/CFile.h"

#include <windows.h>

namespace {

HANDLE asHandle(intptr_t h) { return reinterpret_cast<HANDLE>(h); }

}  // namespace

CFile::CFile() : handle_(reinterpret_cast<intptr_t>(INVALID_HANDLE_VALUE)) {}

CFile::~CFile() { Close(); }

bool CFile::IsOpen() const { return asHandle(handle_) != INVALID_HANDLE_VALUE; }

BOOL CFile::Open(const CString& path, UINT flags) {
  Close();
  DWORD access = GENERIC_READ;
  if ((flags & 3) == modeWrite) access = GENERIC_WRITE;
  if ((flags & 3) == modeReadWrite) access = GENERIC_READ | GENERIC_WRITE;
  DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  // The share mode is a value in bits 4 to 6, not a set of separate flags: shareDenyRead (0x30)
  // contains the bits of both shareExclusive and shareDenyWrite, so the field has to be compared
  // as a whole.
  switch (flags & 0x70) {
    case shareExclusive: share = 0; break;
    case shareDenyWrite: share = FILE_SHARE_READ; break;
    case shareDenyRead: share = FILE_SHARE_WRITE; break;
    default: break;
  }
  DWORD disposition = OPEN_EXISTING;
  // CREATE_ALWAYS empties an existing file, while OPEN_ALWAYS keeps its content; both create a
  // missing one.
  if (flags & modeCreate) disposition = (flags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
  // Handles are inheritable by child processes unless modeNoInherit is given.
  SECURITY_ATTRIBUTES security = {sizeof security, nullptr, (flags & modeNoInherit) ? FALSE : TRUE};
  HANDLE h = CreateFileW(path.GetString(), access, share, &security, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    lastError_ = GetLastError();
    return FALSE;
  }
  handle_ = reinterpret_cast<intptr_t>(h);
  path_ = path;
  return TRUE;
}

UINT CFile::Read(void* buffer, UINT count) {
  DWORD done = 0;
  if (!ReadFile(asHandle(handle_), buffer, count, &done, nullptr)) {
    lastError_ = GetLastError();
    return 0;
  }
  return done;
}

BOOL CFile::Write(const void* buffer, UINT count) {
  DWORD done = 0;
  // A write that succeeds but moves fewer bytes than asked also counts as a failure.
  if (!WriteFile(asHandle(handle_), buffer, count, &done, nullptr) || done != count) {
    lastError_ = GetLastError();
    return FALSE;
  }
  return TRUE;
}

int64_t CFile::Seek(int64_t offset, UINT from) {
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  LARGE_INTEGER result;
  const DWORD method = from == end ? FILE_END : (from == current ? FILE_CURRENT : FILE_BEGIN);
  if (!SetFilePointerEx(asHandle(handle_), distance, &result, method)) {
    lastError_ = GetLastError();
    return -1;
  }
  return result.QuadPart;
}

uint64_t CFile::GetLength() const {
  LARGE_INTEGER size;
  return GetFileSizeEx(asHandle(handle_), &size) ? static_cast<uint64_t>(size.QuadPart) : 0;
}

uint64_t CFile::GetPosition() const {
  LARGE_INTEGER zero = {};
  LARGE_INTEGER result;
  return SetFilePointerEx(asHandle(handle_), zero, &result, FILE_CURRENT) ? static_cast<uint64_t>(result.QuadPart) : 0;
}

BOOL CFile::SetLength(uint64_t length) {
  // SetEndOfFile cuts or extends at the file pointer, so the pointer must move to the new length
  // first. The old position is saved here to be put back afterwards.
  const uint64_t position = GetPosition();
  if (Seek(static_cast<int64_t>(length), begin) < 0) return FALSE;
  const BOOL ok = SetEndOfFile(asHandle(handle_));
  if (!ok) lastError_ = GetLastError();
  // Restores the old position, limited to the new end: position 11 with length 5 becomes 5,
  // position 3 stays 3. This runs even when the resize failed.
  Seek(static_cast<int64_t>(position < length ? position : length), begin);
  return ok;
}

BOOL CFile::Flush() {
  if (!IsOpen()) return FALSE;
  return FlushFileBuffers(asHandle(handle_)) ? TRUE : FALSE;
}

void CFile::Close() {
  if (IsOpen()) CloseHandle(asHandle(handle_));
  handle_ = reinterpret_cast<intptr_t>(INVALID_HANDLE_VALUE);
  path_.Empty();
}

BOOL CFile::Remove(const CString& path) { return DeleteFileW(path.GetString()) ? TRUE : FALSE; }
