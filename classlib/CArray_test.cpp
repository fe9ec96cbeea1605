/*
 * Checks that edits keep CArray's elements and size in step, and that a bad index either throws or
 * leaves the array as it was.
 */
#include "classlib/CArray.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

std::vector<int> items(const CArray<int, int>& a) { return std::vector<int>(a.begin(), a.end()); }

TEST(CArray, EditsInPlace) {
  CArray<int, int> a;
  EXPECT_EQ(a.Add(1), 0);
  EXPECT_EQ(a.Add(2), 1);
  a.InsertAt(1, 9, 2);
  EXPECT_EQ(items(a), (std::vector<int>{1, 9, 9, 2}));
  a.RemoveAt(1, 2);
  EXPECT_EQ(items(a), (std::vector<int>{1, 2}));
  a.SetAtGrow(4, 5);
  EXPECT_EQ(items(a), (std::vector<int>{1, 2, 0, 0, 5}));
  // Index 7 lies past the five elements, so the array grows to 7 + 1 = 8.
  a.InsertAt(7, 8);
  EXPECT_EQ(a.GetSize(), 8);
  EXPECT_EQ(a.GetUpperBound(), 7);
  // Only indexes 6 and 7 exist here, so the count of 100 is cut to 2.
  a.RemoveAt(6, 100);
  EXPECT_EQ(a.GetSize(), 6);

  CArray<int, int> b;
  b.Add(7);
  EXPECT_EQ(a.Append(b), 6);
  EXPECT_EQ(a[6], 7);
  b.Copy(a);
  EXPECT_EQ(items(b), items(a));
}

TEST(CArray, OutOfRangeIsRefusedNotRead) {
  CArray<int, int> a;
  a.Add(1);
  EXPECT_THROW(a.GetAt(1), std::out_of_range);
  EXPECT_THROW(a.GetAt(-1), std::out_of_range);
  EXPECT_THROW(a.SetAt(5, 0), std::out_of_range);
  a.RemoveAt(-1);
  a.RemoveAt(3);
  a.InsertAt(-1, 4);
  a.SetAtGrow(-2, 4);
  EXPECT_EQ(items(a), (std::vector<int>{1}));
}

}  // namespace
