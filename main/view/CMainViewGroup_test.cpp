// The annotation group under Wine: the snapshot it shows, its windows, drawing with the
// mouse through the system's input queue into the view's note in memory, undo, redo,
// clear and close, and the faults of closing and of a failed creation.
#include "main/view/CMainViewGroup.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "main/view/ViewTestSupport.h"
#include "platform/archive/QuilloraArchive.h"
#include "platform/document/PictureTestSupport.h"
#include "platform/stroke/engine/StrokeWorker.h"
#include "platform/stroke/pens/normal/StrokeDrawNormal.h"
#include "platform/stroke/tools/crop/StrokeCrop.h"
#include "platform_windows/gdi/GdiplusPngCodec.h"
#include "platform_windows/gdi/GdiplusSession.h"

namespace main {
namespace view {
namespace {

using quillora::Ptr;
using quillora::document::QuilloraArchive;
using testsupport::captureScreen;
using testsupport::FakeMainWnd;
using testsupport::MemoryUserInfo;
using testsupport::mouseInput;
using testsupport::pumpFor;
using testsupport::pumpUntil;
using testsupport::rgbAt;
using testsupport::savePicture;
using testsupport::sendMouse;
using testsupport::ViewThread;

constexpr COLORREF kPattern = RGB(40, 120, 200);
constexpr uint32_t kPatternRgb = 0x2878C8;  // as read back: 0xRRGGBB
const RECT kArea = {100, 80, 740, 480};     // 640 x 400

// A plain window of one colour: what the desktop shows before the group appears.
class PatternWindow : public CWnd {
 public:
  ~PatternWindow() override {
    if (GetSafeHwnd()) DestroyWindow();
    if (brush_) DeleteObject(brush_);
  }
  bool show(const RECT& area) {
    brush_ = CreateSolidBrush(kPattern);
    if (!CreateEx(0, AfxRegisterWndClass(0, LoadCursorW(nullptr, IDC_ARROW), brush_), L"pattern",
                  WS_POPUP | WS_VISIBLE, area, nullptr, 0)) {
      return false;
    }
    UpdateWindow();
    platform_windows::CVkBitmap shot;
    return pumpUntil([&] { return captureScreen(area, shot) && rgbAt(shot, 10, 10) == kPatternRgb; }, 5000);
  }

 private:
  HBRUSH brush_ = nullptr;
};

// Saves a 32-bit bitmap as a PNG file in the working folder, for a person to look at.
// The objects of the page the view shows.
int objectCount(CInstantEdit* view) {
  QuilloraArchive* archive = view ? view->road().archive() : nullptr;
  return archive && archive->page() ? archive->page()->count() : -1;
}

class AnnotationGroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(thread.created) << "no window: is DISPLAY set?";
    ASSERT_TRUE(pattern.show(kArea)) << "the pattern window never reached the screen";
  }
  void TearDown() override {
    if (main.group) {
      main.group->DestroyWindow();
      pumpUntil([&] { return main.group == nullptr; }, 20000);
    }
  }

  // A group of type over kArea whose view shows its page.
  CMainViewGroup* open(int32_t type = CViewGroup::kAnnotation) {
    auto* group = new CMainViewGroup(&user.user);
    if (!group->create(type, kArea.left, kArea.top, kArea.right, kArea.bottom, 96, 96)) {
      delete group;
      return nullptr;
    }
    main.group = group;
    CInstantEdit* view = group->instantEdit();
    if (!pumpUntil([&] { return view->road().dib().bits() && objectCount(view) == 0; })) return nullptr;
    return group;
  }

  // A crop group once its bar has handed the view the crop tool (a tool set before that
  // would be replaced).
  CMainViewGroup* openCrop() {
    CMainViewGroup* group = open(CViewGroup::kCrop);
    if (!group) return nullptr;
    DrawingViewRoad& road = group->instantEdit()->road();
    if (!pumpUntil([&] { return road.toolKind() == DrawingViewRoad::kCropTool && road.liveStroke() != nullptr; })) {
      return nullptr;
    }
    pumpFor(200);
    return group;
  }

  // Screen point of a view pixel.
  static POINT screenOf(int x, int y) { return {kArea.left + x, kArea.top + y}; }

  platform_windows::GdiplusSession gdiplus;  // the bar's pictures
  platform_windows::GdiplusPngCodec png;      // crops to note pages, as the board has it
  quillora::document::ScopedPngCodec usePng{&png};
  ViewThread thread;
  FakeMainWnd main;
  MemoryUserInfo user;
  PatternWindow pattern;
};

TEST_F(AnnotationGroupTest, ShowsTheDesktopAsItWasInATopmostWindowWithAChildView) {
  CMainViewGroup* group = open();
  ASSERT_NE(group, nullptr);
  CInstantEdit* view = group->instantEdit();
  ASSERT_NE(view, nullptr);

  const DWORD exStyle = group->GetExStyle();
  EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
  EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
  EXPECT_TRUE(group->GetStyle() & WS_POPUP);
  EXPECT_TRUE(view->GetStyle() & WS_CHILD);
  EXPECT_EQ(view->GetParent(), group->GetSafeHwnd());
  RECT client;
  view->GetClientRect(&client);
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 400);
  // 400 is not above 720: 1.40625 x 0.05.
  EXPECT_FLOAT_EQ(group->barScaleValue(), 0.0703125f);

