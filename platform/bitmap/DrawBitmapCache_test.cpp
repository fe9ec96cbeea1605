/*
 * Checks the one-entry cache by storing real bitmaps and looking them up again. Hits are compared
 * by pointer, so an equal-sized copy would fail. Ownership is read from reference counts while the
 * test keeps its own pointers.
 */
#include "platform/bitmap/DrawBitmapCache.h"

#include <gtest/gtest.h>

#include "platform/bitmap/wBitmap16.h"
#include "platform/bitmap/wBitmap32.h"

namespace quillora {
namespace bitmap {
namespace {

TEST(DrawBitmapCache, AnswersOnlyTheExactNameAndSize) {
  DrawBitmapCache cache;
  EXPECT_FALSE(cache.getBitmap(L"wBitmap32", 20, 22)) << "a new cache holds nothing";

  Ptr<wBitmap32> scratch = wBitmap32::create(20, 22);
  cache.setBitmap(L"wBitmap32", scratch);
  struct Case {
    const char* what;
    const wchar_t* name;
    int width, height;
    bool hit;
  };
  // Each miss differs from the stored entry in one respect, so a failure points at one check.
  const Case kCases[] = {
      {"name and size", L"wBitmap32", 20, 22, true},
      {"another width", L"wBitmap32", 21, 22, false},
      {"another height", L"wBitmap32", 20, 21, false},
      {"another name", L"wCalcBitmap8", 20, 22, false},
      {"a prefix of the name", L"wBitmap", 20, 22, false},
      {"a null name", nullptr, 20, 22, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Ptr<wBitmap> got = cache.getBitmap(c.name, c.width, c.height);
    EXPECT_EQ(got.get(), c.hit ? scratch.get() : nullptr);
  }
}

TEST(DrawBitmapCache, SetReplacesTheOneEntryAndReleasesTheOldBitmap) {
  DrawBitmapCache cache;
  Ptr<wBitmap32> first = wBitmap32::create(4, 4);
  cache.setBitmap(L"wBitmap32", first);
  // One count is the test's and one the cache's, since setBitmap moves its by-value argument into
  // the entry.
  EXPECT_EQ(JObject::refCount(first.get()), 2);

  Ptr<wBitmap16> second = wBitmap16::create(4, 4);
  cache.setBitmap(L"other", second);
  EXPECT_EQ(JObject::refCount(first.get()), 1) << "the cache let go of the replaced bitmap";
  EXPECT_FALSE(cache.getBitmap(L"wBitmap32", 4, 4));
  EXPECT_EQ(cache.getBitmap(L"other", 4, 4).get(), second.get());

  cache.setBitmap(nullptr, first);
  // The stored key is empty and the size matches, so only getBitmap's early test for an empty name
  // makes this miss.
  EXPECT_FALSE(cache.getBitmap(L"", 4, 4)) << "the empty key matches nothing";
}

}  // namespace
}  // namespace bitmap
}  // namespace quillora
