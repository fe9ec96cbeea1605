/*
 * Runs MessageThread with a body that reports ready, reports failure or returns without calling
 * ready, and checks that only the first counts as started.
 */
#include "main/process/MessageThread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace main {
namespace {

struct Owner {
  enum Word { kReady, kNotReady, kNoWord } word;
  std::atomic<bool> looped{false};
};

void body(void* self, MessageThread& thread) {
  auto* owner = static_cast<Owner*>(self);
  if (owner->word == Owner::kNoWord) return;
  thread.ready(owner->word == Owner::kReady);
  if (owner->word != Owner::kReady) return;
  MSG message;
  // WM_QUIT makes GetMessageW return 0, which ends the loop.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
  }
  owner->looped.store(true);
}

TEST(MessageThread, StartsOnlyWhenTheBodyIsReadyAndStopsThroughItsQueue) {
  const struct {
    Owner::Word word;
    bool started;
  } cases[] = {{Owner::kReady, true}, {Owner::kNotReady, false}, {Owner::kNoWord, false}};
  for (const auto& c : cases) {
    Owner owner{c.word};
    MessageThread thread;
    EXPECT_EQ(thread.start(body, &owner), c.started) << c.word;
    EXPECT_EQ(thread.handle() != nullptr, c.started) << "a thread that did not start has ended: " << c.word;
    // Does nothing in the two cases that did not start; otherwise it waits for the thread, so
    // looped is final when read below.
    thread.stop();
    EXPECT_EQ(owner.looped.load(), c.started) << c.word;
  }
}

}  // namespace
}  // namespace main
