// The drawn frame of the own windows under Wine, on real windows: WM_NCHITTEST over a
// grid of points in both reading orders, the caption buttons' press, release and
// highlight timer, a DPI change injected while the window is dragged, the painted
// border when the window manager cannot tell its frame, and the mouse routed to the
// windowless controls.
#include "platform_windows/gui/QuilloraGUIWin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/wnd/WndTestSupport.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/gui/CQuilloraWindow.h"
#include "platform_windows/gui/GuiTestSupport.h"
#include "platform_windows/text/LanguageText.h"

namespace platform_windows {
namespace {

using quillora::gui::CaptionButton;
using quillora::gui::kCloseButton;
using quillora::gui::kMaximizeButton;
using quillora::gui::kMinimizeButton;
using testsupport::TestEnvironment;

// A framed window that keeps itself open on WM_CLOSE and records what reached it. It
// maximizes within the tests' own area of the display.
class TestFrame : public CQuilloraWindow {
 public:
  // One onDpiChanged call's arguments in the order received, so the DPI test can check how often
  // it came as well as the values.
  struct DpiCall {
    unsigned newX, newY, oldX, oldY;
  };
  int closes = 0;
  std::vector<DpiCall> dpiCalls;

  // Destroys the window directly: WM_CLOSE is merely counted by this class and would leave it
  // open.
  void close() override { DestroyWindow(); }
  // Recorded first, then passed to the base class, so the observed window still handles the change
  // as CQuilloraWindow does.
  void onDpiChanged(unsigned newX, unsigned newY, unsigned oldX, unsigned oldY) override {
    dpiCalls.push_back({newX, newY, oldX, oldY});
    CQuilloraWindow::onDpiChanged(newX, newY, oldX, oldY);
  }
  void paintClient(CDC* dc, RECT content) override { dc->FillSolidRect(content, RGB(255, 255, 255)); }

 protected:
  // Leaves out the base handler, since the default answer to WM_CLOSE destroys the window, and the
  // button test still asks IsIconic and IsZoomed about it afterwards.
  void OnClose() { ++closes; }
  // Keeps a maximized window to the area asked for here, 420 by 300, rather than a whole monitor.
  // That is still larger than the 320 by 220 that create uses by default.
  void OnGetMinMaxInfo(MINMAXINFO* info) {
    const CRect area = ::testsupport::shownArea(420, 300);
    info->ptMaxPosition = area.TopLeft();
    info->ptMaxSize = CPoint(area.Width(), area.Height());
  }
  DECLARE_MESSAGE_MAP()
};

// The two handlers are not virtual, so these entries are what brings the messages to them. Without
// ON_WM_CLOSE the count would stay 0 and WM_CLOSE would take its default course.
BEGIN_MESSAGE_MAP(TestFrame, CQuilloraWindow)
  ON_WM_CLOSE()
  ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

// A 32 x 32 orange square for the caption's icon.
Gdiplus::Bitmap* makeIcon() {
  // GDI+ must be running by now; the fixture's session member is constructed before the test body
  // that calls this.
  auto* icon = new Gdiplus::Bitmap(32, 32, PixelFormat32bppARGB);
  Gdiplus::Graphics g(icon);
  g.Clear(Gdiplus::Color(255, 240, 150, 30));
  return icon;
}

// The casts keep the low 16 bits, so a negative coordinate survives the trip: -5 travels as 0xFFFB
// and reads back as -5 when taken as a signed short.
LPARAM pointParam(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// Dispatches what is queued now, without waiting.
void drainQueue() {
  // The null window takes messages for any window of this thread. PM_REMOVE is what lets the loop
  // end, as a message left in the queue would be found again.
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// The frames are locals of the test bodies and so are destroyed before the fixture's members. That
// order matters because create hands each frame a pointer to env_.
class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gdiplus_.ok());
    ASSERT_TRUE(LoadLanguage(L"EN_US"));
  }
  // The hit test loads Arabic; without this the language would carry over into the tests that run
  // after it.
  void TearDown() override { LoadLanguage(L"EN_US"); }

