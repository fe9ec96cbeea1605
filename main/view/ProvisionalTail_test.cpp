// The provisional tail: the line itself on small bitmaps, and in a real annotation view the
// ink at each move the moment the view has handled it, while the stroke's worker renders
// behind; once the stroke is released, or dropped by a tool change part-way, the screen
// holds the stroke's own pixels alone (ink_tail_drawing.png, ink_tail_released.png in the
// test's folder).
#include "main/view/ProvisionalTail.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "main/view/CMainViewGroup.h"
#include "main/view/ViewTestSupport.h"
#include "platform/archive/QuilloraArchive.h"
#include "platform/stroke/engine/LineInfo.h"
#include "platform/stroke/tools/eraser/StrokeEraser.h"
#include "platform_windows/gdi/GdiplusSession.h"

namespace main {
namespace view {
namespace {

using quillora::IRect;
using quillora::bitmap::wBitmap32;
using quillora::stroke::Stroke;
using testsupport::pumpFor;
using testsupport::pumpUntil;

constexpr uint32_t kPaper = 0xFF204060u;

struct TailCase {
  const char* name;
  Stroke::InkTail tail;
  float toX, toY;
  IRect clip;
  bool drawn;
};

constexpr IRect kAll(0, 0, 40, 30);

// A 40 x 30 target; the tail drawn within clip.
const TailCase kTailCases[] = {
    {"across", {5.0f, 10.0f, 3.0f, 0xFF0000FFu}, 30.0f, 12.0f, kAll, true},
    {"a dot where the pen has not moved", {20.0f, 15.0f, 2.0f, 0xFF00FF00u}, 20.0f, 15.0f, kAll, true},
    {"a hair-thin line", {2.0f, 2.0f, 0.2f, 0xFFFF0000u}, 35.0f, 25.0f, kAll, true},
    {"within the page's place", {5.0f, 5.0f, 2.0f, 0xFF0000FFu}, 25.0f, 13.0f, IRect(10, 8, 38, 26), true},
    {"cut at the page's edge", {2.0f, 2.0f, 3.0f, 0xFF0000FFu}, 36.0f, 28.0f, IRect(10, 8, 30, 20), true},
    {"a page off the target", {5.0f, 5.0f, 2.0f, 0xFF0000FFu}, 25.0f, 13.0f, IRect(50, 40, 90, 70), false},
    {"running off the target's corner", {30.0f, 20.0f, 4.0f, 0xFF0000FFu}, 60.0f, 50.0f, kAll, true},
    {"wholly off the target", {-50.0f, -50.0f, 2.0f, 0xFF0000FFu}, -30.0f, -40.0f, kAll, false},
    {"a point that is not a number", {std::nanf(""), 5.0f, 2.0f, 0xFF0000FFu}, 10.0f, 5.0f, kAll, false},
    {"an endless radius", {10.0f, 10.0f, std::numeric_limits<float>::infinity(), 0xFF0000FFu}, 12.0f, 10.0f, kAll,
     false},
    {"a radius far beyond the target covers it", {10.0f, 10.0f, 1e9f, 0xFF0000FFu}, 12.0f, 10.0f, kAll, true},
    {"points far beyond the target", {-3e9f, 5.0f, 2.0f, 0xFF0000FFu}, 3e9f, 5.0f, kAll, true},
};

TEST(ProvisionalTailTest, DrawsTheLineWithinItsBoxAndTheTargetAlone) {
  for (const TailCase& c : kTailCases) {
    SCOPED_TRACE(c.name);
    quillora::Ptr<wBitmap32> target = wBitmap32::create(40, 30);
    ASSERT_TRUE(target);
    target->FillRect(0, 0, 40, 30, kPaper);
    const IRect box = drawProvisionalTail(target.get(), c.clip, c.tail, c.toX, c.toY);
    if (!c.drawn) {
      EXPECT_TRUE(box.isEmpty());
      for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) ASSERT_EQ(target->row(y)[x], kPaper) << x << "," << y;
      }
      continue;
    }
    ASSERT_FALSE(box.isEmpty());
    EXPECT_GE(box.left, std::max(c.clip.left, 0));
    EXPECT_GE(box.top, std::max(c.clip.top, 0));
    EXPECT_LE(box.right, std::min(c.clip.right, 40));
    EXPECT_LE(box.bottom, std::min(c.clip.bottom, 30));
    // The newest input is inked in the tail's colour where it lies within the clip.
    const int ex = static_cast<int>(c.toX), ey = static_cast<int>(c.toY);
    if (ex >= box.left && ex < box.right && ey >= box.top && ey < box.bottom) {
      EXPECT_EQ(target->row(ey)[ex], c.tail.colour) << "the newest input";
    }
    // Nothing outside the box changed (the view composes only that box again).
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        const bool inside = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
        if (!inside) {
          ASSERT_EQ(target->row(y)[x], kPaper) << x << "," << y;
        }
      }
    }
  }
}

