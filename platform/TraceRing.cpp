#include "platform/TraceRing.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "classlib/CFile.h"
#include "os/AnsiText.h"
#include "os/Utf16.h"

namespace quillora {
namespace {

// Header and entry scalars are read and written whole: another process may change
// them at any time, and a value once checked must be the value then used.
int32_t load32(const unsigned char* at) {
  return __atomic_load_n(reinterpret_cast<const int32_t*>(at), __ATOMIC_RELAXED);
}
void store32(unsigned char* at, int32_t value) {
  __atomic_store_n(reinterpret_cast<int32_t*>(at), value, __ATOMIC_RELAXED);
}
void store16(unsigned char* at, int16_t value) {
  __atomic_store_n(reinterpret_cast<int16_t*>(at), value, __ATOMIC_RELAXED);
}

// Little-endian fields of a private copy of an entry.
uint32_t copied32(const unsigned char* at) {
  return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}
uint16_t copied16(const unsigned char* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

// The header as checked once: every offset and index in it lies inside the block.
struct Layout {
  uint32_t capacity;       // ring entries, > 0
  uint64_t tableAt;        // byte offset of the file table in the block, aligned to 8
  uint32_t tableCapacity;  // file-table entries, at most what a slot index can name
  uint32_t fileCount;      // names in use, clamped to the table capacity
  uint32_t next;           // ring index the next write takes (0 when the header's is out of range)
};

bool readLayout(const unsigned char* block, size_t size, Layout& layout) {
  if (size < TraceRing::kHeaderSize) return false;
  const int32_t capacity = load32(block + TraceRing::kCapacityAt);
  const int32_t tableOffset = load32(block + TraceRing::kFileTableOffsetAt);
  const int32_t tableCapacity = load32(block + TraceRing::kFileTableCapacityAt);
  const int32_t fileCount = load32(block + TraceRing::kFileCountAt);
  const int32_t next = load32(block + TraceRing::kNextAt);
  if (capacity <= 0 || tableOffset < 0 || tableOffset % 8 != 0 || tableCapacity < 0 || tableCapacity > INT16_MAX) {
    return false;
  }
  // 64-bit sums of 31-bit values times small sizes: none can overflow.
  const uint64_t room = size - TraceRing::kHeaderSize;
  const uint64_t ringBytes = uint64_t(capacity) * TraceRing::kEntrySize;
  const uint64_t tableBytes = uint64_t(tableCapacity) * TraceRing::kFileEntrySize;
  if (ringBytes > room || uint64_t(tableOffset) < ringBytes || uint64_t(tableOffset) + tableBytes > room) {
    return false;
  }
  layout.capacity = uint32_t(capacity);
  layout.tableAt = TraceRing::kHeaderSize + uint64_t(tableOffset);
  layout.tableCapacity = uint32_t(tableCapacity);
  layout.fileCount = fileCount < 0 ? 0 : fileCount > tableCapacity ? uint32_t(tableCapacity) : uint32_t(fileCount);
  layout.next = next >= 0 && next < capacity ? uint32_t(next) : 0;
  return true;
}

unsigned char* entryAt(unsigned char* block, uint32_t index) {
  return block + TraceRing::kHeaderSize + uint64_t(index) * TraceRing::kEntrySize;
}

// Copies at most limit characters and zero-fills the rest of the field (limit + 1 bytes).
void putText(unsigned char* field, const char* text, size_t limit) {
  size_t length = text ? std::strlen(text) : 0;
  if (length > limit) length = limit;
  if (length) std::memcpy(field, text, length);
  std::memset(field + length, 0, limit + 1 - length);
}

// The file table is keyed by the name text: a hash to skip most entries, then the
// name itself. Addresses of the text would differ between processes, or coincide.
int64_t nameKey(const char* name) {
  uint64_t hash = 14695981039346656037ull;
  for (; *name; ++name) hash = (hash ^ static_cast<unsigned char>(*name)) * 1099511628211ull;
  return static_cast<int64_t>(hash);
}

// -1 when the name is not in the table and the table is full.
int16_t fileSlot(TraceLock& lock, unsigned char* block, const Layout& layout, const char* file) REQUIRES(lock) {
  if (!file) return -1;
  const size_t length = std::strlen(file);
  const char* name = length > TraceRing::kNameChars ? file + (length - TraceRing::kNameChars) : file;
  const int64_t key = nameKey(name);
  unsigned char* table = block + layout.tableAt;
  for (uint32_t i = 0; i < layout.fileCount; ++i) {
    unsigned char* entry = table + uint64_t(i) * TraceRing::kFileEntrySize;
    int64_t stored;
    std::memcpy(&stored, entry + TraceRing::kKeyAt, sizeof stored);
    if (stored != key) continue;
    char storedName[TraceRing::kNameChars + 1];
    std::memcpy(storedName, entry + TraceRing::kNameAt, sizeof storedName);
    storedName[TraceRing::kNameChars] = 0;
    if (std::strcmp(storedName, name) == 0) return static_cast<int16_t>(i);
  }
  if (layout.fileCount >= layout.tableCapacity) return -1;
  const uint32_t slot = layout.fileCount;
  unsigned char* entry = table + uint64_t(slot) * TraceRing::kFileEntrySize;
  std::memcpy(entry + TraceRing::kKeyAt, &key, sizeof key);
  putText(entry + TraceRing::kNameAt, name, TraceRing::kNameChars);
  store32(block + TraceRing::kFileCountAt, int32_t(slot + 1));
  return static_cast<int16_t>(slot);
}

void writeUtf16(CFile& out, const os::Utf16String& text) {
  std::vector<unsigned char> bytes;
  bytes.reserve(text.size() * 2);
  for (os::Utf16Char unit : text) {
    bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
    bytes.push_back(static_cast<unsigned char>((unit >> 8) & 0xFF));
  }
  if (!bytes.empty()) out.Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

void writeAnsi(CFile& out, const char* text) { writeUtf16(out, os::ansiToUtf16(text)); }

void writeStamp(CFile& out, const os::LocalTime& time, const char* word) {
  char line[128];
  std::snprintf(line, sizeof line, "%04d-%02d-%02d %02d:%02d:%02d %s \r\n", time.year, time.month, time.day, time.hour,
                time.minute, time.second, word);
  writeAnsi(out, line);
}

void dumpEntries(unsigned char* block, size_t size, CFile& out) {
  Layout layout;
  if (!readLayout(block, size, layout)) return;
  // Each entry is read once into a private copy, so that a writer of another process
  // cannot change it between its checks and its use.
  unsigned char entry[TraceRing::kEntrySize];
  std::memcpy(entry, entryAt(block, layout.next), sizeof entry);
  const uint32_t base = copied32(entry + TraceRing::kTickAt);  // 0 until the ring has wrapped
  uint32_t previous = base;
  for (uint32_t i = 0; i < layout.capacity; ++i) {
    std::memcpy(entry, entryAt(block, (layout.next + i) % layout.capacity), sizeof entry);
    const uint32_t tick = copied32(entry + TraceRing::kTickAt);
    if (base == 0 && tick == 0) continue;  // never written
    const uint32_t ms = tick - base;
    const uint32_t delta = tick - previous;
    previous = tick;
    char prefix[64];
    if (delta <= 10000) {
      std::snprintf(prefix, sizeof prefix, "%03u:%02u.%03u\t+%u", ms / 60000 % 1000, ms / 1000 % 60, ms % 1000, delta);
    } else {
      std::snprintf(prefix, sizeof prefix, "%03u:%02u.%03u\t", ms / 60000 % 1000, ms / 1000 % 60, ms % 1000);
    }
    char category[TraceRing::kCategoryChars + 1];
    std::memcpy(category, entry + TraceRing::kCategoryAt, sizeof category);
    category[TraceRing::kCategoryChars] = 0;
    char text[TraceRing::kTextChars + 1];
    std::memcpy(text, entry + TraceRing::kTextAt, sizeof text);
    text[TraceRing::kTextChars] = 0;
    char name[TraceRing::kNameChars + 1] = "";
    const uint16_t slot = copied16(entry + TraceRing::kFileSlotAt);  // -1 reads as 65535: no name
    if (slot < layout.fileCount) {
      std::memcpy(name, block + layout.tableAt + uint64_t(slot) * TraceRing::kFileEntrySize + TraceRing::kNameAt,
                  sizeof name);
      name[TraceRing::kNameChars] = 0;
    }
    char line[1024];  // the longest line is under 700 bytes
    std::snprintf(line, sizeof line, "%s\t%-5d\t%-25s\t%-100s\t%s\t(%u)\r\n", prefix,
                  static_cast<int32_t>(copied32(entry + TraceRing::kLevelAt)), category, text, name,
                  unsigned{copied16(entry + TraceRing::kLineAt)});
    writeAnsi(out, line);
  }
}

}  // namespace

void TraceRing::initialise(void* block) {
  auto* bytes = static_cast<unsigned char*>(block);
  std::memset(bytes, 0, kHeaderSize);
  store32(bytes + kCapacityAt, kCapacity);
  store32(bytes + kFileTableOffsetAt, kFileTableOffset);
  store32(bytes + kFileTableCapacityAt, kFileTableCapacity);
}

bool TraceRing::enabled(const void* block, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(block);
  Layout layout;
  return size >= kHeaderSize && load32(bytes + kDisabledAt) == 0 && readLayout(bytes, size, layout);
}

TraceRing::TraceRing(void* block, size_t size, TraceLock& lock, uint32_t lockTimeoutMs, TickSource ticks)
    : block_(static_cast<unsigned char*>(block)),
      size_(size),
      lock_(lock),
      lockTimeoutMs_(lockTimeoutMs),
      ticks_(ticks) {}

TraceRing::WriteResult TraceRing::write(const char* file, int line, int level, const char* category, const char* text) {
  if (!lock_.acquire(lockTimeoutMs_)) return WriteResult::kLockTimedOut;
  Layout layout;
  if (!readLayout(block_, size_, layout)) {
    lock_.release();
    return WriteResult::kBadLayout;
  }
  const int16_t slot = fileSlot(lock_, block_, layout, file);
  const uint32_t at = layout.next;
  const uint32_t next = at + 1 == layout.capacity ? 0 : at + 1;
  store32(block_ + kNextAt, int32_t(next));
  const int32_t oldest = load32(block_ + kOldestAt);
  if (oldest == int32_t(next)) {
    store32(block_ + kOldestAt, int32_t(next + 1 == layout.capacity ? 0 : next + 1));
    store32(block_ + kOverrunsAt, int32_t(uint32_t(load32(block_ + kOverrunsAt)) + 1));
  }
  unsigned char* entry = entryAt(block_, at);
  store32(entry + kTickAt, int32_t(ticks_()));
  store16(entry + kFileSlotAt, slot);
  store16(entry + kLineAt, static_cast<int16_t>(static_cast<uint16_t>(line)));
  store32(entry + kLevelAt, level);
  putText(entry + kCategoryAt, category, kCategoryChars);
  putText(entry + kTextAt, text, kTextChars);
  lock_.release();
  return WriteResult::kWritten;
}

void TraceRing::writeDump(const TraceRing* ring, const wchar_t* heading, CFile& out, const os::LocalTime& time) {
  if (heading) {
    writeUtf16(out, os::wideToUtf16(heading));
    writeAnsi(out, "\r\n");
  }
  writeStamp(out, time, "WRITE");
  writeAnsi(out, "\r\n");
  if (ring) dumpEntries(ring->block_, ring->size_, out);
  writeStamp(out, time, "END");
}

}  // namespace quillora
