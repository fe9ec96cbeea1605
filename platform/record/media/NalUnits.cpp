/*
 * Cuts an encoder's byte stream into units in one forward pass, then copies them into a sample or
 * the parameter-set buffers. The spans point into the caller's data, which must outlive them.
 */
#include "platform/record/media/NalUnits.h"

namespace quillora::media {

std::vector<NalUnitSpan> splitAnnexB(const uint8_t* data, size_t size) {
  std::vector<NalUnitSpan> units;
  if (data == nullptr) return units;
  // Positions just after each 00 00 01, and where each start code begins.
  size_t unitStart = 0;
  bool inUnit = false;
  size_t i = 0;
  // Adding to i, not subtracting from size, keeps streams under three bytes from wrapping around.
  while (i + 3 <= size) {
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
      size_t codeStart = i;
      // In 00 00 01 65 00 00 00 01 the second match is at 5 and moves back to 4, so the unit is
      // the one byte 65.
      if (codeStart > 0 && data[codeStart - 1] == 0) --codeStart;  // the 4-byte form
      if (inUnit && codeStart > unitStart) units.push_back({data + unitStart, codeStart - unitStart});
      unitStart = i + 3;
      inUnit = true;
      i += 3;
    } else {
      ++i;
    }
  }
  if (inUnit && size > unitStart) units.push_back({data + unitStart, size - unitStart});
  return units;
}

LengthPrefixed toLengthPrefixed(const uint8_t* data, size_t size, std::vector<uint8_t>& sps,
                                std::vector<uint8_t>& pps) {
  LengthPrefixed out;
  for (const NalUnitSpan& unit : splitAnnexB(data, size)) {
    const uint8_t type = nalType(unit);
    if (type == kNalSps) {
      // Replaces the previous contents, so the last set wins.
      sps.assign(unit.data, unit.data + unit.size);
      continue;
    }
    if (type == kNalPps) {
      pps.assign(unit.data, unit.data + unit.size);
      continue;
    }
    if (type == kNalIdr) out.keyFrame = true;
    const auto n = static_cast<uint32_t>(unit.size);
    // Most significant byte first: 300 bytes give 00 00 01 2C.
    const uint8_t length[4] = {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                               static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
    out.sample.insert(out.sample.end(), length, length + 4);
    out.sample.insert(out.sample.end(), unit.data, unit.data + unit.size);
  }
  return out;
}

}  // namespace quillora::media