  // The snapshot holds the pattern, not the group's own white.
  ASSERT_NE(view->desktop(), nullptr);
  EXPECT_EQ(view->desktop()->row(200)[320] & 0xFFFFFFu, kPatternRgb);
  EXPECT_EQ(view->desktop()->row(200)[320] >> 24, 0xFFu) << "the snapshot is opaque";
  platform_windows::CVkBitmap shot;
  ASSERT_TRUE(pumpUntil([&] { return captureScreen(kArea, shot) && rgbAt(shot, 320, 200) == kPatternRgb; }))
      << "the view does not show the snapshot";

  // The bar took the note's tool list when it was placed and again when the list came; a
  // full list replaces the one held, so what is saved stays the default list.
  ASSERT_NE(view->controlBar(), nullptr);
  pumpFor(300);
  EXPECT_EQ(user.user.UserInfo_loadToolsInfo().size(), 221u);
  ASSERT_TRUE(view->road().archive()->getToolRef());
  EXPECT_EQ(view->road().archive()->getToolRef()->size(), 221u);

  // Action 1 from the view reaches the group, which closes; the main window hears of it.
  view->action(1);
  ASSERT_TRUE(pumpUntil([&] { return main.group == nullptr; })) << "the group did not close";
  EXPECT_TRUE(main.saw("destroyed"));
}

TEST(AnnotationGroupScaleTest, ScaleFollowsTheShorterSideAndTheDpi) {
  struct Case {
    int32_t width, height, dpi;
    float scale;
  };
  const Case kCases[] = {
      {1920, 1080, 96, 0.046875f},   {1280, 720, 96, 0.0703125f},  {1920, 1080, 144, 0.0703125f},
      {1280, 720, 144, 0.10546875f}, {1080, 1920, 96, 0.046875f},
  };
  for (const Case& c : kCases) {
    EXPECT_FLOAT_EQ(CMainViewGroup::groupScale(c.width, c.height, c.dpi), c.scale)
        << c.width << " x " << c.height << " at " << c.dpi;
  }
}

TEST(AnnotationPageSizeTest, ThePageTakesTheSnapshotsAspect) {
  struct Case {
    int width, height;
    float pageWidth, pageHeight;
  };
  const Case kCases[] = {{1920, 1080, 297.0f, 167.0625f}, {1280, 1024, 262.5f, 210.0f}, {297, 210, 297.0f, 210.0f}};
  for (const Case& c : kCases) {
    float w, h;
    CInstantEdit::pageSizeFor(c.width, c.height, w, h);
    EXPECT_NEAR(w, c.pageWidth, 0.01f) << c.width << " x " << c.height;
    EXPECT_NEAR(h, c.pageHeight, 0.01f) << c.width << " x " << c.height;
  }
}

TEST_F(AnnotationGroupTest, AMouseDragBecomesOneObjectAndATouchMadeClickDrawsNothing) {
  CMainViewGroup* group = open();
  ASSERT_NE(group, nullptr);
  CInstantEdit* view = group->instantEdit();

  // A drag from (100, 100) to (400, 250) of the view, each move handled before the next
  // (queued moves are merged into one).
  POINT p = screenOf(100, 100);
  ASSERT_TRUE(sendMouse({mouseInput(p.x, p.y, 0)}));
  pumpFor(50);
  ASSERT_TRUE(sendMouse({mouseInput(p.x, p.y, MOUSEEVENTF_LEFTDOWN)}));
  pumpFor(20);
  for (int i = 1; i <= 30; ++i) {
    p = screenOf(100 + i * 10, 100 + i * 5);
    ASSERT_TRUE(sendMouse({mouseInput(p.x, p.y, 0)}));
    pumpFor(10);
  }
  ASSERT_TRUE(sendMouse({mouseInput(p.x, p.y, MOUSEEVENTF_LEFTUP)}));
  ASSERT_TRUE(pumpUntil([&] { return objectCount(view) == 1; })) << "no object after the release";
  EXPECT_EQ(view->road().liveStroke(), nullptr);

  // The ink of the bar's first pen over the pattern, along the path in the view's pixels and
  // on the screen.
  const platform_windows::CVkBitmap& dib = view->road().dib();
  for (int i = 2; i <= 28; i += 5) {
    EXPECT_NE(rgbAt(dib, 100 + i * 10, 100 + i * 5), kPatternRgb) << "no ink at step " << i;
  }
  EXPECT_EQ(rgbAt(dib, 100, 300), kPatternRgb) << "away from the path the snapshot shows";
  platform_windows::CVkBitmap shot;
  ASSERT_TRUE(pumpUntil([&] { return captureScreen(kArea, shot) && rgbAt(shot, 250, 175) == rgbAt(dib, 250, 175); }))
      << "the ink never reached the screen";
  ASSERT_TRUE(savePicture(shot, "annotation_view.png"));

  // A click Windows made from a touch: the touch itself reached the view already.
  p = screenOf(500, 80);
  ASSERT_TRUE(sendMouse({mouseInput(p.x, p.y, 0, 0xFF515780), mouseInput(p.x, p.y, MOUSEEVENTF_LEFTDOWN, 0xFF515780),
                         mouseInput(p.x + 30, p.y + 30, 0, 0xFF515780),
                         mouseInput(p.x + 30, p.y + 30, MOUSEEVENTF_LEFTUP, 0xFF515780)}));
  pumpFor(900);  // past the pen's release delay
  EXPECT_EQ(objectCount(view), 1);
  EXPECT_EQ(view->road().liveStroke(), nullptr) << "the touch-made press started a stroke";
  EXPECT_EQ(rgbAt(dib, 515, 95), kPatternRgb);
}