// The view's DIB as 0xRRGGBB pixels, row after row.
std::vector<uint32_t> pixelsOf(const platform_windows::CVkBitmap& dib) {
  std::vector<uint32_t> out;
  for (int y = 0; y < dib.height(); ++y) {
    for (int x = 0; x < dib.width(); ++x) out.push_back(testsupport::rgbAt(dib, x, y));
  }
  return out;
}

int objectCount(CInstantEdit* view) {
  quillora::document::QuilloraArchive* archive = view->road().archive();
  return archive && archive->page() ? archive->page()->count() : -1;
}

TEST(ProvisionalTailViewTest, EachMoveShowsInkAtOnceAndTheReleasedStrokeLeavesNoTail) {
  testsupport::ViewThread thread;
  ASSERT_TRUE(thread.created) << "no window: is DISPLAY set?";
  platform_windows::GdiplusSession gdiplus;
  testsupport::FakeMainWnd main;
  testsupport::MemoryUserInfo user;
  auto* group = new CMainViewGroup(&user.user);
  ASSERT_TRUE(group->create(CViewGroup::kAnnotation, 100, 80, 740, 480, 96, 96));
  main.group = group;
  CInstantEdit* view = group->instantEdit();
  ASSERT_TRUE(pumpUntil([&] { return view->road().dib().bits() && objectCount(view) == 0; }));
  pumpFor(300);
  const platform_windows::CVkBitmap& dib = view->road().dib();
  const std::vector<uint32_t> before = pixelsOf(dib);
  const auto inked = [&](int x, int y) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int px = x + dx, py = y + dy;
        if (testsupport::rgbAt(dib, px, py) != before[static_cast<size_t>(py) * dib.width() + px]) return true;
      }
    }
    return false;
  };

  const HWND hwnd = view->GetSafeHwnd();
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 100));
  // The tail starts from the stroke's first inked point.
  ASSERT_TRUE(pumpUntil([&] { return inked(60, 100); }, 3000)) << "the stroke never inked its first point";
  // Every move is ink once the view has handled it, before any update of the worker's
  // is dispatched (none is: no messages run between the moves and the looks).
  for (int i = 1; i <= 60; ++i) {
    const int x = 60 + 6 * i, y = 100 + static_cast<int>(40.0 * std::sin(i * 0.15));
    SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
    ASSERT_TRUE(inked(x, y)) << "move " << i << " at " << x << "," << y;
  }
  // The worker's updates shown, then long strides, the screen kept as they leave it: the
  // tail runs ahead of the stroke.
  pumpFor(100);
  for (int i = 1; i <= 3; ++i) SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(420 + 50 * i, 140 + 40 * i));
  ASSERT_TRUE(inked(570, 260));
  EXPECT_TRUE(testsupport::savePicture(dib, "ink_tail_drawing.png"));

  SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(570, 260));
  ASSERT_TRUE(pumpUntil([&] { return objectCount(view) == 1 && view->road().liveStroke() == nullptr; }, 5000))
      << "the stroke was never released";
  pumpFor(200);
  const std::vector<uint32_t> released = pixelsOf(dib);
  EXPECT_TRUE(testsupport::savePicture(dib, "ink_tail_released.png"));
  // The whole screen composed again from the page: no tail is left anywhere.
  view->road().requestRecompose();
  view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  pumpFor(100);
  const std::vector<uint32_t> recomposed = pixelsOf(dib);
  size_t differing = 0;
  for (size_t i = 0; i < released.size(); ++i) differing += released[i] != recomposed[i];
  EXPECT_EQ(differing, 0u) << "pixels of the tail outlived the stroke";

  group->DestroyWindow();
  pumpUntil([&] { return main.group == nullptr; }, 20000);
}

