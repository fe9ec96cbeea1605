// A reader of ISO base media boxes over bytes in memory, for checks of written files and
// of what a cut file still holds. It trusts no size in the input: a box whose size runs
// past its parent or the input ends the list there, and no read goes past the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace quillora::mp4 {

constexpr uint32_t boxType(const char (&code)[5]) {
  return (uint32_t{static_cast<uint8_t>(code[0])} << 24) | (uint32_t{static_cast<uint8_t>(code[1])} << 16) |
         (uint32_t{static_cast<uint8_t>(code[2])} << 8) | uint32_t{static_cast<uint8_t>(code[3])};
}

struct Box {
  uint32_t type;
  uint64_t offset;  // of the box's head in the input
  uint64_t size;    // head and contents
  uint32_t head;    // 8, or 16 for a 64-bit size
  uint64_t contentOffset() const { return offset + head; }
  uint64_t end() const { return offset + size; }
};

// One fragment's run of samples for a track, from its 'traf'.
struct TrackRun {
  uint32_t trackId = 0;
  uint64_t baseTime = 0;  // 'tfdt'
  std::vector<uint32_t> durations;
  std::vector<uint32_t> sizes;
};

struct Fragment {
  Box moof;
  Box mdat;
  uint32_t sequence = 0;
  std::vector<TrackRun> runs;
};

class Mp4Boxes {
 public:
  Mp4Boxes(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // The whole boxes between begin and end (clamped to the input); a box that does not
  // fit ends the list.
  std::vector<Box> children(uint64_t begin, uint64_t end) const;
  std::vector<Box> top() const { return children(0, size_); }
  std::vector<Box> children(const Box& parent, uint64_t skip = 0) const {
    return children(parent.contentOffset() + skip, parent.end());
  }
  // The first child of the given type, or nothing.
  std::optional<Box> child(const Box& parent, uint32_t type, uint64_t skip = 0) const;

  // Every 'moof' followed by its whole 'mdat', with its runs; reading stops at the first
  // fragment that is cut or cannot be read.
  std::vector<Fragment> fragments() const;
  // 'mvex/mehd' of the 'moov': the duration the file was finalised with.
  std::optional<uint64_t> fragmentDuration() const;
  // The length a player can read whole: 'ftyp' and 'moov', then every whole fragment; 0
  // when the header itself is not whole.
  uint64_t wholeLength() const;

  std::optional<uint32_t> u32(uint64_t offset) const;
  std::optional<uint64_t> u64(uint64_t offset) const;

 private:
  std::optional<TrackRun> readRun(const Box& traf) const;

  const uint8_t* data_;  // not owned
  size_t size_;
};

}  // namespace quillora::mp4
