// The windowless label, push, check and link buttons and the owner-drawn link button
// window under Wine, in a real framed window whose clock the test sets: presses and
// releases checked as the WM_COMMAND posted to the owner, the colour transitions and the
// disabled look, the link's text read against its back colour, the label's fade frame by
// frame, the right-to-left check box, and every control given a picture that cannot be
// made.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "classlib/wnd/CDataExchange.h"
#include "classlib/wnd/CDialog.h"
#include "classlib/wnd/WndTestSupport.h"
#include "platform/gui/LinkColour.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/gui/CwLinkButton.h"
#include "platform_windows/gui/CxCheckButton.h"
#include "platform_windows/gui/CxComboEdit.h"
#include "platform_windows/gui/CxEdit.h"
#include "platform_windows/gui/CxLinkButton.h"
#include "platform_windows/gui/GuiTestSupport.h"
#include "testdata/gui_test_ids.h"

namespace platform_windows {
namespace {

using testsupport::ControlHost;

// Command id of a test's first control; a second one takes kId + 1, and labels that post nothing
// are usually placed with 0.
constexpr int kId = 3000;

// A label that counts its animation steps.
class CountingLabel : public CxControl {
 public:
  // Counts calls made by endFadeFrame, which makes one for each drawn frame of a fade.
  int steps = 0;
  void onAnimationStep() override { ++steps; }
};

// Gives each test a GDI+ session and a clock that moves only when the test changes env_.tick. Both
// are fixture members, so they outlive the hosts and controls that the test bodies declare as
// locals.
class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(gdiplus_.ok()); }

  // Controls are placed before this call: the paint at its end gives them their rectangles, which
  // mouse() needs. The environment goes in before the window exists, so even the first paint runs
  // on the test's clock.
  void show(ControlHost& host) {
    host.setEnvironment(&env_);
    ASSERT_TRUE(
        host.CreateEx(0, nullptr, L"Controls", WS_OVERLAPPEDWINDOW, ::testsupport::shownArea(420, 240), nullptr, 0))
        << "no window: is DISPLAY set?";
    host.ShowWindow(SW_SHOWNOACTIVATE);
    paint(host);
  }
  // Paints the whole window now, at the environment's tick.
  static void paint(ControlHost& host) { host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }
  // A mouse message at a point relative to the control's rectangle.
  static void mouse(ControlHost& host, const CxControl& control, UINT message, int x, int y) {
    // Sent to the host window in client coordinates, so the host's own routing and capture take
    // part. For a control whose left edge is at 100, x = -30 arrives as 70, outside it.
    host.SendMessage(message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0,
                     MAKELPARAM(control.rect.left + x, control.rect.top + y));
  }

  GdiplusSession gdiplus_;
  testsupport::TestEnvironment env_;
};

