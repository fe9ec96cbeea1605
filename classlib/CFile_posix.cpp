/*
 * Runs the disk file on a POSIX descriptor, kept in handle_ with -1 for closed. Open sets the
 * handle and path, the transfer and positioning calls work through that descriptor and its kernel
 * offset, and Close, also run by the destructor, resets both. Failed opens, transfers, seeks and
 * length changes copy errno into lastError_; success does not clear it, so it has meaning only
 * after a failure.
 */
#include "classlib/CFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

CFile::CFile() : handle_(-1) {}

CFile::~CFile() { Close(); }

bool CFile::IsOpen() const { return handle_ >= 0; }

BOOL CFile::Open(const CString& path, UINT flags) {
  // Gives up the descriptor of an earlier Open, which would leak once handle_ is overwritten.
  Close();
  int mode = O_RDONLY;
  if ((flags & 3) == modeWrite) mode = O_WRONLY;
  if ((flags & 3) == modeReadWrite) mode = O_RDWR;
  if (flags & modeCreate) {
    mode |= O_CREAT;
    if (!(flags & modeNoTruncate)) mode |= O_TRUNC;
  }
  if (flags & modeNoInherit) mode |= O_CLOEXEC;
  const int fd = ::open(path.toUtf8().c_str(), mode, 0666);
  if (fd < 0) {
    lastError_ = static_cast<DWORD>(errno);
    return FALSE;
  }
  handle_ = fd;
  path_ = path;
  return TRUE;
}

UINT CFile::Read(void* buffer, UINT count) {
  UINT total = 0;
  // One read may return fewer bytes than asked, so the loop runs until count is met, the file ends
  // or an error stops it. Bytes that arrived before an error are still counted.
  while (total < count) {
    const ssize_t n = ::read(static_cast<int>(handle_), static_cast<char*>(buffer) + total, count - total);
    // A signal broke in before any data moved, so the same call is repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      lastError_ = static_cast<DWORD>(errno);
      break;
    }
    if (n == 0) break;
    total += static_cast<UINT>(n);
  }
  return total;
}

BOOL CFile::Write(const void* buffer, UINT count) {
  UINT total = 0;
  while (total < count) {
    const ssize_t n = ::write(static_cast<int>(handle_), static_cast<const char*>(buffer) + total, count - total);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      lastError_ = static_cast<DWORD>(errno);
      return FALSE;
    }
    total += static_cast<UINT>(n);
  }
  return TRUE;
}

int64_t CFile::Seek(int64_t offset, UINT from) {
  const int whence = from == end ? SEEK_END : (from == current ? SEEK_CUR : SEEK_SET);
  const off_t result = ::lseek(static_cast<int>(handle_), static_cast<off_t>(offset), whence);
  if (result < 0) {
    lastError_ = static_cast<DWORD>(errno);
    return -1;
  }
  return result;
}

uint64_t CFile::GetLength() const {
  struct stat info;
  return ::fstat(static_cast<int>(handle_), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

uint64_t CFile::GetPosition() const {
  // Moving by zero from the current place reports the offset without changing it.
  const off_t result = ::lseek(static_cast<int>(handle_), 0, SEEK_CUR);
  return result < 0 ? 0 : static_cast<uint64_t>(result);
}

BOOL CFile::SetLength(uint64_t length) {
  if (::ftruncate(static_cast<int>(handle_), static_cast<off_t>(length)) != 0) {
    lastError_ = static_cast<DWORD>(errno);
    return FALSE;
  }
  // ftruncate leaves the offset alone. With the offset at 11 and a new length of 5, it is pulled
  // back to 5, so that the next write leaves no gap.
  if (GetPosition() > length) Seek(static_cast<int64_t>(length), begin);
  return TRUE;
}

BOOL CFile::Flush() { return IsOpen() && ::fsync(static_cast<int>(handle_)) == 0 ? TRUE : FALSE; }

void CFile::Close() {
  if (IsOpen()) ::close(static_cast<int>(handle_));
  handle_ = -1;
  path_.Empty();
}

BOOL CFile::Remove(const CString& path) { return ::unlink(path.toUtf8().c_str()) == 0 ? TRUE : FALSE; }
