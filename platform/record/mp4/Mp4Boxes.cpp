/*
 * Reads the box structure of an MP4 held in memory, down to the track runs of its fragments, with
 * every read checked against the buffer's size. The big-endian reads at the bottom serve a box
 * walk that stops at the first box not wholly there. Fragment listing and the duration lookup
 * search the boxes that walk returns, and the whole length is taken from the fragment list.
 * Nothing is cached, so each call walks the bytes again.
 */
#include "platform/record/mp4/Mp4Boxes.h"

#include <algorithm>

namespace quillora::mp4 {

std::optional<uint32_t> Mp4Boxes::u32(uint64_t offset) const {
  // Subtracting after the first test keeps a huge offset from wrapping, as offset + 4 could.
  if (offset > size_ || size_ - offset < 4) return std::nullopt;
  const uint8_t* p = data_ + offset;
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

std::optional<uint64_t> Mp4Boxes::u64(uint64_t offset) const {
  const auto high = u32(offset);
  // Near the top of the range offset + 4 would wrap to the buffer's start and read unrelated
  // bytes.
  const auto low = offset <= UINT64_MAX - 4 ? u32(offset + 4) : std::nullopt;
  if (!high || !low) return std::nullopt;
  return (uint64_t{*high} << 32) | *low;
}

std::vector<Box> Mp4Boxes::children(uint64_t begin, uint64_t end) const {
  std::vector<Box> boxes;
  end = std::min<uint64_t>(end, size_);
  uint64_t at = begin;
  while (at < end && end - at >= 8) {
    // The loop condition leaves at least 8 bytes before the clamped end, so both reads have a
    // value.
    const uint32_t size32 = *u32(at);
    const uint32_t type = *u32(at + 4);
    uint64_t size = size32;
    uint32_t head = 8;
    if (size32 == 1) {
      if (end - at < 16) break;
      size = *u64(at + 8);
      head = 16;
    } else if (size32 == 0) {
      size = end - at;  // to the end of its parent
    }
    // A size below its own header would stall or misalign the walk; one past the end is a box cut
    // short. Either ends the list, keeping the boxes before it.
    if (size < head || size > end - at) break;
    boxes.push_back({type, at, size, head});
    at += size;
  }
  return boxes;
}

std::optional<Box> Mp4Boxes::child(const Box& parent, uint32_t type, uint64_t skip) const {
  for (const Box& box : children(parent, skip)) {
    if (box.type == type) return box;
  }
  return std::nullopt;
}

std::optional<TrackRun> Mp4Boxes::readRun(const Box& traf) const {
  const auto tfhd = child(traf, boxType("tfhd"));
  const auto trun = child(traf, boxType("trun"));
  if (!tfhd || !trun) return std::nullopt;
  TrackRun run;
  const auto id = u32(tfhd->contentOffset() + 4);
  // The read is checked only against the buffer, so the box's size must also show that the id lies
  // inside it.
  if (!id || tfhd->size < tfhd->head + 8) return std::nullopt;
  run.trackId = *id;
  if (const auto tfdt = child(traf, boxType("tfdt"))) {
    const auto head = u32(tfdt->contentOffset());
    if (!head) return std::nullopt;
    const bool wide = (*head >> 24) == 1;
    const uint64_t at = tfdt->contentOffset() + 4;
    if (tfdt->end() < at + (wide ? 8 : 4)) return std::nullopt;
    const auto time = wide ? u64(at) : std::optional<uint64_t>(u32(at));
    if (!time) return std::nullopt;
    run.baseTime = *time;
  }
  const uint64_t end = trun->end();
  uint64_t at = trun->contentOffset();
  const auto head = u32(at);
  const auto count = u32(at + 4);
  if (!head || !count || at + 8 > end) return std::nullopt;
  const uint32_t flags = *head & 0xFFFFFF;
  at += 8;
  if (flags & 0x000001) at += 4;  // data offset
  if (flags & 0x000004) at += 4;  // first sample's flags
  // Each of the four flags adds a 4-byte field per sample: flags 0x000301 give 8-byte entries.
  const uint32_t entry = 4 * (((flags >> 8) & 1) + ((flags >> 9) & 1) + ((flags >> 10) & 1) + ((flags >> 11) & 1));
  // Dividing avoids overflow from a large count: 20 bytes left hold at most two 8-byte entries.
  // This check is what makes the unchecked reads in the loop valid. With no per-sample fields the
  // count is not used and both lists stay empty.
  if (at > end || (entry != 0 && *count > (end - at) / entry)) return std::nullopt;
  for (uint32_t s = 0; entry != 0 && s < *count; ++s) {
    if (flags & 0x000100) {
      run.durations.push_back(*u32(at));
      at += 4;
    }
    if (flags & 0x000200) {
      run.sizes.push_back(*u32(at));
      at += 4;
    }
    if (flags & 0x000400) at += 4;
    if (flags & 0x000800) at += 4;
  }
  return run;
}

std::vector<Fragment> Mp4Boxes::fragments() const {
  std::vector<Fragment> list;
  const std::vector<Box> boxes = top();
  // A 'moof' that is last has no whole 'mdat' after it, so it is not listed.
  for (size_t i = 0; i + 1 < boxes.size(); ++i) {
    if (boxes[i].type != boxType("moof")) continue;
    if (boxes[i + 1].type != boxType("mdat")) break;
    Fragment fragment;
    fragment.moof = boxes[i];
    fragment.mdat = boxes[i + 1];
    const auto mfhd = child(boxes[i], boxType("mfhd"));
    const auto sequence = mfhd ? u32(mfhd->contentOffset() + 4) : std::nullopt;
    if (!sequence || mfhd->size < mfhd->head + 8) break;
    fragment.sequence = *sequence;
    bool readable = true;
    for (const Box& traf : children(boxes[i])) {
      if (traf.type != boxType("traf")) continue;
      auto run = readRun(traf);
      if (!run) {
        readable = false;
        break;
      }
      fragment.runs.push_back(std::move(*run));
    }
    if (!readable) break;
    list.push_back(std::move(fragment));
    ++i;
  }
  return list;
}

std::optional<uint64_t> Mp4Boxes::fragmentDuration() const {
  for (const Box& moov : top()) {
    if (moov.type != boxType("moov")) continue;
    const auto mvex = child(moov, boxType("mvex"));
    const auto mehd = mvex ? child(*mvex, boxType("mehd")) : std::nullopt;
    if (!mehd) return std::nullopt;
    const auto head = u32(mehd->contentOffset());
    if (!head) return std::nullopt;
    const uint64_t at = mehd->contentOffset() + 4;
    if ((*head >> 24) == 1) {
      if (mehd->end() < at + 8) return std::nullopt;
      return u64(at);
    }
    if (mehd->end() < at + 4) return std::nullopt;
    return u32(at);
  }
  return std::nullopt;
}

// Gives 0 without a whole 'ftyp' and 'moov' in front, and the end of 'moov' when no fragment is
// whole. A copy cut inside its third 'mdat' gives the second one's end.
uint64_t Mp4Boxes::wholeLength() const {
  const std::vector<Box> boxes = top();
  if (boxes.size() < 2 || boxes[0].type != boxType("ftyp") || boxes[1].type != boxType("moov")) return 0;
  uint64_t length = boxes[1].end();
  for (const Fragment& fragment : fragments()) length = fragment.mdat.end();
  return length;
}

}  // namespace quillora::mp4