// Runs each row on a fresh host and button, so no press, hover or posted command carries over. The
// button is 120 x 30, which makes (10, 10) and (12, 10) inside and (-30, 10) outside.
TEST_F(ControlTest, PressAndReleaseTablesPostOneClickOnlyWhenReleasedInsideWhileEnabled) {
  struct Step {
    UINT message;
    int x, y;
  };
  // One mouse sequence and the number of WM_COMMAND messages it may leave in the host.
  struct Case {
    const char* what;
    bool enabled;
    std::vector<Step> steps;
    size_t clicks;
  };
  const Case kCases[] = {
      {"press and release inside", true, {{WM_LBUTTONDOWN, 10, 10}, {WM_LBUTTONUP, 10, 10}}, 1},
      {"released outside", true, {{WM_LBUTTONDOWN, 10, 10}, {WM_MOUSEMOVE, -30, 10}, {WM_LBUTTONUP, -30, 10}}, 0},
      {"moved out and back in",
       true,
       {{WM_LBUTTONDOWN, 10, 10}, {WM_MOUSEMOVE, -30, 10}, {WM_MOUSEMOVE, 12, 10}, {WM_LBUTTONUP, 12, 10}},
       1},
      {"released without a press", true, {{WM_MOUSEMOVE, 10, 10}, {WM_LBUTTONUP, 10, 10}}, 0},
      {"disabled", false, {{WM_MOUSEMOVE, 10, 10}, {WM_LBUTTONDOWN, 10, 10}, {WM_LBUTTONUP, 10, 10}}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ControlHost host;
    CxPushButton button;
    button.setText(L"Push");
    host.place(button, kId, CRect(100, 60, 220, 90));
    show(host);
    button.enable(c.enabled);
    for (const Step& step : c.steps) mouse(host, button, step.message, step.x, step.y);
    EXPECT_FALSE(button.isPressed());
    // Only for a sequence that ends outside the button. One that ends inside may keep the capture,
    // since hover tracking holds it while the pointer is over the control.
    if (c.clicks == 0 && c.steps.back().x < 0) {
      EXPECT_EQ(host.capturedControl(), nullptr) << "the capture goes with the release";
      EXPECT_NE(GetCapture(), host.GetSafeHwnd());
    }
    // The clicks are posted, so the host has recorded none of them until the queue is dispatched.
    testsupport::dispatchPending();
    const auto clicks = host.commandsOf(kId);
    ASSERT_EQ(clicks.size(), c.clicks);
    for (const auto& click : clicks) {
      EXPECT_EQ(click.code, static_cast<UINT>(BN_CLICKED));
      EXPECT_EQ(click.from, host.GetSafeHwnd()) << "lParam is the owner window";
    }
  }
}

// Clicks a check button and a link through the same base pointer, then the check button again, and
// compares the button's state with what the owner saw when the command arrived.
TEST_F(ControlTest, ACheckButtonTogglesBeforeItPostsAndALinkClicksLikeAButton) {
  ControlHost host;
  CxCheckButton check;
  CxLinkButton link;
  check.setText(L"Select all pages");
  link.setText(L"Printer properties");
  host.place(check, kId, CRect(20, 60, 220, 84));
  host.place(link, kId + 1, CRect(20, 100, 220, 124));
  show(host);
  // Filled in by the command handler, so it holds the state at the time the owner is told and not
  // the one after the test has finished clicking.
  BOOL checkedWhenTold = FALSE;
  host.onCommand = [&](const ControlHost::Command& c) {
    if (c.id == kId) checkedWhenTold = check.isChecked;
  };
  for (CxControl* control : {static_cast<CxControl*>(&check), static_cast<CxControl*>(&link)}) {
    mouse(host, *control, WM_LBUTTONDOWN, 5, 5);
    mouse(host, *control, WM_LBUTTONUP, 5, 5);
  }
  testsupport::dispatchPending();
  EXPECT_TRUE(check.isChecked);
  EXPECT_TRUE(checkedWhenTold) << "the owner reads the new state";
  EXPECT_EQ(host.commandsOf(kId).size(), 1u);
  EXPECT_EQ(host.commandsOf(kId + 1).size(), 1u);
  // A second click unchecks.
  mouse(host, check, WM_LBUTTONDOWN, 5, 5);
  mouse(host, check, WM_LBUTTONUP, 5, 5);
  testsupport::dispatchPending();
  EXPECT_FALSE(check.isChecked);
  EXPECT_FALSE(checkedWhenTold);
}

// Disabling changes the look and refuses presses, but mouse moves still set the hover state and
// take the capture. Both have to be given up again when the pointer leaves.
TEST_F(ControlTest, ADisabledButtonShowsTheDisabledColoursWhileItStillTracksHover) {
  ControlHost host;
  CxPushButton button;
  button.setText(L"OK");
  host.place(button, kId, CRect(100, 60, 220, 90));
  show(host);
  button.enable(FALSE);
  mouse(host, button, WM_MOUSEMOVE, 10, 10);
  EXPECT_TRUE(button.isHover());
  EXPECT_EQ(host.capturedControl(), &button) << "hover tracking takes the capture";
  // The transition is timed from this paint, so the clock is moved on only afterwards; 200 ms
  // later the disabled colours are reached.
  paint(host);
  env_.tick += 200;
  paint(host);
  EXPECT_EQ(button.currentAlpha(env_.tick), 128);
  EXPECT_EQ(button.currentForeColor(env_.tick), 0x888888u);
  EXPECT_EQ(button.currentBackColor(env_.tick), 0xCCCCCCu);
  CVkBitmap shot;
  ASSERT_TRUE(testsupport::renderWindow(host, shot));
  // The picture covers the whole window with its caption and borders, so client coordinates are
  // shifted by the client area's origin.
  const POINT origin = clientOriginInWindow(host);
  // Both probes below are taken at half the button's height of 30, clear of the corners: column 0
  // is the frame and column 3 already the face.
  const int x = origin.x + button.rect.left, y = origin.y + button.rect.top;
  EXPECT_EQ(testsupport::pixelAt(shot, x, y + 15), 0x888888u) << "the frame";
  EXPECT_EQ(testsupport::pixelAt(shot, x + 3, y + 15), 0xCCCCCCu) << "the face";
  mouse(host, button, WM_LBUTTONDOWN, 10, 10);
  EXPECT_FALSE(button.isPressed()) << "presses are ignored";
  mouse(host, button, WM_MOUSEMOVE, -30, 10);
  EXPECT_FALSE(button.isHover());
  EXPECT_EQ(host.capturedControl(), nullptr);
}

// A transition lasts 200 ms and is cut short here after 100. The way back starts from the blended
// colour on show, not from either end colour, and again takes 200 ms.
TEST_F(ControlTest, ATransitionRestartsFromTheColourShownAndTakesTheFullTime) {
  ControlHost host;
  CxPushButton button;
  button.setText(L"OK");
  host.place(button, kId, CRect(100, 60, 220, 90));
  show(host);
  const DWORD start = env_.tick;
  mouse(host, button, WM_MOUSEMOVE, 10, 10);
  paint(host);  // the hover look starts: 0x555555 -> 0x66AA66
  env_.tick = start + 100;
  // Halfway, 0x55 to 0x66 is 93.5 and 0x55 to 0xAA is 127.5; the halves go towards the target,
  // giving 94 (0x5E) and 128 (0x80).
  EXPECT_EQ(button.currentForeColor(env_.tick), 0x5E805Eu);
  mouse(host, button, WM_MOUSEMOVE, -30, 10);
  paint(host);  // back to normal from 0x5E805E
  // The way back began at start + 100, so this is its middle: 0x5E to 0x55 is 89.5, shown as 0x59,
  // and 0x80 to 0x55 is 106.5, shown as 0x6A. The tick is an argument, so the clock itself need
  // not move.
  EXPECT_EQ(button.currentForeColor(start + 200), 0x596A59u);
  EXPECT_EQ(button.currentForeColor(start + 300), 0x555555u);
}

// Follows a fade out that collapses to -20 at chosen ticks, then a fade in. It checks the measured
// width, the number of steps and that each frame requests the next one.
TEST_F(ControlTest, ALabelFadesOutFrameByFrameOnTheOwnersClock) {
  ControlHost host;
  CountingLabel label;
  label.setText(L"Paper auto rotation");
  host.place(label, 0, CRect(20, 60, 300, 90));
  show(host);
  const int width = label.measuredWidth;
  ASSERT_GT(width, 20);
  EXPECT_EQ(label.steps, 0) << "nothing runs before the fade";

  label.fadeTo(-20);
  EXPECT_FALSE(label.shown());
  const DWORD start = env_.tick;
  std::vector<int> widths;
  for (DWORD t : {0u, 100u, 150u, 250u, 300u}) {
    env_.tick = start + t;
    // Paints only if something is invalid, unlike paint(), which forces it. A frame that failed to
    // ask for its successor would leave the width unchanged here.
    host.UpdateWindow();  // the frame the last one asked for
    widths.push_back(label.measuredWidth);
    EXPECT_TRUE(GetUpdateRect(host, nullptr, FALSE)) << "each frame of the fade asks for the next";
  }
  // The width at a given opacity. For a label 100 wide the five frames measure 100, 60, 40, 0 and
  // -20, as the opacity falls from 1 through 2/3, 1/2 and 1/6 to 0.
  const auto at = [&](float alpha) { return static_cast<int>((20 + width) * alpha) - 20; };
  EXPECT_EQ(widths, (std::vector<int>{width, at(2.0f / 3), at(0.5f), at(1.0f / 6), -20}));
  EXPECT_EQ(label.steps, 5) << "one step per drawn frame, the last one included";
  // The last frame of the fade had asked for one more paint. That paint happens here, counts no
  // step and requests nothing further.
  env_.tick = start + 316;
  host.UpdateWindow();
  EXPECT_EQ(label.steps, 5);
  EXPECT_FALSE(GetUpdateRect(host, nullptr, FALSE)) << "the fade has ended";

  // Fading in to the extent of that collapse still fades in.
  label.fadeTo(20);
  EXPECT_TRUE(label.shown());
  // A single paint at the end is enough to reach the full width, because the fade is timed from
  // fadeTo and not from its first frame.
  env_.tick += 300;
  host.UpdateWindow();
  EXPECT_EQ(label.measuredWidth, width);
}

// Draws the same ticked check box in both reading orders and compares the two box areas as mirror
// images, in both directions, so that a mark missing from either one is noticed.
TEST_F(ControlTest, RightToLeftTheCheckBoxSitsAtTheFarEndAndItsTickIsMirrored) {
  ControlHost host;
  CxCheckButton ltr, rtl;
  for (CxCheckButton* check : {&ltr, &rtl}) {
    check->setText(L"Always");
    check->isChecked = TRUE;
  }
  rtl.setRightToLeft(TRUE);
  host.place(ltr, kId, CRect(20, 60, 220, 84));
  host.place(rtl, kId + 1, CRect(20, 100, 220, 124));
  show(host);
  env_.tick += 200;
  paint(host);
  CVkBitmap shot;
  ASSERT_TRUE(testsupport::renderWindow(host, shot));
  const POINT origin = clientOriginInWindow(host);
  const int w = 200, h = 24;
  const auto pixel = [&](const CxCheckButton& c, int x, int y) {
    // Unmirrored: x counts from the control's left edge for both check boxes; dark does the
    // mirroring.
    return testsupport::pixelAt(shot, origin.x + c.rect.left + x, origin.y + c.rect.top + y);
  };
  // Seen from the right, the right-to-left box is the left-to-right one: its outline
  // pixel for pixel, its tick within a pixel (the tick's corners are mirrored about the
  // last column, a filled area's about the right edge).
  const auto dark = [&](const CxCheckButton& c, int x, int y) {
    // The comparison below also asks for the neighbours x - 1 and x + 1, and at column 0 the first
    // of these is -1, outside the control.
    if (x < 0 || x >= w) return false;
    // With w = 200, column 0 of the right-to-left box is device column 199 and column 15 is 184.
    const int column = &c == &rtl ? w - 1 - x : x;
    return (pixel(c, column, y) & 0xFF) < 0x80;
  };
  int darkPixels = 0, unmatched = 0;
  for (int y = 0; y < h; ++y) {
    // Only the 16 columns at the near end are compared. The captions are left out, since letters
    // are not mirrored and would not match.
    for (int x = 0; x < 16; ++x) {
      for (const CxCheckButton* c : {&ltr, &rtl}) {
        const CxCheckButton& other = c == &ltr ? rtl : ltr;
        if (!dark(*c, x, y)) continue;
        ++darkPixels;
        // A neighbour on either side counts as a match, which allows the tick its one pixel of
        // shift; rows have to agree exactly.
        if (!dark(other, x - 1, y) && !dark(other, x, y) && !dark(other, x + 1, y)) ++unmatched;
      }
    }
  }
  EXPECT_GT(darkPixels, 80) << "an outlined, ticked box";
  EXPECT_EQ(unmatched, 0);
  // The one-pixel tolerance above would let a box shifted by a column pass, so the outline is also
  // required in the outermost column itself.
  for (int y = 2; y < 10; ++y) {
    EXPECT_TRUE(dark(ltr, 0, y)) << "the box at the near end, row " << y;
    EXPECT_TRUE(dark(rtl, 0, y)) << "the box at the far end, row " << y;
  }
  // Looks at the left-to-right control where the other one has its box. Finding nothing dark there
  // shows that the box moved and was not drawn at both ends.
  int darkAtTheFarEndLtr = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = w - 10; x < w; ++x) darkAtTheFarEndLtr += (pixel(ltr, x, y) & 0xFF) < 0x80;
  }
  EXPECT_EQ(darkAtTheFarEndLtr, 0);
}

