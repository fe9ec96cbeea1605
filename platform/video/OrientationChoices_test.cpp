/*
 * Checks that a choice is found by its stored value and not by its place in the table: value 4
 * sits at index 1, value 3 at index 4.
 */
#include "platform/video/OrientationChoices.h"

#include <gtest/gtest.h>

#include <string>

namespace quillora::video {
namespace {

TEST(OrientationChoices, StoredValuesSelectTheirEntry) {
  struct Case {
    int64_t stored;
    const char* key;
  } cases[] = {
      {0, "DOt"}, {4, "DOtf"}, {1, "DOr"},  {5, "DOrf"}, {3, "DOl"},
      {7, "DOlf"}, {2, "DOb"}, {6, "DObf"},  // "180˚(flipped)" stores 6
      // Values no entry stores show upright.
      {8, "DOt"}, {-1, "DOt"}, {int64_t{1} << 32 | 6, "DOt"},
  };
  for (const Case& c : cases) {
    // The 64-bit case holds 6 in its low half, so narrowing before the search would give DObf.
    EXPECT_EQ(std::string(kOrientationChoices[orientationChoiceFor(c.stored)].textKey), c.key)
        << c.stored;
  }
}

}  // namespace
}  // namespace quillora::video
