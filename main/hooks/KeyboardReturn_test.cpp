/*
 * Plays one sequence of looks against a set of numbers that serves as the existing windows;
 * erasing a number closes that window. Each look builds on the state left by those before it, so
 * their order matters.
 */
#include "main/hooks/KeyboardReturn.h"

#include <gtest/gtest.h>

#include <set>

namespace main::hooks {
namespace {

// Looks in turn: the window in front at each, and the windows that exist by then.
TEST(KeyboardReturn, TakesTheKeyboardOnlyWhenItsWindowWentAndNoneTookIt) {
  std::set<uintptr_t> windows = {1, 2, 3};
  // Captures the set by reference, so later erasures are seen.
  KeyboardReturn keyboard([&](uintptr_t w) { return windows.count(w) != 0; });
  EXPECT_FALSE(keyboard.look(0)) << "nothing seen in front yet";
  EXPECT_FALSE(keyboard.look(1));
  EXPECT_FALSE(keyboard.look(0)) << "the user went to another program: window 1 is still there";
  EXPECT_FALSE(keyboard.look(0));
  EXPECT_FALSE(keyboard.look(2));
  windows.erase(2);
  // Window 3 replaces 2 as the last one seen, so the loss of 2 no longer counts.
  EXPECT_FALSE(keyboard.look(3)) << "another window took the keyboard from the one that went";
  windows.erase(3);
  EXPECT_TRUE(keyboard.look(0)) << "the window in front went and none took the keyboard";
  EXPECT_FALSE(keyboard.look(0)) << "taken once, not at every look";
  EXPECT_FALSE(keyboard.look(1));
  windows.erase(1);
  EXPECT_TRUE(keyboard.look(0)) << "again when the next one goes";
}

}  // namespace
}  // namespace main::hooks