TEST_F(AnnotationGroupTest, UndoRedoAndClearStepTheViewsOwnHistory) {
  CMainViewGroup* group = open();
  ASSERT_NE(group, nullptr);
  CInstantEdit* view = group->instantEdit();
  QuilloraArchive* archive = view->road().archive();

  HWND hwnd = view->GetSafeHwnd();
  EXPECT_EQ(archive->historyIds().GetSize(), 1);
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50));
  for (int i = 1; i <= 10; ++i) SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50 + i * 8, 50 + i * 4));
  SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(130, 90));
  ASSERT_TRUE(pumpUntil([&] { return objectCount(view) == 1 && archive->canUndo(); }));
  pumpFor(1000);  // past the release delay
  EXPECT_EQ(archive->historyIds().GetSize(), 2) << "one version for one stroke";
  EXPECT_EQ(objectCount(view), 1);
  EXPECT_EQ(view->query(1), 1);
  EXPECT_EQ(view->query(2), 0);
  const uint32_t ink = rgbAt(view->road().dib(), 90, 70);
  EXPECT_NE(ink, kPatternRgb);

  struct Step {
    int32_t action, then;  // then: a second action at once, before the store answers the first (0: none)
    int objects;
    bool canUndo, canRedo;
    int versions;  // as the store reports them
  };
  const Step kSteps[] = {
      {101, 0, 0, false, true, 2},    // undo
      {102, 0, 1, true, false, 2},    // redo
      {111, 101, 1, true, true, 3},   // clear: a new version, undone at once
      {102, 0, 0, true, false, 3},    // the clearing again
  };
  for (const Step& step : kSteps) {
    view->action(step.action);
    if (step.then) view->action(step.then);
    ASSERT_TRUE(pumpUntil([&] {
      return objectCount(view) == step.objects && archive->canUndo() == step.canUndo &&
             archive->canRedo() == step.canRedo && archive->isPageComplete() && archive->historyConfirmed() &&
             archive->historyIds().GetSize() == step.versions;
    })) << "action " << step.action << ": " << objectCount(view) << " objects, undo " << archive->canUndo()
         << ", redo " << archive->canRedo() << ", complete " << archive->isPageComplete() << ", index "
         << archive->historyIndex() << " of " << archive->historyIds().GetSize();
    EXPECT_EQ(view->query(1), step.canUndo ? 1 : 0) << step.action;
    EXPECT_EQ(view->query(2), step.canRedo ? 1 : 0) << step.action;
    RECT all = {0, 0, 640, 400};
    view->RedrawWindow(&all, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(rgbAt(view->road().dib(), 90, 70) == kPatternRgb, step.objects == 0) << "action " << step.action;
  }
  // The group's commands reach the view: Undo, then Exit, which closes the group.
  group->SendMessage(WM_COMMAND, CInstantEdit::kUndoCommand, 0);
  ASSERT_TRUE(pumpUntil([&] { return objectCount(view) == 1 && archive->canRedo(); })) << "Undo as a command";
  group->SendMessage(WM_COMMAND, CInstantEdit::kExitCommand, 0);
  ASSERT_TRUE(pumpUntil([&] { return main.group == nullptr; })) << "Exit as a command";
}

// The phone app on an annotation: only 1 and 12 close (any code used to), 101 and 102
// step the view's history, the rest change nothing; its pen reaches the annotation bar.
TEST_F(AnnotationGroupTest, RemoteActionsCloseOnlyOnCloseCodesAndStepTheHistory) {
  CMainViewGroup* group = open();
  ASSERT_NE(group, nullptr);
  CInstantEdit* view = group->instantEdit();
  QuilloraArchive* archive = view->road().archive();
  HWND hwnd = view->GetSafeHwnd();
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50));
  for (int i = 1; i <= 10; ++i) SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50 + i * 8, 50 + i * 4));
  SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(130, 90));
  ASSERT_TRUE(pumpUntil([&] { return objectCount(view) == 1 && archive->canUndo(); }));
  pumpFor(1000);

  for (int32_t code : {0, 5, 10, 40, 111, 200}) {
    group->remoteAction(code);
    pumpFor(100);
    ASSERT_NE(main.group, nullptr) << "closed by code " << code;
    EXPECT_EQ(objectCount(view), 1) << code;
  }
  group->remoteAction(101);
  ASSERT_TRUE(pumpUntil([&] { return objectCount(view) == 0 && archive->canRedo(); })) << "undo";
  group->remoteAction(102);
  ASSERT_TRUE(pumpUntil([&] { return objectCount(view) == 1 && !archive->canRedo(); })) << "redo";

  CInstantModeControlBar* bar = view->controlBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_GT(bar->toolList().count(), 0);
  bar->selectToolSlot(1);
  EXPECT_EQ(group->setRemotePen(quillora::view::ToolsInfo::kCrayon, static_cast<int32_t>(0xFF00FF00u), 0), 1);
  const auto* entry = dynamic_cast<const quillora::view::ToolsInfo::PenItem*>(bar->toolList().getItem(0));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->kind, quillora::view::ToolsInfo::kCrayon);
  EXPECT_EQ(entry->colors[0], 0x0000FF00u);

  group->remoteAction(12);
  EXPECT_TRUE(pumpUntil([&] { return main.group == nullptr; }, 3000)) << "12 closes";
}