// Finds the first and last dark columns of a short text in a label 300 wide, for each reading
// order and alignment. Near (-1) is the left side left to right and the right side right to left;
// far (1) is the opposite.
TEST_F(ControlTest, ALabelsNearSideIsTheRightOneRightToLeft) {
  struct Case {
    const char* what;
    bool rtl;
    int8_t hAlign;
    bool atTheRight;
  };
  const Case kCases[] = {
      {"left to right, near", false, -1, false},
      {"left to right, far", false, 1, true},
      {"right to left, near", true, -1, true},
      {"right to left, far", true, 1, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ControlHost host;
    CxControl label;
    label.setText(L"Status");
    label.hAlign = c.hAlign;
    label.setRightToLeft(c.rtl);
    host.place(label, 0, CRect(20, 60, 320, 90));
    show(host);
    CVkBitmap shot;
    ASSERT_TRUE(testsupport::renderWindow(host, shot));
    const POINT origin = clientOriginInWindow(host);
    int first = -1, last = -1;
    // The loops cover exactly the label's 300 x 30 rectangle, whose corner (20, 60) is added to
    // each probe.
    for (int x = 0; x < 300; ++x) {
      for (int y = 0; y < 30; ++y) {
        // Tests the blue byte alone, which is enough for black text, and skips the lighter pixels
        // of smoothed edges.
        if ((testsupport::pixelAt(shot, origin.x + 20 + x, origin.y + 60 + y) & 0xFF) < 0x80) {
          if (first < 0) first = x;
          last = x;
        }
      }
    }
    ASSERT_GE(first, 0) << "the text is drawn";
    // The text is less than 100 wide, so the near and far positions below, under 100 and over 200,
    // cannot overlap.
    EXPECT_LT(last - first, 100);
    if (c.atTheRight) {
      EXPECT_GT(first, 200);
    } else {
      EXPECT_LT(last, 100);
    }
  }
}

// Calls draw directly with a size no picture can have, for every windowless control here, and
// checks that the destination keeps its pixels while the rectangle is still recorded.
TEST_F(ControlTest, APictureThatCannotBeMadeDrawsNothing) {
  ControlHost host;
  CxControl label;
  CxPushButton push;
  CxCheckButton check;
  CxLinkButton link;
  CxComboBox combo;
  CxComboEdit comboEdit;
  CxEdit edit;
  struct Case {
    const char* what;
    CxControl* control;
  };
  const Case kCases[] = {{"label", &label}, {"push", &push},   {"check", &check},
                         {"link", &link},   {"combo", &combo}, {"combo edit", &comboEdit},
                         {"edit", &edit}};
  for (const Case& c : kCases) {
    c.control->setText(L"Quillora");
    // Placed empty, so the first paint has nothing to draw and the direct draw calls below are the
    // ones under test.
    host.place(*c.control, kId, CRect(0, 0, 0, 0));
  }
  show(host);
  CVkBitmap target;
  ASSERT_TRUE(target.create(32, 64, 64));
  // A known value in each byte makes a stray write show up as something other than 0x5A5A5A.
  std::memset(target.bits(), 0x5A, static_cast<size_t>(target.stride()) * target.height());
  CDC dc(target.dc());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // 2^31 bytes and more: no picture.
    c.control->draw(&dc, 0, 0, 100000, 100000);
    GdiFlush();
    EXPECT_EQ(testsupport::pixelAt(target, 10, 10), 0x5A5A5Au);
    EXPECT_EQ(c.control->rect.right, 100000);
  }
}

