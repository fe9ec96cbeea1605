// A file held in memory: grows in steps of growBytes as it is written.
#pragma once

#include <vector>

#include "classlib/CFile.h"

class CMemFile : public CFile {
 public:
  explicit CMemFile(UINT growBytes = 1024);
  // Starts with a copy of the bytes, positioned at the beginning.
  CMemFile(const BYTE* data, UINT size, UINT growBytes = 1024);

  BOOL Open(const CString& path, UINT flags) override;  // FALSE: a memory file has no path
  UINT Read(void* buffer, UINT count) override;
  BOOL Write(const void* buffer, UINT count) override;
  int64_t Seek(int64_t offset, UINT from) override;
  uint64_t GetLength() const override { return size_; }
  uint64_t GetPosition() const override { return position_; }
  BOOL SetLength(uint64_t length) override;
  BOOL Flush() override { return TRUE; }
  void Close() override;
  bool IsOpen() const override { return true; }

  // The bytes written so far (GetLength() of them).
  const BYTE* GetData() const { return data_.data(); }
  // Takes the bytes out; the file is empty afterwards.
  std::vector<BYTE> Detach();

 private:
  bool reserve(uint64_t size);

  std::vector<BYTE> data_;  // capacity grows in growBytes steps; size_ bytes are valid
  uint64_t size_ = 0;
  uint64_t position_ = 0;
  UINT growBytes_;
};