TEST_F(AnnotationGroupTest, AStrokeInItsReleaseDelayIsCommittedWhenTheGroupClosesAtOnce) {
  CMainViewGroup* group = open();
  ASSERT_NE(group, nullptr);
  CInstantEdit* view = group->instantEdit();
  Ptr<quillora::dataspace::StorageMemory> store(view->storage());
  Ptr<quillora::stroke::StrokeWorker> worker(view->road().penWorker());

  HWND hwnd = view->GetSafeHwnd();
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 60));
  for (int i = 1; i <= 10; ++i) SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60 + i * 8, 60 + i * 4));
  SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(140, 100));
  ASSERT_NE(view->road().liveStroke(), nullptr) << "the stroke is still inside its release delay";
  group->DestroyWindow();  // 0 ms after the lift
  EXPECT_EQ(main.group, nullptr);
  EXPECT_TRUE(main.saw("destroyed"));
  pumpFor(100);  // a late report of the worker finds no view

  // The store has the stroke: a fresh editor finds it on the page.
  Ptr<quillora::dataspace::DirectBinaryIO> channel(new quillora::dataspace::DirectBinaryIO(store));
  Ptr<QuilloraArchive> reader(new QuilloraArchive(channel));
  struct Listener : QuilloraArchive::Notify {
    int onDocumentChanged(int, const void*) override { return 1; }
  } listener;
  reader->setNotify(&listener);
  ASSERT_TRUE(pumpUntil([&] { return reader->page() && reader->isPageComplete(); }));
  EXPECT_EQ(reader->page()->count(), 1);
  reader->setNotify(nullptr);
}

// A view whose window cannot be made.
class RefusingView : public CInstantEdit {
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CREATE) return -1;
    return CInstantEdit::WindowProc(message, wParam, lParam);
  }
};

class RefusingGroup : public CMainViewGroup {
 public:
  using CMainViewGroup::CMainViewGroup;

 protected:
  CInstantEdit* newInstantEdit() override { return new RefusingView(); }
};

TEST_F(AnnotationGroupTest, AFailedCreationLeavesNoWindowAndTheObjectToTheCaller) {
  RefusingGroup group(&user.user);
  EXPECT_FALSE(group.create(CViewGroup::kAnnotation, kArea.left, kArea.top, kArea.right, kArea.bottom, 96, 96));
  EXPECT_EQ(group.GetSafeHwnd(), nullptr) << "the failed group's window stayed";
  EXPECT_EQ(FindWindowW(nullptr, L"Quillora3"), nullptr);
  EXPECT_FALSE(main.saw("destroyed")) << "the main window never had the group";
}

// The order windows are destroyed on this thread.
std::vector<HWND>* destroyedOrder = nullptr;
LRESULT CALLBACK noteDestroyed(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_DESTROYWND && destroyedOrder) destroyedOrder->push_back(reinterpret_cast<HWND>(wParam));
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// A click at a screen point through the input queue.
bool clickAt(POINT p) {
  return sendMouse({mouseInput(p.x, p.y, 0), mouseInput(p.x, p.y, MOUSEEVENTF_LEFTDOWN),
                    mouseInput(p.x, p.y, MOUSEEVENTF_LEFTUP)});
}