// A dialog whose push buttons are bound to link buttons.
class LinkDialog : public CDialog {
 public:
  // DoDataExchange binds the first two to a push button and a default push button. The check box
  // is bound to a plain CButton, to show that a binding alone does not change a button's style.
  CwLinkButton link, defaultLink;
  CButton check;
  std::vector<std::pair<WPARAM, LPARAM>> commands;

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, IDC_LINK, link);
    DDX_Control(dx, IDC_DEFLINK, defaultLink);
    DDX_Control(dx, IDC_CHECKBOX, check);
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // Recorded and reported as handled, so a command cannot go on to the dialog's default handling
    // and close it.
    commands.emplace_back(wParam, lParam);
    return TRUE;
  }
};

// Creates a dialog from a template and checks that binding its buttons makes them owner-drawn,
// then clicks one with the mouse released first over it and then away from it.
TEST_F(ControlTest, ALinkButtonWindowIsOwnerDrawnAndPostsOneClickWhenReleasedOverIt) {
  ControlHost host;
  show(host);
  LinkDialog dialog;
  ASSERT_TRUE(dialog.Create(IDD_LINKS, &host));
  // The mask leaves only the bits that give the button's kind, so other style flags do not matter.
  EXPECT_EQ(dialog.link.GetButtonStyle() & BS_TYPEMASK, static_cast<UINT>(BS_OWNERDRAW));
  EXPECT_EQ(dialog.defaultLink.GetButtonStyle() & BS_TYPEMASK, static_cast<UINT>(BS_OWNERDRAW));
  EXPECT_EQ(dialog.check.GetButtonStyle() & BS_TYPEMASK, static_cast<UINT>(BS_AUTOCHECKBOX));
  testsupport::dispatchPending();
  // Creating the dialog may itself have produced notifications; only those of the clicks below are
  // to be counted.
  dialog.commands.clear();

  const HWND link = dialog.link.GetSafeHwnd();
  SendMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageW(link, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  testsupport::dispatchPending();
  ASSERT_EQ(dialog.commands.size(), 1u);
  EXPECT_EQ(dialog.commands[0].first, MAKEWPARAM(IDC_LINK, BN_CLICKED));
  // A button with a window of its own passes that window as lParam, unlike the windowless
  // controls, which pass the owner's.
  EXPECT_EQ(dialog.commands[0].second, reinterpret_cast<LPARAM>(link));

  // Released away from it: nothing.
  SendMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageW(link, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-40, 5));
  SendMessageW(link, WM_LBUTTONUP, 0, MAKELPARAM(-40, 5));
  testsupport::dispatchPending();
  EXPECT_EQ(dialog.commands.size(), 1u);
  EXPECT_NE(GetCapture(), link);
  dialog.DestroyWindow();
}