  // Creates and shows the window in the tests' area, with the reading order taken.
  void create(TestFrame& frame, DWORD style, DWORD exStyle = 0, int width = 320, int height = 220) {
    // Set before CreateEx so that creation already runs on the test's values: the DPI test sets
    // env_.dpi to 96 first and expects dpiX() to be 96 right after create.
    frame.setEnvironment(&env_);
    // A fatal failure here returns from create but not from the test that called it, which then
    // goes on with a frame that has no window.
    ASSERT_TRUE(frame.CreateEx(exStyle, nullptr, L"Frame", style, ::testsupport::shownArea(width, height), nullptr, 0))
        << "no window: is DISPLAY set?";
    // Shown without being activated. UpdateWindow then has the client area painted at once, not
    // when the queue is next read, and paintFrame draws the frame.
    frame.ShowWindow(SW_SHOWNOACTIVATE);
    frame.UpdateWindow();
    frame.paintFrame();
  }

  // The window, client and content rectangles on the screen.
  struct Screen {
    CRect window, client, content;
    // The caption's height in pixels, which the tests use as their unit for places along the
    // caption.
    int c;
  };
  Screen screenOf(TestFrame& frame) {
    Screen s;
    frame.GetWindowRect(&s.window);
    frame.GetClientRect(&s.client);
    // A RECT has the layout of two points, so both corners are mapped in one call.
    MapWindowPoints(frame, nullptr, reinterpret_cast<POINT*>(&s.client), 2);
    s.content = frame.contentRect();
    MapWindowPoints(frame, nullptr, reinterpret_cast<POINT*>(&s.content), 2);
    // In a mirrored window x grows to the left, so a mapped rectangle can come back with left
    // greater than right; the tests need ordinary screen rectangles.
    for (CRect* r : {&s.client, &s.content}) {
      if (r->left > r->right) std::swap(r->left, r->right);
    }
    s.c = frame.captionHeight();
    return s;
  }