TEST_F(AnnotationGroupTest, TheBandOverTheSnapshotStepsTheHistoryStaysOnTopAndCloses) {
  CMainViewGroup* group = open();
  ASSERT_NE(group, nullptr);
  CInstantEdit* view = group->instantEdit();
  CInstantModeControlBar* bar = view->controlBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(bar->GetSafeHwnd(), nullptr);
  EXPECT_EQ(GetWindow(bar->GetSafeHwnd(), GW_OWNER), group->GetSafeHwnd()) << "the bar is owned by the group";
  const DWORD exStyle = bar->GetExStyle();
  EXPECT_TRUE(exStyle & WS_EX_LAYERED);
  EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
  EXPECT_TRUE(exStyle & WS_EX_NOACTIVATE);

  // The band along the bottom of the view, over the snapshot.
  platform_windows::CVkBitmap shot;
  const int band = bar->barHeight();
  ASSERT_GT(band, 0);
  auto bandShown = [&] {
    // Slid in whole: its top row is there, the row above it is the snapshot.
    return captureScreen(kArea, shot) && rgbAt(shot, 2, 400 - band + 1) != kPatternRgb &&
           rgbAt(shot, 2, 400 - band - 2) == kPatternRgb;
  };
  ASSERT_TRUE(pumpUntil(bandShown)) << "the band never reached the screen";
  EXPECT_TRUE(savePicture(shot, "annotation_view_band.png"));

  // The buttons at the left end: close, undo, redo (their centres as the bar lays them out).
  int pens = 0;
  for (int i = 0; i < CInstantModeControlBar::kPenSlots; ++i) pens += bar->penSlot(i) ? 1 : 0;
  const int g = std::max(0, 640 - 14 * band - pens * band) / 3 + band / 2;
  auto buttonAt = [&](int index) { return screenOf(g + index * band, 400 - band / 2); };

  HWND hwnd = view->GetSafeHwnd();
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50));
  for (int i = 1; i <= 10; ++i) SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50 + i * 8, 50 + i * 4));
  SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(130, 90));
  QuilloraArchive* archive = view->road().archive();
  ASSERT_TRUE(pumpUntil([&] { return objectCount(view) == 1 && archive->historyIds().GetSize() == 2; }));

  ASSERT_TRUE(clickAt(buttonAt(1)));  // undo
  ASSERT_TRUE(pumpUntil([&] { return objectCount(view) == 0 && archive->canRedo(); })) << "undo on the band";
  ASSERT_TRUE(clickAt(buttonAt(2)));  // redo
  ASSERT_TRUE(pumpUntil([&] { return objectCount(view) == 1 && !archive->canRedo(); })) << "redo on the band";

  // A click into the view activates the group; the band stays above it.
  ASSERT_TRUE(clickAt(screenOf(500, 60)));
  pumpFor(300);
  const bool shownAfterClick = pumpUntil(bandShown, 3000);
  EXPECT_TRUE(savePicture(shot, "annotation_view_band_after_click.png"));
  ASSERT_TRUE(shownAfterClick) << "the band went under the group after a click into the view";

  // Close on the band: the bar's window, then the view's, then the group's go.
  const HWND barWindow = bar->GetSafeHwnd(), viewWindow = view->GetSafeHwnd(), groupWindow = group->GetSafeHwnd();
  std::vector<HWND> order;
  destroyedOrder = &order;
  HHOOK hook = SetWindowsHookExW(WH_CBT, noteDestroyed, nullptr, GetCurrentThreadId());
  ASSERT_TRUE(clickAt(buttonAt(0)));
  const bool closed = pumpUntil([&] { return main.group == nullptr; });
  UnhookWindowsHookEx(hook);
  destroyedOrder = nullptr;
  ASSERT_TRUE(closed) << "close on the band";
  EXPECT_FALSE(IsWindow(barWindow));
  EXPECT_FALSE(IsWindow(viewWindow));
  auto at = [&](HWND w) { return std::find(order.begin(), order.end(), w) - order.begin(); };
  ASSERT_LT(at(groupWindow), static_cast<ptrdiff_t>(order.size()));
  EXPECT_LT(at(barWindow), at(viewWindow)) << "the owned bar goes before the view";
  EXPECT_LT(at(viewWindow), static_cast<ptrdiff_t>(order.size()));
}

// ---- Touch and pen through injected entry points (Wine has no touch input) ----

struct Injected {
  std::vector<TOUCHINPUT> touches;  // what GetTouchInputInfo reports
  std::vector<std::string> calls;
  POINTER_INPUT_TYPE pointerType = PT_PEN;
  UINT32 pressure = 512;
} injected;

BOOL WINAPI fakeRegisterTouchWindow(HWND, ULONG flags) {
  injected.calls.push_back("register " + std::to_string(flags));
  return TRUE;
}
BOOL WINAPI fakeUnregisterTouchWindow(HWND) {
  injected.calls.push_back("unregister");
  return TRUE;
}
BOOL WINAPI fakeGetTouchInputInfo(HTOUCHINPUT, UINT count, PTOUCHINPUT inputs, int) {
  for (UINT i = 0; i < count && i < injected.touches.size(); ++i) inputs[i] = injected.touches[i];
  return TRUE;
}
BOOL WINAPI fakeCloseTouchInputHandle(HTOUCHINPUT) {
  injected.calls.push_back("close");
  return TRUE;
}
BOOL WINAPI fakeGetPointerType(UINT32, POINTER_INPUT_TYPE* type) {
  *type = injected.pointerType;
  return TRUE;
}
BOOL WINAPI fakeGetPointerPenInfo(UINT32, POINTER_PEN_INFO* info) {
  info->pressure = injected.pressure;
  return TRUE;
}

platform_windows::TouchEntryPoints fakeEntryPoints() {
  platform_windows::TouchEntryPoints entry = platform_windows::TouchEntryPoints::resolve(nullptr, nullptr);
  entry.registerTouchWindow = fakeRegisterTouchWindow;
  entry.unregisterTouchWindow = fakeUnregisterTouchWindow;
  entry.getTouchInputInfo = fakeGetTouchInputInfo;
  entry.closeTouchInputHandle = fakeCloseTouchInputHandle;
  entry.getPointerType = fakeGetPointerType;
  entry.getPointerPenInfo = fakeGetPointerPenInfo;
  return entry;
}

class InjectedGroup : public CMainViewGroup {
 public:
  using CMainViewGroup::CMainViewGroup;

 protected:
  CInstantEdit* newInstantEdit() override { return new CInstantEdit(entryPoints_); }

 private:
  static inline const platform_windows::TouchEntryPoints entryPoints_ = fakeEntryPoints();
};

TOUCHINPUT touchAt(int viewX, int viewY, DWORD id, DWORD flags) {
  TOUCHINPUT t = {};
  t.x = (kArea.left + viewX) * 100;
  t.y = (kArea.top + viewY) * 100;
  t.dwID = id;
  t.dwFlags = flags;
  t.cxContact = t.cyContact = 800;
  return t;
}