// Calls DrawItem on a bitmap with and without the selected state and compares where the text
// starts. The hover flag is set directly, so no real pointer is involved.
TEST_F(ControlTest, ALinkButtonWindowShowsAPressOffsetOnlyWhileThePointerIsOverIt) {
  ControlHost host;
  show(host);
  CwLinkButton link;
  const HWND button = CreateWindowExW(0, L"BUTTON", L"Home page", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 60, 160,
                                      24, host, reinterpret_cast<HMENU>(2061), nullptr, nullptr);
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(link.SubclassWindow(button));
  link.SetFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  // White matches no text pixel, so in the scan below everything that is not white belongs to the
  // text.
  link.backColor = 0xFFFFFF;
  // The text's first column and first row drawn into a white item of 160 x 24.
  const auto textCorner = [&](UINT state) {
    CVkBitmap item;
    EXPECT_TRUE(item.create(32, 160, 24));
    // Stands in for the structure that comes with WM_DRAWITEM, aimed at the bitmap instead of the
    // window.
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = 2061;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = state;
    dis.hwndItem = button;
    dis.hDC = item.dc();
    dis.rcItem = RECT{0, 0, 160, 24};
    link.DrawItem(&dis);
    GdiFlush();
    // The caller still owns the context in the structure, so a drawing that swaps in another has
    // to restore this one before it returns.
    EXPECT_EQ(dis.hDC, item.dc()) << "the item's context is given back";
    POINT corner = {-1, -1};
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 160; ++x) {
        if (testsupport::pixelAt(item, x, y) == 0xFFFFFF) continue;
        // The smallest x and the smallest y are found separately and may come from different
        // pixels. Both stay -1 if nothing was drawn.
        if (corner.x < 0 || x < corner.x) corner.x = x;
        if (corner.y < 0 || y < corner.y) corner.y = y;
      }
    }
    return corner;
  };
  struct Case {
    const char* what;
    BOOL hover;
    int shift;
  };
  for (const Case& c : {Case{"pointer over it", TRUE, 1}, Case{"pointer outside", FALSE, 0}}) {
    SCOPED_TRACE(c.what);
    link.hover = c.hover;
    const POINT up = textCorner(0);
    const POINT down = textCorner(ODS_SELECTED);
    ASSERT_GE(up.x, 0) << "the text is drawn";
    // With the pointer over the button, a press moves the text by 1 pixel right and down; with the
    // pointer outside it stays where it was.
    EXPECT_EQ(down.x, up.x + c.shift);
    EXPECT_EQ(down.y, up.y + c.shift);
  }
  link.DestroyWindow();
}

