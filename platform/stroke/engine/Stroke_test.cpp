// The stroke base: what down, move, up and cancel queue for the worker and tell it, and the
// dirty boxes the view takes. The points are rendered by a real worker thread.
#include "platform/stroke/engine/Stroke.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/stroke/engine/StrokeTestSupport.h"

namespace quillora {
namespace stroke {
namespace {

using testsupport::RecordingStroke;
using testsupport::StrokeRig;

// The release delay given to each stroke here, in milliseconds. It is positive, so a wait of
// kDelay can't be mistaken for the -1 the tests read as "no delay running".
constexpr int16_t kDelay = 700;

// The points still queued, taken by the test.
std::vector<InputPt> drain(RecordingStroke& stroke) {
  // Pops until popPoint finds nothing, so the queue is empty afterwards and a second drain sees
  // only newer points. While the worker runs, set holdQueue first, or it competes for the same
  // points.
  std::vector<InputPt> out;
  InputPt p;
  while (stroke.popPoint(p)) out.push_back(p);
  return out;
}

// Checks the point's byte layout, not just its fields. Each byte is widened to uint32_t before its
// shift, and the word is built by position, so the result is the same on a host of either byte
// order: bytes 03 80 78 56 give 0x56788003.
uint32_t firstWord(const InputPt& p) {
  uint8_t bytes[4];
  std::memcpy(bytes, &p, sizeof bytes);
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

// Byte 0 is the id, byte 1 the flags (0x80 down, 0x40 up, 0 move), and bytes 2-3 the low 16 bits
// of the tick.
TEST(StrokeInput, QueuedPointsCarryIdFlagsAndTheLowTickBits) {
  StrokeRig rig;
  Ptr<RecordingStroke> stroke = rig.stroke(kDelay);
  stroke->holdQueue = true;
  stroke->down(0x103, 1.5f, 2.5f, -1.0f, 0x12345678);
  stroke->move(0x103, 3.0f, 4.0f, 7.0f, 0x12345679);
  // Contacts are matched by the low byte of the id: this up with id 3 ends the contact that went
  // down as 0x103. Of its tick only 0x0001 is kept.
  stroke->up(3, 5.0f, 6.0f, -1.0f, 0xABCD0001);
  // This pair crosses the 16-bit boundary: tick 0xFFFF is kept whole, while the next one, 0x10000,
  // is stored as 0.
  stroke->down(9, 0, 0, -1.0f, 0xFFFF);
  stroke->up(9, 0, 0, -1.0f, 0x10000);

  const std::vector<InputPt> q = drain(*stroke);
  ASSERT_EQ(q.size(), 5u);
  struct Expect {
    uint32_t word;  // bytes 0-3 read as one little-endian word
    float x, y, size;
  };
  const Expect kExpect[] = {
      {0x5678u << 16 | 0x8000 | 3, 1.5f, 2.5f, -1.0f},  // id 0x103 keeps its low byte
      {0x5679u << 16 | 3, 3.0f, 4.0f, 7.0f},
      {0x0001u << 16 | 0x4000 | 3, 5.0f, 6.0f, -1.0f},
      {0xFFFFu << 16 | 0x8000 | 9, 0, 0, -1.0f},
      {0x0000u << 16 | 0x4000 | 9, 0, 0, -1.0f},
  };
  for (size_t i = 0; i < q.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(firstWord(q[i]), kExpect[i].word);
    EXPECT_EQ(q[i].x, kExpect[i].x);
    EXPECT_EQ(q[i].y, kExpect[i].y);
    EXPECT_EQ(q[i].size, kExpect[i].size);
  }
}

// Each step's effect on the queue, the down state and the worker's wait, in one sequence
// of two contacts.
TEST(StrokeInput, PerContactDownStateDecidesWhatIsQueuedAndHowLongTheWorkerWaits) {
  StrokeRig rig;
  Ptr<RecordingStroke> stroke = rig.stroke(kDelay);
  stroke->holdQueue = true;
  enum Op { kDown, kMove, kUp };
  struct Step {
    const char* what;
    Op op;
    uint32_t id;
    int queuedFlags;  // -1: nothing queued
    int downCount;
    int32_t waitMs;  // the worker's wait after the step
  };
  // The steps share one stroke, so each row depends on those before it and can't be moved alone.
  // The wait becomes kDelay only when the down count reaches 0, survives a move that is ignored,
  // and returns to -1 with the next down.
  const Step kSteps[] = {
      {"move before any down", kMove, 1, -1, 0, -1},
      {"up before any down", kUp, 1, -1, 0, -1},
      {"down A", kDown, 1, 0x80, 1, -1},
      {"down B", kDown, 2, 0x80, 2, -1},
      {"down A again: an ordinary point", kDown, 1, 0x00, 2, -1},
      {"move A", kMove, 1, 0x00, 2, -1},
      {"up A, B still down: no release delay", kUp, 1, 0x40, 1, -1},
      {"move A after its up", kMove, 1, -1, 1, -1},
      {"up A again", kUp, 1, -1, 1, -1},
      {"up B starts the release delay", kUp, 2, 0x40, 0, kDelay},
      {"move B after its up", kMove, 2, -1, 0, kDelay},
      {"a new down within the delay", kDown, 2, 0x80, 1, -1},
  };
  uint32_t tick = 5000;
  for (const Step& s : kSteps) {
    SCOPED_TRACE(s.what);
    // Every step gets its own tick, so lastTick() equal to it proves that this very step reached
    // the worker.
    ++tick;
    const uint32_t before = rig.worker->lastTick();
    switch (s.op) {
      case kDown: stroke->down(s.id, 1, 1, -1, tick); break;
      case kMove: stroke->move(s.id, 1, 1, -1, tick); break;
      case kUp: stroke->up(s.id, 1, 1, -1, tick); break;
    }
    // Draining after each step leaves the queue empty for the next, so a size of 1 counts this
    // step's point alone.
    const std::vector<InputPt> q = drain(*stroke);
    if (s.queuedFlags < 0) {
      EXPECT_TRUE(q.empty());
      EXPECT_EQ(rig.worker->lastTick(), before) << "a point not queued tells the worker nothing";
    } else {
      ASSERT_EQ(q.size(), 1u);
      EXPECT_EQ(q[0].id, s.id);
      EXPECT_EQ(q[0].flags, s.queuedFlags);
      EXPECT_EQ(rig.worker->lastTick(), tick);
    }
    EXPECT_EQ(stroke->downCount(), s.downCount);
    EXPECT_EQ(rig.worker->waitMs(), s.waitMs);
  }
}

TEST(StrokeInput, InputAfterFreeOrReleaseIsIgnored) {
  StrokeRig rig;
  Ptr<RecordingStroke> freed = rig.stroke(kDelay);
  freed->holdQueue = true;
  // free() comes before any input, so the down count stays 0 and the fresh worker's last tick is
  // still 0.
  freed->free();
  EXPECT_FALSE(freed->acceptsInput());
  freed->down(1, 1, 1, -1, 100);
  freed->up(1, 1, 1, -1, 101);
  EXPECT_TRUE(drain(*freed).empty());
  EXPECT_EQ(freed->downCount(), 0);
  EXPECT_EQ(rig.worker->lastTick(), 0u) << "the worker was not woken";

  Ptr<RecordingStroke> released = rig.stroke(kDelay);
  released->down(1, 1, 1, -1, 200);
  rig.worker->ReleaseStroke(TRUE);
  ASSERT_TRUE(released->isReleased());
  // The hold starts only after the release, so the first down isn't kept back for drain to find.
  // An empty queue then means that the move and the second down were both refused.
  released->holdQueue = true;
  released->move(1, 2, 2, -1, 201);
  released->down(2, 2, 2, -1, 202);
  EXPECT_TRUE(drain(*released).empty()) << "the worker no longer renders a released stroke";
  EXPECT_FALSE(released->acceptsInput()) << "the view starts a new stroke instead";

  Ptr<RecordingStroke> alone = Stroke::make<RecordingStroke>(nullptr, 8, 8, kDelay);
  alone->down(1, 1, 1, -1, 300);
  EXPECT_TRUE(drain(*alone).empty()) << "a stroke without a worker takes no input";
}

TEST(StrokeCancel, DropsTheCancelledContactsQueuedPointsAndMarksNoOther) {
  StrokeRig rig;
  Ptr<RecordingStroke> stroke = rig.stroke(kDelay);
  stroke->holdQueue = true;
  stroke->down(1, 10, 10, -1, 100);  // the palm
  stroke->down(2, 20, 20, -1, 101);  // the pen
  stroke->move(1, 11, 11, -1, 102);
  stroke->move(2, 21, 21, -1, 103);
  stroke->move(1, 12, 12, -1, 104);  // the newest point is the palm's

  // Three of the five queued points belong to contact 1 and go. Contact 2's down and move stay in
  // their order, and no up is queued in place of the dropped points; the worker is still told tick
  // 105.
  stroke->cancel(1, 105);
  EXPECT_FALSE(stroke->isDown(1));
  EXPECT_EQ(stroke->downCount(), 1);
  EXPECT_EQ(rig.worker->waitMs(), -1) << "the pen is still down";
  EXPECT_EQ(rig.worker->lastTick(), 105u);
  const std::vector<InputPt> q = drain(*stroke);
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].id, 2);
  EXPECT_EQ(q[0].flags, 0x80);
  EXPECT_EQ(q[1].id, 2);
  EXPECT_EQ(q[1].flags, 0x00) << "the other contact's newest point is not ended";