TEST_F(AnnotationGroupTest, TouchAndPenInputReachTheNoteAndABandTouchDrawsNothing) {
  injected = Injected();
  auto* group = new InjectedGroup(&user.user);
  ASSERT_TRUE(group->create(CViewGroup::kAnnotation, kArea.left, kArea.top, kArea.right, kArea.bottom, 96, 96));
  main.group = group;
  CInstantEdit* view = group->instantEdit();
  ASSERT_TRUE(pumpUntil([&] { return view->road().dib().bits() && objectCount(view) == 0; }));
  ASSERT_NE(view->controlBar(), nullptr);
  EXPECT_EQ(injected.calls, std::vector<std::string>{"register 3"}) << "fine touch and palms wanted";
  HWND hwnd = view->GetSafeHwnd();
  auto touch = [&](std::vector<TOUCHINPUT> contacts) {
    injected.touches = std::move(contacts);
    SendMessageW(hwnd, WM_TOUCH, MAKEWPARAM(injected.touches.size(), 0), 0x4711);
  };

  // A finger: down, moves, up; the handle closed each time.
  injected.calls.clear();
  touch({touchAt(60, 200, 5, TOUCHEVENTF_DOWN)});
  for (int i = 1; i <= 10; ++i) touch({touchAt(60 + i * 10, 200 - i * 5, 5, TOUCHEVENTF_MOVE)});
  touch({touchAt(160, 150, 5, TOUCHEVENTF_UP)});
  ASSERT_TRUE(pumpUntil([&] { return objectCount(view) == 1; })) << "the finger drew nothing";
  EXPECT_EQ(injected.calls.size(), 12u);
  EXPECT_NE(rgbAt(view->road().dib(), 110, 175), kPatternRgb);

  // A finger on the band belongs to the bar from its down to its up.
  const int band = view->controlBar()->barHeight();
  touch({touchAt(320, 400 - band / 4, 6, TOUCHEVENTF_DOWN)});
  touch({touchAt(300, 300, 6, TOUCHEVENTF_MOVE)});
  touch({touchAt(280, 250, 6, TOUCHEVENTF_UP)});
  pumpFor(800);
  EXPECT_EQ(objectCount(view), 1) << "a touch the bar took drew";

  // A pen: straight to the live stroke, pressure 512 as size -0.64.
  auto pointer = [&](UINT message, int viewX, int viewY) {
    SendMessageW(hwnd, message, MAKEWPARAM(9, 0), MAKELPARAM(kArea.left + viewX, kArea.top + viewY));
  };
  pointer(WM_POINTERDOWN, 300, 60);
  for (int i = 1; i <= 10; ++i) pointer(WM_POINTERUPDATE, 300 + i * 10, 60 + i * 8);
  pointer(WM_POINTERUP, 400, 140);
  ASSERT_TRUE(pumpUntil([&] { return objectCount(view) == 2; })) << "the pen drew nothing";
  EXPECT_NE(rgbAt(view->road().dib(), 350, 100), kPatternRgb);

  injected.calls.clear();
  group->DestroyWindow();
  EXPECT_EQ(injected.calls, std::vector<std::string>{"unregister"});
}

// Every crop stroke made retires the one before it, which reports its release; that
// report used to make yet another crop stroke, without end, and the group never settled.
TEST_F(AnnotationGroupTest, ACropGroupStartsWithALiveCropStrokeOnTheSnapshot) {
  CMainViewGroup* group = open(CViewGroup::kCrop);
  ASSERT_NE(group, nullptr);
  CInstantEdit* view = group->instantEdit();
  EXPECT_TRUE(view->cropMode());
  ASSERT_TRUE(pumpUntil([&] {
    return view->road().toolKind() == DrawingViewRoad::kCropTool && view->road().liveStroke() != nullptr;
  })) << "the bar did not hand the crop tool to the view";
  pumpFor(200);
  const Ptr<quillora::stroke::Stroke> live = view->road().liveStroke();  // held: its address is not reused
  pumpFor(300);
  EXPECT_EQ(view->road().liveStroke(), live.get()) << "crop strokes go on replacing each other";
}

// The crop rectangle of the tests, in view pixels, and a point of it away from the ink.
constexpr RECT kCrop = {100, 80, 300, 230};
constexpr POINT kCropPlain = {285, 95};

// A pen stroke across the crop rectangle, committed.
bool inkAcrossTheCrop(CInstantEdit* view) {
  view->road().setToolInfo(quillora::stroke::StrokeDrawNormal::createToolInfo(50));
  const POINT a = {kArea.left + 120, kArea.top + 210}, b = {kArea.left + 280, kArea.top + 110};
  return testsupport::mouseStroke(a.x, a.y, b.x, b.y) && pumpUntil([&] { return objectCount(view) == 1; });
}

// A crop drag over kCrop with the crop's destination (0 current page, 1 new page, 2
// clipboard).
bool cropDrag(CInstantEdit* view, int32_t destination) {
  view->road().setToolInfo(new quillora::stroke::StrokeCrop::CropToolInfo(
      static_cast<uint8_t>(destination << quillora::stroke::StrokeCrop::kActionShift), 0));
  if (!pumpUntil([&] { return view->road().liveStroke() != nullptr; })) return false;
  return testsupport::mouseStroke(kArea.left + kCrop.left, kArea.top + kCrop.top, kArea.left + kCrop.right,
                                  kArea.top + kCrop.bottom);
}

