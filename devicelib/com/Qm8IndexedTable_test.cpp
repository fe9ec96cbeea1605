/*
 * Checks the count and capacity rules of the indexed table, with a plain pair of integers as the
 * entry. Each test builds its own table, sets the count and looks at what At then finds. One test
 * passes an allocator that refuses, to reach the failure path.
 */
#include "devicelib/com/Qm8IndexedTable.h"

#include <gtest/gtest.h>

namespace qm8_hid_library {
namespace {

struct Pair {
  int32_t start;
  int32_t end;
};

Pair* RefuseAllocation(size_t) { return nullptr; }

TEST(Qm8IndexedTable, LoweredCountHidesEntriesThatARaisedOneShowsAgain) {
  Qm8IndexedTable<Pair> table;
  ASSERT_TRUE(table.SetCount(3));
  table.At(2)->start = 7;
  ASSERT_TRUE(table.SetCount(2));
  EXPECT_EQ(table.At(2), nullptr);
  // Three is not past the capacity of 3, so the array with the 7 is kept.
  ASSERT_TRUE(table.SetCount(3));
  ASSERT_NE(table.At(2), nullptr);
  EXPECT_EQ(table.At(2)->start, 7);
}

TEST(Qm8IndexedTable, CountPastTheCapacityGivesZeroedEntries) {
  Qm8IndexedTable<Pair> table;
  ASSERT_TRUE(table.SetCount(3));
  table.At(2)->start = 7;
  // Four is past the capacity of 3, so the array with the 7 is replaced, not copied over.
  ASSERT_TRUE(table.SetCount(4));
  EXPECT_EQ(table.Capacity(), 4);
  for (int16_t i = 0; i < 4; ++i) {
    EXPECT_EQ(table.At(i)->start, 0) << i;
    EXPECT_EQ(table.At(i)->end, 0) << i;
  }
}

TEST(Qm8IndexedTable, IndexesOutsideTheCountFindNothing) {
  struct Case {
    int16_t count;
    int16_t index;
    bool found;
  };
  const Case cases[] = {
      {0, 0, false},     {-1, 0, false},    {3, -1, false},     {3, 3, false},
      {3, 2, true},      {3, -32768, false}, {3, 32767, false},  {32767, 32766, true},
      {32767, 32767, false},
  };
  for (const Case& c : cases) {
    Qm8IndexedTable<Pair> table;
    ASSERT_TRUE(table.SetCount(c.count));
    EXPECT_EQ(table.At(c.index) != nullptr, c.found) << c.count << " " << c.index;
  }
}

TEST(Qm8IndexedTable, NegativeCountAfterEntriesKeepsTheArrayForLater) {
  Qm8IndexedTable<Pair> table;
  ASSERT_TRUE(table.SetCount(2));
  table.At(1)->end = 9;
  // No index from 0 up is below -1, so nothing is found, but the capacity stays 2.
  ASSERT_TRUE(table.SetCount(-1));
  EXPECT_EQ(table.Count(), -1);
  EXPECT_EQ(table.At(0), nullptr);
  ASSERT_TRUE(table.SetCount(2));
  EXPECT_EQ(table.At(1)->end, 9);
}

TEST(Qm8IndexedTable, RefusedAllocationChangesNothing) {
  Qm8IndexedTable<Pair> table(&RefuseAllocation);
  EXPECT_FALSE(table.SetCount(32767));
  EXPECT_EQ(table.Count(), 0);
  EXPECT_EQ(table.Capacity(), 0);
  EXPECT_EQ(table.At(0), nullptr);
}

}  // namespace
}  // namespace qm8_hid_library
