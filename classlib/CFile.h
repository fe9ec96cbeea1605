// A file of the class library: a disk file here, in-memory in CMemFile. Failures are
// returned (FALSE, 0 or -1) and the OS error is kept for the caller to report; nothing
// throws.
#pragma once

#include <cstdint>

#include "classlib/CString.h"
#include "os/Types.h"

class CFile {
 public:
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = 0x8000,
  };
  enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

  CFile();
  virtual ~CFile();
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // modeCreate makes the file (emptied unless modeNoTruncate); without it the file must exist.
  virtual BOOL Open(const CString& path, UINT flags);
  // Bytes read; 0 at the end of the file or on failure.
  virtual UINT Read(void* buffer, UINT count);
  // TRUE when every byte was written.
  virtual BOOL Write(const void* buffer, UINT count);
  // New position, or -1 when the position would be invalid.
  virtual int64_t Seek(int64_t offset, UINT from);
  virtual uint64_t GetLength() const;
  virtual uint64_t GetPosition() const;
  virtual BOOL SetLength(uint64_t length);
  virtual BOOL Flush();
  virtual void Close();
  virtual bool IsOpen() const;

  void SeekToBegin() { Seek(0, begin); }
  uint64_t SeekToEnd() { return static_cast<uint64_t>(Seek(0, end)); }
  const CString& GetFilePath() const { return path_; }
  // The OS error code of the last failed operation (GetLastError / errno).
  DWORD GetLastOsError() const { return lastError_; }

  static BOOL Remove(const CString& path);

 protected:
  DWORD lastError_ = 0;

 private:
  intptr_t handle_;  // owned; -1 when closed
  CString path_;
};