// The erase layer holds the page's background objects only: none in an annotation.
bool eraseLayerPlainAt(CInstantEdit* view, POINT p) {
  quillora::bitmap::wBitmap32* layer = view->road().eraseLayer();
  return layer && layer->row(p.y)[p.x] == 0;
}

// The place of object 0 of the note group's current page in the page view's pixels.
RECT placeOnScreen(CMainViewGroup* group) {
  quillora::RectF box = quillora::RectF::empty();
  group->archive()->page()->objectAt(0)->getBounds(-1, box);
  const quillora::Matrix23 m = group->pageEdit()->road().viewMatrix();
  const PagePlaceView place = group->pageEdit()->road().pagePlace();
  return {static_cast<LONG>(std::lround(box.left * m.m0 + m.m4 + place.left)),
          static_cast<LONG>(std::lround(box.top * m.m3 + m.m5 + place.top)),
          static_cast<LONG>(std::lround(box.right * m.m0 + m.m4 + place.left)),
          static_cast<LONG>(std::lround(box.bottom * m.m3 + m.m5 + place.top))};
}

// A crop to a new note page: the channel is asked for before the annotation goes (it used
// to be destroyed first, losing the picture and the ink). Refused, the annotation stays with
// its ink, its erase layer no longer holds the desktop, and a new crop stroke waits. Given,
// the group becomes a note group whose page after the current one holds the picture at the
// size and place it had on the screen.
TEST_F(AnnotationGroupTest, ACropToANotePageAsksForAChannelFirst) {
  CMainViewGroup* group = openCrop();
  ASSERT_NE(group, nullptr);
  CInstantEdit* view = group->instantEdit();
  ASSERT_TRUE(inkAcrossTheCrop(view));

  main.refuse = true;
  ASSERT_TRUE(cropDrag(view, 1));
  ASSERT_TRUE(pumpUntil([&] { return main.saw("channel plain"); })) << "the channel was not asked for";
  pumpFor(200);
  ASSERT_EQ(main.group, group);
  EXPECT_EQ(group->instantEdit(), view) << "the annotation stays";
  EXPECT_EQ(group->pageEdit(), nullptr);
  EXPECT_EQ(group->archive(), nullptr);
  EXPECT_FALSE(main.saw("document mode"));
  EXPECT_EQ(objectCount(view), 1) << "the ink stays";
  EXPECT_TRUE(eraseLayerPlainAt(view, kCropPlain)) << "the erase layer still holds the desktop";
  EXPECT_TRUE(pumpUntil([&] {
    return view->road().toolKind() == DrawingViewRoad::kCropTool && view->road().liveStroke() != nullptr;
  })) << "no crop stroke for the next drag";

  main.refuse = false;
  main.calls.clear();
  ASSERT_TRUE(cropDrag(view, 1));
  ASSERT_TRUE(pumpUntil([&] {
    CPageEdit* page = group->pageEdit();
    QuilloraArchive* archive = group->archive();
    return page && archive && archive->isPageComplete() && page->pageCount() == 2 && archive->page() &&
           archive->page()->count() == 1;
  })) << "no note page with the picture";
  EXPECT_EQ(group->instantEdit(), nullptr);
  EXPECT_TRUE(main.saw("document mode"));
  EXPECT_EQ(group->pageEdit()->pageIndex(), 1) << "after the current page";
  const RECT placed = placeOnScreen(group);
  EXPECT_NEAR(placed.left, kCrop.left, 2);
  EXPECT_NEAR(placed.top, kCrop.top, 2);
  EXPECT_NEAR(placed.right, kCrop.right, 2);
  EXPECT_NEAR(placed.bottom, kCrop.bottom, 2);
  // The picture is the screen with its ink: the pattern and the pen's red.
  platform_windows::CVkBitmap shot;
  ASSERT_TRUE(pumpUntil([&] {
    return captureScreen(kArea, shot) && rgbAt(shot, kCropPlain.x, kCropPlain.y) == kPatternRgb;
  })) << "the picture did not reach the screen";
  ASSERT_TRUE(savePicture(shot, "crop_note_page.png"));
}

// Destination 0 puts the picture on the current page, at its place on the screen.
TEST_F(AnnotationGroupTest, ACropToTheCurrentPageStaysOnIt) {
  CMainViewGroup* group = openCrop();
  ASSERT_NE(group, nullptr);
  ASSERT_TRUE(cropDrag(group->instantEdit(), 0));
  ASSERT_TRUE(pumpUntil([&] {
    CPageEdit* page = group->pageEdit();
    QuilloraArchive* archive = group->archive();
    return page && archive && archive->isPageComplete() && archive->page() && archive->page()->count() == 1;
  })) << "no picture on the page";
  EXPECT_EQ(group->pageEdit()->pageCount(), 1);
  EXPECT_EQ(group->pageEdit()->pageIndex(), 0);
  const RECT placed = placeOnScreen(group);
  EXPECT_NEAR(placed.left, kCrop.left, 2);
  EXPECT_NEAR(placed.bottom, kCrop.bottom, 2);
}

