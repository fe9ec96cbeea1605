// Stroke notifications through the real dispatcher window under Wine: the worker thread's
// updates and release arrive as window messages on the view's thread, and the view does
// with the released stroke what the board views do.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/stroke/engine/StrokeTestSupport.h"
#include "platform_windows/gui/CDispatcherWnd.h"

namespace platform_windows {
namespace {

using quillora::IRect;
using quillora::Ptr;
using quillora::stroke::Stroke;
using quillora::stroke::StrokeWorker;
using quillora::stroke::testsupport::FakeView;
using quillora::stroke::testsupport::RecordingStroke;

// Records the thread of every call the engine makes into the view.
class ThreadRecordingView : public FakeView {
 public:
  using FakeView::FakeView;
  // The thread is noted before FakeView acts on the call, so the list follows the order of the
  // calls.
  int Stroke_OnUpdate(Stroke* stroke, int level) override {
    threads.push_back(GetCurrentThreadId());
    return FakeView::Stroke_OnUpdate(stroke, level);
  }
  void Stroke_OnStroke(Stroke* stroke, BOOL released) override {
    threads.push_back(GetCurrentThreadId());
    FakeView::Stroke_OnStroke(stroke, released);
  }
  std::vector<DWORD> threads;
};

class CDispatcherWndStrokeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(window.Create()) << "no window: is DISPLAY set?"; }

  // Runs this thread's message loop until done() or the limit.
  template <class Done>
  bool pumpUntil(Done done, DWORD limitMs = 10000) {
    const DWORD start = GetTickCount();
    while (!done()) {
      if (GetTickCount() - start > limitMs) return false;
      MSG msg;
      if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // One message per turn: done() is tried again after each, so the loop stops right behind
        // the message that fulfils it and leaves later ones in the queue.
        DispatchMessageW(&msg);
      } else {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
      }
    }
    return true;
  }

  // A fixture member outlives the locals of the test body, so the window is still there when the
  // worker, stroke and view are destroyed.
  CDispatcherWnd window;
};

TEST_F(CDispatcherWndStrokeTest, AReleasedStrokeIsCommittedDrawnAndFreedOnTheWindowThread) {
  ThreadRecordingView view(96, 64);
  Ptr<StrokeWorker> worker(new StrokeWorker(&view, StrokeWorker::kPenWorker));  // the system clock
  Ptr<RecordingStroke> stroke = Stroke::make<RecordingStroke>(worker.get(), 96, 64, 0);
  view.toolStroke = stroke;
  const DWORD now = GetTickCount();
  stroke->down(1, 10, 10, -1, now);
  // The points lie on a straight line: i = 1 gives (14, 12) and i = 19 gives (86, 48), before the
  // pen lifts at (90, 50). They all carry the same time.
  for (int i = 1; i < 20; ++i) stroke->move(1, 10.0f + i * 4, 10.0f + i * 2, -1, now);
  stroke->up(1, 90, 50, -1, now);

  ASSERT_TRUE(pumpUntil([&] { return view.strokeReports() == 1; }));
  IRect redrawn;
  size_t updates = 0;
  for (const std::string& call : view.calls) {
    int level, l, t, r, b;
    // Five conversions succeed only for an update with a box. An "update 3 empty" stops after the
    // level and is skipped, so it adds nothing to the union.
    if (std::sscanf(call.c_str(), "update %d %d,%d,%d,%d", &level, &l, &t, &r, &b) == 5) {
      redrawn.unite(IRect(l, t, r, b));
      ++updates;
    }
  }
  EXPECT_GE(updates, 1u);
  // The box taken must equal the union of the boxes reported by the updates. How many updates
  // arrive depends on thread timing, so the expected text is built from those received instead of
  // being fixed.
  const std::vector<std::string> kSequence{"stroke 1",  "commit", "take 256 " + quillora::stroke::testsupport::boxText(redrawn),
                                           "draw 0x80", "draw 1", "free",
                                           "repaint"};
  EXPECT_EQ(view.strokeCalls(), kSequence);
  EXPECT_TRUE(stroke->isFreed());
  EXPECT_EQ(stroke->commits(), 1);
  for (DWORD thread : view.threads) EXPECT_EQ(thread, GetCurrentThreadId());
  // (10, 10) is where the pen went down, so ink must be there after the commit.
  EXPECT_NE(view.ink()->row(10)[10], 0u) << "the committed ink";
  worker->detachNotify();
}

TEST_F(CDispatcherWndStrokeTest, TenUpdatesPostedBeforeTheWindowRunsArriveAsOne) {
  FakeView view(16, 16);
  Ptr<StrokeWorker> worker(new StrokeWorker(&view, StrokeWorker::kPenWorker));
  Ptr<RecordingStroke> stroke = Stroke::make<RecordingStroke>(worker.get(), 16, 16, 700);
  // This thread waits in join and dispatches nothing meanwhile, so all ten updates are posted
  // before the first can be handled. That makes the expected count of one independent of timing.
  std::thread poster([&] {
    for (int i = 0; i < 10; ++i) worker->postUpdate(stroke.get(), 3, -1);
    worker->reportStroke(stroke.get(), TRUE);  // posted from this thread
    worker->reportStroke(stroke.get(), TRUE);
  });
  poster.join();
  ASSERT_TRUE(pumpUntil([&] { return view.strokeReports() == 1; }));
  // The update comes ahead of the stroke report, with the level it was posted with. Its box is
  // empty because no point was ever added to this stroke.
  EXPECT_EQ(view.calls.front(), "update 3 empty");
  EXPECT_EQ(view.strokeReports(), 1);
  int updates = 0;
  // rfind with position 0 matches only at the start of the text, so each call beginning with
  // "update " adds 1.
  for (const std::string& call : view.calls) updates += call.rfind("update ", 0) == 0;
  EXPECT_EQ(updates, 1);
  // Unlike in the test above, the stroke was not given to the view as its toolStroke; the test
  // frees it itself.
  stroke->free();
  worker->detachNotify();
}

}  // namespace
}  // namespace platform_windows