// On three back colours, measures the contrast of the link's text at rest and hovered, and checks
// that the disabled text is drawn in a different colour from the resting link.
TEST_F(ControlTest, ALinkButtonWindowsTextReadsOnItsBackColourAndItsDisabledFormStandsApart) {
  ControlHost host;
  show(host);
  CwLinkButton link;
  const HWND button = CreateWindowExW(0, L"BUTTON", L"Exit Quillora", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 60,
                                      160, 24, host, reinterpret_cast<HMENU>(2062), nullptr, nullptr);
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(link.SubclassWindow(button));
  link.SetFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  // The colour most of the text's pixels have (0xRRGGBB), or the back's when none differ.
  const auto textColour = [&](UINT state) {
    CVkBitmap item;
    EXPECT_TRUE(item.create(32, 160, 24));
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = 2062;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = state;
    dis.hwndItem = button;
    dis.hDC = item.dc();
    dis.rcItem = RECT{0, 0, 160, 24};
    link.DrawItem(&dis);
    GdiFlush();
    // The button keeps its colour as a COLORREF, with red in the low byte, while pixelAt returns
    // 0xRRGGBB, so one has to be converted before they can be compared.
    const uint32_t back = testsupport::rgbOf(link.backColor);
    std::map<uint32_t, int> counts;
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 160; ++x) {
        const uint32_t pixel = testsupport::pixelAt(item, x, y);
        if (pixel != back) ++counts[pixel];
      }
    }
    uint32_t most = back;
    int mostCount = 0;
    for (const auto& [colour, count] : counts) {
      // Smoothed edges spread over many blends, so the most frequent colour is taken as the text's
      // own. On a tie the lower value stays, since the map runs upwards and only a larger count
      // replaces it.
      if (count > mostCount) most = colour, mostCount = count;
    }
    return most;
  };
  // The way back to a COLORREF, which contrastRatio takes: 0x112233 becomes RGB(0x11, 0x22, 0x33).
  const auto colourRef = [](uint32_t rgb) { return RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF); };
  struct Case {
    const char* what;
    COLORREF back;
  };
  const Case kCases[] = {{"the button face", GetSysColor(COLOR_BTNFACE)},
                         {"a settings page's light grey", RGB(245, 245, 245)},
                         {"white", RGB(255, 255, 255)}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    link.backColor = c.back;
    uint32_t enabled = 0;
    for (const BOOL hover : {FALSE, TRUE}) {
      SCOPED_TRACE(hover ? "hovered" : "resting");
      link.hover = hover;
      const uint32_t text = textColour(0);
      ASSERT_NE(text, testsupport::rgbOf(c.back)) << "the text is drawn";
      EXPECT_GE(quillora::gui::contrastRatio(colourRef(text), c.back), quillora::gui::kReadableContrast)
          << std::hex << "text " << text << " on " << testsupport::rgbOf(c.back);
      // The resting colour is kept for the comparison with the disabled text, which is also drawn
      // without hover.
      if (!hover) enabled = text;
    }
    link.hover = FALSE;
    const uint32_t disabled = textColour(ODS_DISABLED);
    // Disabled text only has to be visible and different from the link; the readable contrast is
    // not asked of it.
    EXPECT_NE(disabled, testsupport::rgbOf(c.back)) << "the disabled text is drawn";
    EXPECT_NE(disabled, enabled) << "the disabled text looks like the link";
  }
  link.DestroyWindow();
}

}  // namespace
}  // namespace platform_windows