// A crop stroke that ends without a picture (here: it does not take a new line style)
// leaves the annotation open with a new crop stroke and the erase layer as the page has it.
TEST_F(AnnotationGroupTest, ACropStrokeEndingWithoutAPictureIsReplaced) {
  CMainViewGroup* group = openCrop();
  ASSERT_NE(group, nullptr);
  CInstantEdit* view = group->instantEdit();
  const Ptr<quillora::stroke::Stroke> first = view->road().liveStroke();
  view->road().setLineInfo(quillora::stroke::SolidLineInfo::toBytes(2.0f, 0xFF0000FFu));
  ASSERT_TRUE(pumpUntil([&] {
    return view->road().liveStroke() != nullptr && view->road().liveStroke() != first.get();
  })) << "no new crop stroke";
  pumpFor(200);
  EXPECT_EQ(main.group, group);
  EXPECT_EQ(group->instantEdit(), view);
  EXPECT_FALSE(main.saw("channel plain"));
  EXPECT_FALSE(main.saw("crop result"));
  EXPECT_TRUE(eraseLayerPlainAt(view, kCropPlain));
}

// Other destinations go to the main window, and the group closes.
TEST_F(AnnotationGroupTest, ACropToTheClipboardGoesToTheMainWindowAndCloses) {
  CMainViewGroup* group = openCrop();
  ASSERT_NE(group, nullptr);
  main.calls.clear();  // the view's keys, handed over as it opened
  ASSERT_TRUE(cropDrag(group->instantEdit(), 2));
  EXPECT_TRUE(pumpUntil([&] { return main.group == nullptr; }, 3000));
  EXPECT_EQ(main.calls, (std::vector<std::string>{"crop result", "destroyed"}));
}

TEST_F(AnnotationGroupTest, OverTheWholeScreenTheBandLiesAlongItsBottom) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  auto* group = new CMainViewGroup(&user.user);
  ASSERT_TRUE(group->create(CViewGroup::kAnnotation, 0, 0, width, height, 96, 96));
  main.group = group;
  CInstantEdit* view = group->instantEdit();
  CInstantModeControlBar* bar = view->controlBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return view->road().dib().bits() && bar->barHeight() > 0; }));
  const int band = bar->barHeight();
  const RECT screen = {0, 0, width, height};
  platform_windows::CVkBitmap shot;
  quillora::bitmap::wBitmap32* desktop = view->desktop();
  ASSERT_TRUE(pumpUntil([&] {
    return captureScreen(screen, shot) && rgbAt(shot, 2, height - band + 1) != (desktop->row(height - band + 1)[2] & 0xFFFFFFu) &&
           rgbAt(shot, 2, height - band - 2) == (desktop->row(height - band - 2)[2] & 0xFFFFFFu);
  })) << "the band never lay along the bottom of the screen";
  EXPECT_TRUE(savePicture(shot, "annotation_view_fullscreen.png"));
  // The pattern window is in the snapshot the group shows.
  EXPECT_EQ(rgbAt(shot, kArea.left + 10, kArea.top + 10), kPatternRgb);
}

TEST_F(AnnotationGroupTest, TheEraserChosenOnTheBandTakesInkAwayAsANewVersion) {
  CMainViewGroup* group = open();
  ASSERT_NE(group, nullptr);
  CInstantEdit* view = group->instantEdit();
  CInstantModeControlBar* bar = view->controlBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return bar->barHeight() > 0 && bar->eraserButton() != nullptr; }));
  QuilloraArchive* archive = view->road().archive();

  // A stroke across the view.
  HWND hwnd = view->GetSafeHwnd();
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 150));
  for (int i = 1; i <= 20; ++i) SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100 + i * 20, 150));
  SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(500, 150));
  ASSERT_TRUE(pumpUntil([&] { return objectCount(view) == 1 && archive->historyIds().GetSize() == 2; }));
  ASSERT_NE(rgbAt(view->road().dib(), 300, 150), kPatternRgb);

  // The eraser's button, after the pens in the middle of the band.
  const int band = bar->barHeight();
  int pens = 0;
  for (int i = 0; i < CInstantModeControlBar::kPenSlots; ++i) pens += bar->penSlot(i) ? 1 : 0;
  const int eraserX = (640 - pens * band - 8 * band) / 2 + band / 2 + pens * band;
  ASSERT_TRUE(clickAt(screenOf(eraserX, 400 - band / 2)));
  ASSERT_TRUE(pumpUntil([&] { return view->road().toolKind() == DrawingViewRoad::kEraserTool; }))
      << "the eraser's button did not reach the view";

  // Across the stroke at x = 300.
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 100));
  for (int i = 1; i <= 10; ++i) SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, 100 + i * 10));
  SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(300, 200));
  ASSERT_TRUE(pumpUntil([&] { return archive->historyIds().GetSize() == 3 && archive->isPageComplete(); }))
      << "the erasing made no version";
  pumpFor(100);
  EXPECT_EQ(rgbAt(view->road().dib(), 300, 150), kPatternRgb) << "the ink under the eraser stayed";
  EXPECT_NE(rgbAt(view->road().dib(), 150, 150), kPatternRgb) << "the ink away from the eraser went";
  platform_windows::CVkBitmap shot;
  ASSERT_TRUE(captureScreen(kArea, shot));
  EXPECT_TRUE(savePicture(shot, "annotation_view_erased.png"));
}

}  // namespace
}  // namespace view
}  // namespace main
