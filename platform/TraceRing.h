// The trace ring in a block of memory shared by every process of the session: a header,
// a ring of fixed-size entries and a table of source-file names. Any process may write
// any byte of the block, so every header field and index is checked before it is used:
// nothing read from the block can make a writer or the dump touch memory outside it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "os/LocalTime.h"
#include "os/ThreadAnnotations.h"
#include "os/TickCount.h"

class CFile;

namespace quillora {

// The lock over the ring that every process takes (a named event on Windows).
class CAPABILITY("mutex") TraceLock {
 public:
  virtual ~TraceLock() = default;
  // False when the lock was not taken within timeoutMs.
  virtual bool acquire(uint32_t timeoutMs) TRY_ACQUIRE(true) = 0;
  virtual void release() RELEASE() = 0;
};

class TraceRing {
 public:
  // The layout of the shared block, little-endian.
  static constexpr uint32_t kBlockSize = 160896;
  static constexpr uint32_t kHeaderSize = 128;
  static constexpr int32_t kCapacity = 256;
  static constexpr uint32_t kEntrySize = 364;
  static constexpr int32_t kFileTableOffset = 93184;  // counted from the start of the ring
  static constexpr int32_t kFileTableCapacity = 256;
  static constexpr uint32_t kFileEntrySize = 264;
  // Longest texts kept; each field holds one more byte for the NUL.
  static constexpr size_t kCategoryChars = 31;
  static constexpr size_t kTextChars = 319;
  static constexpr size_t kNameChars = 255;
  // Header fields (byte offsets).
  static constexpr uint32_t kDisabledAt = 0;
  static constexpr uint32_t kCapacityAt = 4;
  static constexpr uint32_t kOldestAt = 8;
  static constexpr uint32_t kNextAt = 12;
  static constexpr uint32_t kOverrunsAt = 16;
  static constexpr uint32_t kFileTableOffsetAt = 64;
  static constexpr uint32_t kFileTableCapacityAt = 68;
  static constexpr uint32_t kFileCountAt = 72;
  // Entry fields (byte offsets within an entry).
  static constexpr uint32_t kTickAt = 0;
  static constexpr uint32_t kFileSlotAt = 4;
  static constexpr uint32_t kLineAt = 6;
  static constexpr uint32_t kLevelAt = 8;
  static constexpr uint32_t kCategoryAt = 12;
  static constexpr uint32_t kTextAt = 44;
  // File-table entry fields.
  static constexpr uint32_t kKeyAt = 0;
  static constexpr uint32_t kNameAt = 8;

  static constexpr uint32_t kLockTimeoutMs = 1000;
  static constexpr uint32_t kLauncherLockTimeoutMs = 10000;

  static_assert(kFileTableOffset == kCapacity * kEntrySize, "the file table follows the ring");
  static_assert(kHeaderSize + kFileTableOffset + kFileTableCapacity * kFileEntrySize == kBlockSize,
                "header, ring and file table fill the block");
  static_assert(kTextAt + kTextChars + 1 == kEntrySize, "the text ends the entry");
  static_assert(kNameAt + kNameChars + 1 == kFileEntrySize, "the name ends the file entry");

  using TickSource = uint32_t (*)();

  // Lays out a fresh block as its creator does: header zeroed, then ring capacity,
  // file-table offset and capacity set; every counter 0.
  // REQUIRES: block holds kBlockSize bytes, aligned to 8.
  static void initialise(void* block);
  // True when a process may attach: the disabled field is 0 and the header describes
  // a layout that fits the block.
  static bool enabled(const void* block, size_t size);

  // block: size bytes shared with other processes, aligned to 8; not owned.
  // lock: not owned. Both must outlive the ring.
  TraceRing(void* block, size_t size, TraceLock& lock, uint32_t lockTimeoutMs = kLockTimeoutMs,
            TickSource ticks = os::tickCount);

  enum class WriteResult {
    kWritten,
    kBadLayout,     // the header does not describe a usable ring: entry dropped
    kLockTimedOut,  // the lock was not taken in time: entry dropped
  };
  // One entry under the lock. Category and text are cut to their longest length, the
  // file name to its last kNameChars characters. Null texts count as empty.
  WriteResult write(const char* file, int line, int level, const char* category, const char* text);

  // Renders the ring as UTF-16LE text without byte-order mark, oldest entry first,
  // between a WRITE and an END line stamped with time. Reads without the lock: a
  // crashing process must not wait. ring null (a process that is not attached) writes
  // the heading and the two stamps only. heading may be null.
  static void writeDump(const TraceRing* ring, const wchar_t* heading, CFile& out, const os::LocalTime& time);

 private:
  unsigned char* block_;  // not owned
  size_t size_;
  TraceLock& lock_;  // not owned
  uint32_t lockTimeoutMs_;
  TickSource ticks_;
};

}  // namespace quillora