// The view's screen composed again now, from the page and the live strokes, with no
// message dispatched on the way.
std::vector<uint32_t> recomposed(CInstantEdit* view) {
  view->road().requestRecompose();
  view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  return pixelsOf(view->road().dib());
}

TEST(ProvisionalTailViewTest, DroppingTheLiveStrokeMidStrokeTakesItsTailAtOnce) {
  using quillora::stroke::EraserLineInfo;
  using quillora::stroke::StrokeEraser;
  struct Case {
    const char* what;
    void (*drop)(CInstantEdit* view);
  };
  const Case kCases[] = {
      {"the eraser chosen on the bar",
       [](CInstantEdit* view) { view->toolChanged(StrokeEraser::toolBytes(), EraserLineInfo::toBytes(20.0f)); }},
      {"the strokes dropped as a page button does", [](CInstantEdit* view) { view->road().releaseStrokes(); }},
  };
  testsupport::ViewThread thread;
  ASSERT_TRUE(thread.created) << "no window: is DISPLAY set?";
  platform_windows::GdiplusSession gdiplus;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    testsupport::FakeMainWnd main;
    testsupport::MemoryUserInfo user;
    auto* group = new CMainViewGroup(&user.user);
    ASSERT_TRUE(group->create(CViewGroup::kAnnotation, 100, 80, 740, 480, 96, 96));
    main.group = group;
    CInstantEdit* view = group->instantEdit();
    ASSERT_TRUE(pumpUntil([&] { return view->road().dib().bits() && objectCount(view) == 0; }));
    pumpFor(300);
    const platform_windows::CVkBitmap& dib = view->road().dib();
    const std::vector<uint32_t> paper = pixelsOf(dib);

    const HWND hwnd = view->GetSafeHwnd();
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 200));
    for (int i = 1; i <= 20; ++i) SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60 + 10 * i, 200 + 2 * i));
    pumpFor(300);
    // A long stride the stroke holds back: the tail alone shows it.
    SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(420, 330));
    ASSERT_NE(testsupport::rgbAt(dib, 420, 330), paper[330u * dib.width() + 420u]) << "no tail to drop";
    const Stroke* pen = view->road().liveStroke();
    ASSERT_NE(pen, nullptr);

    c.drop(view);
    // No message has run since: what the screen shows is ink the page or a live stroke
    // holds, and none of the tail.
    const std::vector<uint32_t> shown = pixelsOf(dib);
    const std::vector<uint32_t> composed = recomposed(view);
    size_t outlived = 0;
    for (size_t i = 0; i < shown.size(); ++i) outlived += shown[i] != paper[i] && composed[i] == paper[i];
    EXPECT_EQ(outlived, 0u) << "pixels of the tail outlived the stroke";

    // Settled, and the held button moved on and up: the screen is the page's alone.
    ASSERT_TRUE(pumpUntil([&] { return view->road().liveStroke() != pen; }, 5000)) << "the pen's stroke stayed";
    SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(500, 400));
    SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(500, 400));
    pumpFor(300);
    const std::vector<uint32_t> settled = pixelsOf(dib);
    EXPECT_EQ(settled, recomposed(view)) << "pixels of a tail after the stroke was dropped";

    group->DestroyWindow();
    pumpUntil([&] { return main.group == nullptr; }, 20000);
  }
}

}  // namespace
}  // namespace view
}  // namespace main
