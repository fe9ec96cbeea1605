/*
 * Checks lookup, replacement, removal and iteration of CMap with integer and text keys. The
 * iteration test relies on the default table of 17 buckets and on the way HashKey spreads small
 * integers, so changing either changes the order it expects.
 */
#include "classlib/CMap.h"

#include <gtest/gtest.h>

#include <vector>

#include "classlib/CString.h"

namespace {

TEST(CMap, LooksUpReplacesAndRemoves) {
  CMap<int64_t, int64_t, int, int> map;
  int value = 0;
  EXPECT_FALSE(map.Lookup(5, value));
  EXPECT_FALSE(map.RemoveKey(5));
  map.SetAt(5, 50);
  // The key needs more than 32 bits. HashKey folds the upper half into the lower, giving 256, and
  // 256 % 17 puts it in bucket 1.
  map[int64_t{1} << 40] = 7;
  map.SetAt(5, 55);
  EXPECT_EQ(map.GetCount(), 2);
  EXPECT_TRUE(map.Lookup(5, value));
  EXPECT_EQ(value, 55);
  EXPECT_TRUE(map.Lookup(int64_t{1} << 40, value));
  EXPECT_EQ(value, 7);
  ASSERT_NE(map.PLookup(5), nullptr);
  map.PLookup(5)->value = 56;
  EXPECT_EQ(map[5], 56);
  EXPECT_EQ(map.PLookup(6), nullptr);
  map[5] = 55;
  EXPECT_TRUE(map.RemoveKey(5));
  EXPECT_FALSE(map.Lookup(5, value));
  map.RemoveAll();
  EXPECT_TRUE(map.IsEmpty());
  EXPECT_EQ(map.GetStartPosition(), nullptr);
}

TEST(CMap, IteratesSmallKeysInAscendingOrderAndSurvivesCollisions) {
  CMap<BYTE, BYTE, int, int> map;
  for (int key : {3, 0, 16, 1, 20}) map.SetAt(static_cast<BYTE>(key), key * 10);  // 20 shares 3's bucket
  std::vector<int> keys;
  POSITION pos = map.GetStartPosition();
  while (pos) {
    BYTE key;
    int value;
    map.GetNextAssoc(pos, key, value);
    EXPECT_EQ(value, key * 10);
    keys.push_back(key);
  }
  // Keys 3 and 20 both fall in bucket 3, and 20 comes first because new entries go to the head of
  // the chain.
  EXPECT_EQ(keys, (std::vector<int>{0, 1, 20, 3, 16}));
}

TEST(CMap, TextKeys) {
  // Text keys use the HashKey overload for CString, since the template accepts only integers,
  // enums and pointers.
  CMap<CString, const CString&, int, int> map;
  map.SetAt(CString("alpha"), 1);
  map.SetAt(CString("beta"), 2);
  int value = 0;
  EXPECT_TRUE(map.Lookup(CString("beta"), value));
  EXPECT_EQ(value, 2);
  EXPECT_FALSE(map.Lookup(CString("Beta"), value));
}

}  // namespace
