// Annex B to the MP4 form: start codes of both lengths, the parameter sets kept apart,
// the key-frame flag, and streams with nothing or junk before the first start code.
#include "platform/record/media/NalUnits.h"

#include <gtest/gtest.h>

namespace quillora::media {
namespace {

using Bytes = std::vector<uint8_t>;

// A unit runs from the end of one start code to the beginning of the next, and the extra zero of a
// 4-byte code belongs to the code. In the mixed case the first unit is therefore 67 42, without a
// trailing 0.
TEST(NalUnits, SplitsOnThreeAndFourByteStartCodes) {
  struct Case {
    const char* what;
    Bytes stream;
    std::vector<Bytes> units;
  };
  const Case cases[] = {
      {"empty", {}, {}},
      {"no start code", {0x65, 0x88, 0x00}, {}},
      {"one unit, 4-byte code", {0, 0, 0, 1, 0x65, 0x88}, {{0x65, 0x88}}},
      {"3- then 4-byte codes", {0, 0, 1, 0x67, 0x42, 0, 0, 0, 1, 0x68, 0xCE}, {{0x67, 0x42}, {0x68, 0xCE}}},
      {"junk before the first code", {0x12, 0, 0, 1, 0x41, 0x9A}, {{0x41, 0x9A}}},
      {"empty unit between codes", {0, 0, 1, 0, 0, 1, 0x41}, {{0x41}}},
      {"a code at the very end", {0, 0, 1, 0x41, 0x9A, 0, 0, 1}, {{0x41, 0x9A}}},
      {"zeros inside a unit that are no code", {0, 0, 1, 0x41, 0, 0, 3, 1}, {{0x41, 0, 0, 3, 1}}},
  };
  for (const Case& c : cases) {
    std::vector<Bytes> units;
    // Copying each span into a vector of its own makes the comparison below go by bytes, not by
    // pointers.
    for (const NalUnitSpan& u : splitAnnexB(c.stream.data(), c.stream.size())) units.emplace_back(u.data, u.data + u.size);
    EXPECT_EQ(units, c.units) << c.what;
  }
}

TEST(NalUnits, ParameterSetsGoApartAndSlicesGetLengths) {
  // In H.264 the low five bits of the first byte give the unit type: 0x67 is 7 (SPS), 0x68 is 8
  // (PPS), 0x65 is 5 (IDR slice), 0x06 is 6 (SEI) and 0x41 is 1 (other slice).
  const Bytes stream = {0, 0, 0, 1, 0x67, 0x42, 0xC0, 0x1E, 0, 0, 0, 1, 0x68, 0xCE, 0x3C, 0x80,
                        0, 0, 0, 1, 0x65, 0x88, 0x84, 0, 0, 1, 0x06, 0x05};
  // The 9s stand for old contents, which new parameter sets must replace and not extend.
  Bytes sps = {9}, pps = {9};
  const LengthPrefixed out = toLengthPrefixed(stream.data(), stream.size(), sps, pps);
  EXPECT_EQ(sps, (Bytes{0x67, 0x42, 0xC0, 0x1E}));
  EXPECT_EQ(pps, (Bytes{0x68, 0xCE, 0x3C, 0x80}));
  // Each length is four bytes, high byte first, whatever the start code was: the last unit had a
  // 3-byte code.
  EXPECT_EQ(out.sample, (Bytes{0, 0, 0, 3, 0x65, 0x88, 0x84, 0, 0, 0, 2, 0x06, 0x05}));
  EXPECT_TRUE(out.keyFrame);

  const Bytes slice = {0, 0, 0, 1, 0x41, 0x9A};
  const LengthPrefixed p = toLengthPrefixed(slice.data(), slice.size(), sps, pps);
  EXPECT_FALSE(p.keyFrame);
  EXPECT_EQ(p.sample, (Bytes{0, 0, 0, 2, 0x41, 0x9A}));
  EXPECT_EQ(sps, (Bytes{0x67, 0x42, 0xC0, 0x1E})) << "kept when the stream has none";
}

}  // namespace
}  // namespace quillora::media
