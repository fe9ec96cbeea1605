// H.264 NAL units between the encoder's Annex B stream (start codes) and the MP4 form
// (each unit after its 4-byte big-endian length), with the parameter sets kept apart:
// they go into the track's configuration, not into the samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillora::media {

struct NalUnitSpan {
  const uint8_t* data;  // the unit from its header byte, without the start code
  size_t size;
};

// The units of an Annex B stream: each starts after 00 00 01 (or 00 00 00 01) and ends
// before the next start code or at the end. Bytes before the first start code and empty
// units are left out.
std::vector<NalUnitSpan> splitAnnexB(const uint8_t* data, size_t size);

// A unit's type: the low five bits of its header byte.
inline uint8_t nalType(const NalUnitSpan& unit) { return unit.size == 0 ? 0 : unit.data[0] & 0x1F; }

constexpr uint8_t kNalIdr = 5;
constexpr uint8_t kNalSps = 7;
constexpr uint8_t kNalPps = 8;

// An Annex B stream as one sample: every unit but the parameter sets, each after its
// length; the last SPS and PPS met are stored in sps and pps (left as they were when the
// stream has none). keyFrame tells whether an IDR slice was met.
struct LengthPrefixed {
  std::vector<uint8_t> sample;
  bool keyFrame = false;
};
LengthPrefixed toLengthPrefixed(const uint8_t* data, size_t size, std::vector<uint8_t>& sps,
                                std::vector<uint8_t>& pps);

}  // namespace quillora::media
