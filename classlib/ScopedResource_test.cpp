#include "classlib/ScopedResource.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Handles are ints; -1 is none and every close is recorded.
std::vector<int> closed;

struct IntTraits {
  using Handle = int;
  static int none() { return -1; }
  static bool valid(int handle) { return handle >= 0; }
  static void close(int handle) { closed.push_back(handle); }
};
using ScopedInt = ScopedResource<IntTraits>;

class ScopedResourceTest : public ::testing::Test {
 protected:
  void SetUp() override { closed.clear(); }
};

TEST_F(ScopedResourceTest, EachHandleIsClosedExactlyOnce) {
  {
    ScopedInt a(1);
    ScopedInt b(std::move(a));
    EXPECT_FALSE(a);
    ScopedInt c(2);
    c = std::move(b);  // 2 closed, 1 moves on
    c = std::move(c);  // self-move keeps it
    EXPECT_EQ(c.get(), 1);
    c.reset(c.get());  // resetting to itself keeps it open
    c.reset(3);        // 1 closed
    ScopedInt released(4);
    EXPECT_EQ(released.release(), 4);  // never closed
    ScopedInt zero(0);                 // 0 is a valid handle for these traits
  }
  EXPECT_EQ(closed, (std::vector<int>{2, 1, 0, 3}));
}

TEST_F(ScopedResourceTest, NoneIsNeverClosed) {
  {
    ScopedInt empty;
    EXPECT_FALSE(empty);
    empty.reset();
    ScopedInt other(-1);
    empty = std::move(other);
  }
  EXPECT_TRUE(closed.empty());
}

}  // namespace