  GdiplusSession gdiplus_;
  TestEnvironment env_;
};

TEST_F(FrameTest, HitTestsOverAGridOfPointsInBothReadingOrders) {
  struct Order {
    const char* what;
    const wchar_t* language;
    DWORD exStyle;
  };
  const Order kOrders[] = {
      {"left to right", L"EN_US", 0},
      {"right to left", L"AR_AE", 0},
      {"right to left, mirrored window", L"AR_AE", WS_EX_LAYOUTRTL},
  };
  for (const Order& order : kOrders) {
    SCOPED_TRACE(order.what);
    ASSERT_TRUE(LoadLanguage(order.language));
    // Arabic alone is enough for a right-to-left caption: the second order has no WS_EX_LAYOUTRTL
    // and is still expected to report it.
    const bool rtl = order.exStyle || wcscmp(order.language, L"AR_AE") == 0;
    TestFrame frame;
    frame.setIcon(makeIcon());
    create(frame, WS_OVERLAPPEDWINDOW, order.exStyle);
    ASSERT_EQ(frame.isRightToLeft() != FALSE, rtl);
    const Screen s = screenOf(frame);
    // Measured at the bottom, where no caption adds to it, and then used to check the top band.
    const int border = s.window.bottom - s.content.bottom;
    ASSERT_GT(border, 1);
    ASSERT_EQ(s.content.top - s.window.top, border + s.c)
        << "the band: a top margin as thick as the bottom border, then c";
    // Halfway down the caption itself. With the window's top at 100, a border of 4 and c of 24,
    // content starts at 128 and bandY is (104 + 128) / 2 = 116.
    const int bandY = (s.window.top + border + s.content.top) / 2;  // below the top edge zone
    const CPoint mid = s.content.CenterPoint();
    struct Case {
      const char* what;
      int x, y;
      // The expected codes for each reading order. The frame's buttons answer HTOBJECT, not
      // HTCLOSE or HTMINBUTTON, which is why the other tests send HTOBJECT with their button
      // messages.
      int ltr, rtl;
    };
    // The x values are physical screen positions, so the resize edges keep their codes in both
    // orders while the two caption ends trade theirs. A rectangle's right and bottom are
    // exclusive: right - 2 is the second pixel from the edge, the counterpart of left + 1. The
    // minimize cell turns into plain caption from right to left, because the icon's end is
    // narrower than the three buttons.
    const Case kCases[] = {
        {"top-left corner", s.window.left + 1, s.window.top + 1, HTTOPLEFT, HTTOPLEFT},
        {"top-right corner", s.window.right - 2, s.window.top + 1, HTTOPRIGHT, HTTOPRIGHT},
        {"top edge", mid.x, s.window.top + 1, HTTOP, HTTOP},
        {"close button's cell", s.content.right - s.c, bandY, HTOBJECT, HTSYSMENU},
        {"minimize button's cell", s.content.right - 5 * s.c, bandY, HTOBJECT, HTCAPTION},
        {"leading end", s.content.left + s.c, bandY, HTSYSMENU, HTOBJECT},
        {"mid caption", mid.x, bandY, HTCAPTION, HTCAPTION},
        {"client", mid.x, mid.y, HTCLIENT, HTCLIENT},
        {"left edge", s.window.left + 1, mid.y, HTLEFT, HTLEFT},
        {"right edge", s.window.right - 2, mid.y, HTRIGHT, HTRIGHT},
        {"bottom edge", mid.x, s.window.bottom - 2, HTBOTTOM, HTBOTTOM},
        {"bottom-left corner", s.window.left + 1, s.window.bottom - 2, HTBOTTOMLEFT, HTBOTTOMLEFT},
        {"bottom-right corner", s.window.right - 2, s.window.bottom - 2, HTBOTTOMRIGHT, HTBOTTOMRIGHT},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(frame.SendMessage(WM_NCHITTEST, 0, pointParam(c.x, c.y)), rtl ? c.rtl : c.ltr);
    }
  }
}

TEST_F(FrameTest, CaptionButtonsActOnlyWhenReleasedOverThePressedButton) {
  struct Case {
    const char* what;
    DWORD style;
    CaptionButton pressed;
    bool moveOffWhileHeld;
    int closes;
    bool iconic, zoomed;
  };
  const DWORD kAll = WS_OVERLAPPEDWINDOW;
  // No WS_MAXIMIZEBOX, so a full press and release at the maximize position must leave the window
  // unzoomed.
  const DWORD kMinimizeOnly = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
  const DWORD kCloseOnly = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
  const Case kCases[] = {
      {"close", kAll, kCloseButton, false, 1, false, false},
      {"close, moved off while held", kAll, kCloseButton, true, 0, false, false},
      {"minimize", kAll, kMinimizeButton, false, 0, true, false},
      {"maximize", kAll, kMaximizeButton, false, 0, false, true},
      {"maximize, moved off while held", kAll, kMaximizeButton, true, 0, false, false},
      {"maximize without the box: inert", kMinimizeOnly, kMaximizeButton, false, 0, false, false},
      {"close only: where maximize would be", kCloseOnly, kMaximizeButton, false, 0, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TestFrame frame;
    create(frame, c.style);
    const Screen s = screenOf(frame);
    // Mid-height of the caption; x below is the middle of a button. With c 24 and the client's
    // right edge at 500, the maximize area spans 404 to 452 and 3c lands on 428.
    const int y = (s.client.top + s.content.top) / 2;
    // The buttons' areas run 2c each from the client's trailing edge.
    const int x = s.client.right - (c.pressed == kCloseButton ? 1 : c.pressed == kMaximizeButton ? 3 : 5) * s.c;
    // Sent messages do not change the real mouse button's state, so the environment has to report
    // it held; the case that moves off expects the press to be kept meanwhile.
    env_.buttonDown = true;
    frame.SendMessage(WM_NCLBUTTONDOWN, HTOBJECT, pointParam(x, y));
    int releaseX = x;
    if (c.moveOffWhileHeld) {
      // Near the client's left edge, far from the buttons, so the release must not act.
      releaseX = s.client.left + 20;
      frame.SendMessage(WM_NCMOUSEMOVE, HTCAPTION, pointParam(releaseX, y));
      EXPECT_EQ(frame.pressedButton(), c.pressed) << "kept while the button is held";
    }
    frame.SendMessage(WM_NCLBUTTONUP, HTOBJECT, pointParam(releaseX, y));
    env_.buttonDown = false;
    // Anything the release posted has to be dispatched before the results are read.
    drainQueue();
    EXPECT_EQ(frame.closes, c.closes);
    EXPECT_EQ(IsIconic(frame) != FALSE, c.iconic);
    EXPECT_EQ(IsZoomed(frame) != FALSE, c.zoomed);
    if (c.zoomed) {
      // Pressed again: restored.
      const Screen z = screenOf(frame);
      // Taken from fresh rectangles, since maximizing moved the buttons away from x and y.
      const int zx = z.client.right - 3 * z.c, zy = (z.client.top + z.content.top) / 2;
      frame.SendMessage(WM_NCLBUTTONDOWN, HTOBJECT, pointParam(zx, zy));
      // The queue is not drained here: the restore must be complete when this call returns.
      frame.SendMessage(WM_NCLBUTTONUP, HTOBJECT, pointParam(zx, zy));
      EXPECT_FALSE(IsZoomed(frame));
    }
  }
}

TEST_F(FrameTest, HighlightRisesAndFallsAndItsTimerStopsOnceSettled) {
  TestFrame frame;
  create(frame, WS_OVERLAPPEDWINDOW);
  const Screen s = screenOf(frame);
  const CPoint close(s.client.right - s.c, (s.client.top + s.content.top) / 2);
  const CPoint caption(s.client.left + 30, close.y);
  // Both are needed: the message starts the hover, while later timer ticks look at the
  // environment's cursor.
  env_.cursor = close;
  frame.SendMessage(WM_NCMOUSEMOVE, HTOBJECT, pointParam(close.x, close.y));
  ASSERT_EQ(frame.frameTimer(), QuilloraGUIWin::kFrameTimerId);
  EXPECT_TRUE(frame.isCaptionHover());
  // Moves the test's own clock and delivers the tick by hand, so no real time has to pass. Ticks
  // of the real timer stay in the queue, as nothing reads it before the end of the test.
  const auto tickAfter = [&](uint32_t ms) {
    env_.tick += ms;
    frame.SendMessage(WM_TIMER, QuilloraGUIWin::kFrameTimerId);
  };
  // The level follows the clock at one point per millisecond up to 100: 50 after 50 ms, then 50 +
  // 60 is held at 100.
  tickAfter(50);
  EXPECT_EQ(frame.highlight(kCloseButton), 50);
  tickAfter(60);
  EXPECT_EQ(frame.highlight(kCloseButton), 100);
  tickAfter(100);
  EXPECT_NE(frame.frameTimer(), 0u) << "runs while the pointer is over the buttons";

  // The pointer leaves without a WM_NCMOUSEMOVE: the timer notices it.
  env_.cursor = caption;
  // With no time passed this tick changes the hover state but not the level, which therefore
  // starts to fall from 100.
  tickAfter(0);
  EXPECT_FALSE(frame.isCaptionHover());
  // 100 - 40 leaves 60 and the timer must go on; the next 60 ms bring it to 0.
  tickAfter(40);
  EXPECT_EQ(frame.highlight(kCloseButton), 60);
  EXPECT_NE(frame.frameTimer(), 0u);
  tickAfter(60);
  EXPECT_EQ(frame.highlight(kCloseButton), 0);
  EXPECT_EQ(frame.frameTimer(), 0u) << "the timer stops once the highlights settled";
  drainQueue();
}

TEST_F(FrameTest, ADpiChangeRescalesTheWindowAboutThePointerWhileDraggedElseAboutItsCentre) {
  struct Case {
    const char* what;
    bool dragged;
  };
  for (const Case& c : {Case{"dragged by the caption", true}, Case{"moved by the program", false}}) {
    SCOPED_TRACE(c.what);
    // Reset for the second pass, which would otherwise start at the 144 left by the first.
    env_.dpi = 96;
    TestFrame frame;
    create(frame, WS_OVERLAPPEDWINDOW, 0, 300, 200);
    ASSERT_EQ(frame.dpiX(), 96u);
    CRect before;
    frame.GetWindowRect(&before);
    // Deep enough to miss the top resize edge; the hit test below confirms that it is caption.
    const CPoint grip(before.left + 60, before.top + 10);
    ASSERT_EQ(frame.SendMessage(WM_NCHITTEST, 0, pointParam(grip.x, grip.y)), HTCAPTION);
    env_.cursor = grip;
    // The one difference between the two cases: with the button held the pointer is the anchor,
    // otherwise the window's centre.
    env_.buttonDown = c.dragged;
    // Changing the value sends no message. The SetWindowPos below neither moves nor sizes, but
    // SWP_FRAMECHANGED still takes the window through a position change, in which it can find the
    // new DPI.
    env_.dpi = 144;
    // The window arrives on the monitor of another DPI.
    frame.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    env_.buttonDown = false;

    // The rescaling is itself a position change, so this also checks that it does not report the
    // DPI a second time.
    ASSERT_EQ(frame.dpiCalls.size(), 1u) << "onDpiChanged once";
    EXPECT_EQ(frame.dpiCalls[0].newX, 144u);
    EXPECT_EQ(frame.dpiCalls[0].newY, 144u);
    EXPECT_EQ(frame.dpiCalls[0].oldX, 96u);
    EXPECT_EQ(frame.dpiCalls[0].oldY, 96u);
    EXPECT_EQ(frame.dpiX(), 144u);
    const CPoint anchor = c.dragged ? grip : before.CenterPoint();
    // The scale is 144 / 96 = 3 / 2, applied to the distance from the anchor. The grip lies 60 and
    // 10 inside the corner, which become 90 and 15, so the corner moves by -30, -5. About the
    // centre, 150 and 100 become 225 and 150, a move of -75, -50. The size goes from 300 by 200 to
    // 450 by 300.
    const CRect expected(anchor.x + (before.left - anchor.x) * 3 / 2, anchor.y + (before.top - anchor.y) * 3 / 2,
                         anchor.x + (before.left - anchor.x) * 3 / 2 + 450,
                         anchor.y + (before.top - anchor.y) * 3 / 2 + 300);
    CRect after;
    frame.GetWindowRect(&after);
    EXPECT_EQ(after, expected) << after.left << "," << after.top << "," << after.right << "," << after.bottom;
  }
}

TEST_F(FrameTest, TheBorderTakesTheWindowRectangleWhenTheWindowManagerCannotTellTheFrame) {
  struct Case {
    const char* what;
    bool known;
  };
  for (const Case& c : {Case{"no answer", false}, Case{"an answer two pixels inside", true}}) {
    SCOPED_TRACE(c.what);
    TestFrame frame;
    create(frame, WS_OVERLAPPEDWINDOW);
    CRect window;
    frame.GetWindowRect(&window);
    env_.frameBoundsKnown = c.known;
    // Filled in for both cases: when the answer is not known, the border must ignore it and lie on
    // the window's own edge.
    env_.knownFrameBounds = CRect(window.left + 2, window.top + 2, window.right - 2, window.bottom - 2);
    CVkBitmap shot;
    ASSERT_TRUE(testsupport::renderWindow(frame, shot));
    // Asks the frame for its state, because the border's colour depends on it and showing without
    // activation does not settle it.
    const uint32_t border = testsupport::rgbOf(GetSysColor(frame.isActive() ? COLOR_HIGHLIGHT : COLOR_ACTIVEBORDER));
    const int w = shot.width(), h = shot.height();
    // How far inside the window the border is expected. The samples are the middles of the left,
    // right and bottom sides; with a width of 320 and an edge of 2, the right one is at x = 320 -
    // 1 - 2 = 317.
    const int edge = c.known ? 2 : 0;
    for (const POINT p : {POINT{edge, h / 2}, POINT{w - 1 - edge, h / 2}, POINT{w / 2, h - 1 - edge}}) {
      SCOPED_TRACE(testing::Message() << "(" << p.x << ", " << p.y << ")");
      EXPECT_EQ(testsupport::pixelAt(shot, p.x, p.y), border);
    }
    if (c.known) EXPECT_EQ(testsupport::pixelAt(shot, 0, h / 2), 0xFFFFFFu) << "outside the frame nothing is painted";
  }
}

// Records the events routed to it.
class RecordingControl : public CxControl {
 public:
  // Kept in order of arrival, so comparing the whole list also catches an extra, missing or
  // misplaced event.
  std::vector<std::string> events;
  void onMouseMove(UINT, int x, int y) override { events.push_back("move " + at(x, y)); }
  void onLButtonDown(UINT, int x, int y) override { events.push_back("down " + at(x, y)); }
  void onLButtonUp(UINT, int x, int y) override { events.push_back("up " + at(x, y)); }
  // Here x and y are screen coordinates, unlike in the handlers above, which get them relative to
  // the control's corner.
  void onMouseWheel(UINT, short delta, int x, int y) override {
    events.push_back("wheel " + std::to_string(delta) + " " + at(x, y));
  }

 private:
  static std::string at(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
};

TEST_F(FrameTest, MouseGoesToTheCapturedControlElseToEveryControlUnderIt) {
  TestFrame frame;
  RecordingControl a, b, c;
  // Attaching works before the window exists, and three controls may share the same second
  // argument.
  for (RecordingControl* control : {&a, &b, &c}) EXPECT_EQ(control->attach(&frame, 3000), 1);
  create(frame, WS_OVERLAPPEDWINDOW);
  a.rect = CRect(10, 40, 110, 80);
  b.rect = CRect(60, 60, 160, 100);  // overlaps a
  c.rect = CRect(200, 40, 260, 80);
  ASSERT_EQ(frame.controls().size(), 3u);

  // The point lies in the overlap of a and b, so both get it, each from its own corner: 70 - 10,
  // 70 - 40 for a and 70 - 60, 70 - 60 for b.
  frame.SendMessage(WM_MOUSEMOVE, 0, pointParam(70, 70));
  frame.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, pointParam(220, 50));
  // Called directly for its return value; with no capture and no control at this point, no event
  // is recorded.
  EXPECT_EQ(frame.routeLButtonUp(0, 5, 5), 0) << "over no control";
  // The next release lies over c but must reach a, even with a position outside it: 220 - 10 =
  // 210, 50 - 40 = 10.
  frame.captureControl(&a);
  frame.SendMessage(WM_LBUTTONUP, 0, pointParam(220, 50));
  CPoint screen(70, 70);
  // WM_MOUSEWHEEL carries screen coordinates, while the control rectangles are in client
  // coordinates.
  frame.ClientToScreen(&screen);
  frame.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), pointParam(screen.x, screen.y));
  frame.releaseControl(&a);
  // The same point without the capture: b gets the wheel again as well as a. The delta sits in the
  // high word and is read as a signed short.
  frame.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -120), pointParam(screen.x, screen.y));

  const std::string wheelAt = std::to_string(screen.x) + "," + std::to_string(screen.y);
  EXPECT_EQ(a.events,
            (std::vector<std::string>{"move 60,30", "up 210,10", "wheel 120 " + wheelAt, "wheel -120 " + wheelAt}));
  EXPECT_EQ(b.events, (std::vector<std::string>{"move 10,10", "wheel -120 " + wheelAt}));
  EXPECT_EQ(c.events, (std::vector<std::string>{"down 20,10"}));
}