  // Contact 2 is the last one down, so cancelling it has the same effect on the wait as a last up:
  // the count falls to 0 and the delay starts.
  stroke->cancel(2, 106);
  EXPECT_EQ(stroke->downCount(), 0);
  EXPECT_EQ(rig.worker->waitMs(), kDelay) << "nothing down: the release delay runs";
}

TEST(StrokeCancel, ACancelOfAContactThatIsNotDownChangesNothing) {
  StrokeRig rig;
  Ptr<RecordingStroke> stroke = rig.stroke(kDelay);
  stroke->holdQueue = true;
  stroke->down(1, 10, 10, -1, 100);
  stroke->up(1, 10, 10, -1, 101);
  stroke->down(2, 20, 20, -1, 102);
  for (uint32_t id : {1u, 7u}) {  // one that went up, one never seen
    SCOPED_TRACE(id);
    stroke->cancel(id, 200);
    EXPECT_EQ(stroke->downCount(), 1);
    EXPECT_TRUE(stroke->isDown(2));
    EXPECT_EQ(rig.worker->lastTick(), 102u) << "the worker was not woken";
  }
  // The down and up of contact 1 and the down of contact 2 are all still there: a cancel that
  // comes after the up doesn't take back a finished contact's points.
  EXPECT_EQ(drain(*stroke).size(), 3u);
}

TEST(StrokeCancel, ARejectedPalmsQueuedPointsAreNeverRendered) {
  StrokeRig rig;
  Ptr<RecordingStroke> stroke = rig.stroke(kDelay);
  stroke->holdQueue = true;
  // Ticks start from the rig's clock because the worker really runs here, and the deadline awaited
  // below is computed from them: the up at t + 4 puts it at t + 704.
  const uint32_t t = rig.clock.now();
  stroke->down(1, 10, 10, 40.0f, t);
  stroke->down(2, 30, 30, -1, t + 1);
  stroke->move(1, 12, 12, 40.0f, t + 2);
  stroke->cancel(1, t + 3);
  // The hold is lifted only after the cancel; otherwise the worker could have rendered the palm's
  // points before they were dropped.
  stroke->holdQueue = false;
  stroke->up(2, 31, 31, -1, t + 4);  // wakes the worker
  ASSERT_TRUE(stroke->awaitRendered(2));
  // Once the worker is waiting for the release deadline it has gone through the queue, so a palm
  // point rendered late can't slip past the checks below.
  ASSERT_TRUE(rig.clock.awaitDeadline(t + 4 + kDelay));
  for (const InputPt& p : stroke->rendered()) EXPECT_EQ(p.id, 2) << "the palm left ink";
  EXPECT_EQ(stroke->rendered().size(), 2u);
  // Pixel (10, 10) is where the palm went down, away from the pen's points at 30 and 31, so any
  // coverage there would be the palm's.
  EXPECT_EQ(stroke->coverage()->row(10)[10], 0);
}

TEST(StrokeDirtyRect, EachLevelGivesItsBoxOnceAndTheOverallLevelTheUnion) {
  StrokeRig rig;
  Ptr<RecordingStroke> stroke = rig.stroke(kDelay);
  stroke->down(5, 10, 10, -1, rig.clock.now());
  stroke->down(7, 40, 30, -1, rig.clock.now());
  // Both waits must finish before a box is taken: a box still growing on the worker's thread could
  // come out in parts, and the "taken once" checks would fail.
  ASSERT_TRUE(stroke->awaitRendered(2));
  ASSERT_TRUE(rig.clock.awaitIdle());

  const IRect five = stroke->takeDirtyRect(5);
  const IRect seven = stroke->takeDirtyRect(7);
  EXPECT_FALSE(five.isEmpty());
  EXPECT_FALSE(seven.isEmpty());
  // The right edge is exclusive, so a box with left <= 10 < right covers column 10, where contact
  // 5 went down.
  EXPECT_LE(five.left, 10);
  EXPECT_GT(five.right, 10);
  EXPECT_EQ(stroke->takeDirtyRect(5), IRect::empty()) << "taken once";
  EXPECT_EQ(stroke->takeDirtyRect(6), IRect::empty()) << "a contact that drew nothing";

  // Level 256 collects its own box: taking levels 5 and 7 first hasn't emptied it, and it still
  // equals their union.
  IRect both = five;
  both.unite(seven);
  EXPECT_EQ(stroke->takeDirtyRect(256), both);
  EXPECT_EQ(stroke->takeDirtyRect(256), IRect::empty());

  // Empties the trace, so that each pass below finds exactly the one message of its own level.
  // Levels outside 0 to 256 give an empty box and an error.
  rig.trace.take();
  for (int level : {300, 257, -1}) {
    SCOPED_TRACE(level);
    EXPECT_EQ(stroke->takeDirtyRect(level), IRect::empty());
    EXPECT_EQ(rig.trace.take(), std::vector<std::string>{"E QX: Unkown Boundary Level:" + std::to_string(level)});
  }
}


}  // namespace
}  // namespace stroke
}  // namespace quillora
