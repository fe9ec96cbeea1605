#include "platform/gui/WindowOnBarSlot.h"

#include <gtest/gtest.h>

namespace quillora::gui {
namespace {

// A window that goes at once when closed, releasing the slot as the real ones do.
class ClosingWindow : public WindowOnBar {
 public:
  explicit ClosingWindow(WindowOnBarSlot& slot) : slot_(slot) {}
  void close() override {
    ++closes;
    slot_.release(this);
  }
  int closes = 0;

 private:
  WindowOnBarSlot& slot_;
};

TEST(WindowOnBarSlot, ANewWindowClosesTheOldOneAndAGoneWindowOnlyClearsItself) {
  WindowOnBarSlot slot;
  ClosingWindow first(slot), second(slot);
  slot.set(&first);
  slot.set(&first);
  EXPECT_EQ(first.closes, 0) << "holding the same window again closes nothing";
  slot.set(&second);
  EXPECT_EQ(first.closes, 1);
  EXPECT_EQ(slot.get(), &second);
  // The first window going late does not take the second one's place away.
  slot.release(&first);
  EXPECT_EQ(slot.get(), &second);
  slot.release(&second);
  EXPECT_EQ(slot.get(), nullptr);
}

}  // namespace
}  // namespace quillora::gui