TEST_F(FrameTest, ControlsLeaveTheListOfTheOwnerTheyNoLongerHave) {
  TestFrame frame;
  RecordingControl kept;
  // No window is created in this test; the lists, the capture and the routing work without one.
  kept.attach(&frame, 3000);
  kept.rect = CRect(10, 10, 50, 50);
  {
    RecordingControl gone;
    gone.attach(&frame, 3001);
    gone.rect = kept.rect;
    // Captured so that its destruction has two references to clear, the list entry and the
    // capture; either one left behind would point at a dead object.
    frame.captureControl(&gone);
    ASSERT_EQ(frame.controls().size(), 2u);
  }
  EXPECT_EQ(frame.controls(), std::vector<CxControl*>{&kept}) << "a destroyed control leaves the list";
  EXPECT_EQ(frame.capturedControl(), nullptr) << "and the capture";
  // The destroyed control had the same rectangle and the capture, so a leftover of it would show
  // here.
  EXPECT_EQ(frame.routeMouseMove(0, 20, 20), 1);
  EXPECT_EQ(kept.events, std::vector<std::string>{"move 10,10"});

  {
    TestFrame other;
    // Still attached when other is destroyed at the end of this block, so the owner has to clear
    // the control's pointer back to it.
    kept.attach(&other, 3002);
    EXPECT_TRUE(frame.controls().empty()) << "attached elsewhere, it leaves the first owner";
    EXPECT_EQ(other.controls(), std::vector<CxControl*>{&kept});
  }
  EXPECT_EQ(kept.getOwner(), nullptr) << "an owner destroyed first lets its controls go";
}

}  // namespace
}  // namespace platform_windows
