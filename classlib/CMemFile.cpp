/*
 * Keeps a file in a byte vector with its own length and position. data_.size() is the room
 * available and size_ the part that holds file content, so size_ must not exceed it. Write and
 * SetLength call reserve before touching bytes, and reading stops at size_. Close and Detach both
 * leave an empty file that can be written again.
 */
#include "classlib/CMemFile.h"

#include <cstring>
#include <limits>

namespace {

// Memory files stay below what a 32-bit process could map anyway.
constexpr uint64_t kMaxSize = std::numeric_limits<int32_t>::max();

}  // namespace

CMemFile::CMemFile(UINT growBytes) : growBytes_(growBytes ? growBytes : 1024) {}

CMemFile::CMemFile(const BYTE* data, UINT size, UINT growBytes) : CMemFile(growBytes) {
  if (data && size) {
    data_.assign(data, data + size);
    size_ = size;
  }
}

BOOL CMemFile::Open(const CString&, UINT) { return FALSE; }

bool CMemFile::reserve(uint64_t size) {
  if (size > kMaxSize) return false;
  if (size <= data_.size()) return true;
  // Rounds up to a whole number of steps: 6 bytes with a step of 4 gives (6 + 3) / 4 * 4 = 8. The
  // constructor replaces a step of 0, which would divide by zero here.
  uint64_t grown = (size + growBytes_ - 1) / growBytes_ * growBytes_;
  // Near the limit the rounding may overshoot it, so just the requested size is taken.
  if (grown > kMaxSize) grown = size;
  data_.resize(static_cast<size_t>(grown));
  return true;
}

UINT CMemFile::Read(void* buffer, UINT count) {
  // Seek may leave the position past the end; without this test the subtraction below would wrap
  // around.
  if (position_ >= size_) return 0;
  const uint64_t available = size_ - position_;
  const UINT n = available < count ? static_cast<UINT>(available) : count;
  std::memcpy(buffer, data_.data() + position_, n);
  position_ += n;
  return n;
}

BOOL CMemFile::Write(const void* buffer, UINT count) {
  if (count == 0) return TRUE;
  if (!reserve(position_ + count)) return FALSE;
  // A write after a seek past the end leaves zeros in the gap, never older bytes.
  if (position_ > size_) std::memset(data_.data() + size_, 0, static_cast<size_t>(position_ - size_));
  std::memcpy(data_.data() + position_, buffer, count);
  position_ += count;
  if (position_ > size_) size_ = position_;
  return TRUE;
}

int64_t CMemFile::Seek(int64_t offset, UINT from) {
  const int64_t base = from == end ? static_cast<int64_t>(size_) : (from == current ? static_cast<int64_t>(position_) : 0);
  if ((offset < 0 && base + offset < 0) || (offset > 0 && static_cast<uint64_t>(base + offset) > kMaxSize)) return -1;
  position_ = static_cast<uint64_t>(base + offset);
  return static_cast<int64_t>(position_);
}

BOOL CMemFile::SetLength(uint64_t length) {
  if (!reserve(length)) return FALSE;
  // Shrinking leaves old bytes in the vector beyond size_, so they are cleared before a longer
  // length exposes them.
  if (length > size_) std::memset(data_.data() + size_, 0, static_cast<size_t>(length - size_));
  size_ = length;
  if (position_ > size_) position_ = size_;
  return TRUE;
}

void CMemFile::Close() {
  data_.clear();
  size_ = 0;
  position_ = 0;
}

std::vector<BYTE> CMemFile::Detach() {
  // Drops the spare room, so the vector handed out has exactly size_ bytes.
  data_.resize(static_cast<size_t>(size_));
  std::vector<BYTE> out;
  out.swap(data_);
  size_ = 0;
  position_ = 0;
  return out;
}
