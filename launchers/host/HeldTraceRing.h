// The session's trace ring, held open (made when absent) so that it outlives the programs
// a process test runs, and read back entry by entry. Test code only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/TraceRing.h"

namespace host {
namespace testsupport {

class HeldTraceRing {
 public:
  struct Entry {
    uint32_t tick;
    std::string category;
    std::string text;
  };

  HeldTraceRing() {
    mapping_ = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, L"Quillora::3::tracer");
    const bool made = mapping_ == nullptr;
    if (made) {
      mapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, quillora::TraceRing::kBlockSize,
                                    L"Quillora::3::tracer");
    }
    block_ = static_cast<uint8_t*>(MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, quillora::TraceRing::kBlockSize));
    if (made) quillora::TraceRing::initialise(block_);
  }
  ~HeldTraceRing() {
    UnmapViewOfFile(block_);
    CloseHandle(mapping_);
  }
  HeldTraceRing(const HeldTraceRing&) = delete;
  HeldTraceRing& operator=(const HeldTraceRing&) = delete;

  // The index the next entry goes to.
  uint32_t next() const { return word(quillora::TraceRing::kNextAt); }

  // The entries written since the index `from`.
  std::vector<Entry> since(uint32_t from) const {
    std::vector<Entry> entries;
    for (uint32_t i = from; i != next(); i = (i + 1) % quillora::TraceRing::kCapacity) {
      const uint8_t* entry = block_ + quillora::TraceRing::kHeaderSize + i * quillora::TraceRing::kEntrySize;
      Entry read;
      std::memcpy(&read.tick, entry + quillora::TraceRing::kTickAt, 4);
      read.category = reinterpret_cast<const char*>(entry + quillora::TraceRing::kCategoryAt);
      read.text = reinterpret_cast<const char*>(entry + quillora::TraceRing::kTextAt);
      entries.push_back(std::move(read));
    }
    return entries;
  }

 private:
  uint32_t word(uint32_t at) const {
    uint32_t value;
    std::memcpy(&value, block_ + at, 4);
    return value;
  }
  HANDLE mapping_ = nullptr;
  uint8_t* block_ = nullptr;
};

}  // namespace testsupport
}  // namespace host
