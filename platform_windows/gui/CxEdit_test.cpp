// The windowless text field under Wine in a real framed window: the popup edit box it
// opens (by a click or beginEdit), the field following the typing with EN_CHANGE, the
// edit ended with Enter or Escape (code 0, once), the cue text, the height it measures,
// and an edit box that cannot be made. Keys are posted to the real edit control. These
// tests run alone: a window that another test activates would close the edit box.
#include "platform_windows/gui/CxEdit.h"

#include <gtest/gtest.h>

#include <vector>

#include "classlib/wnd/WndTestSupport.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/gui/GuiTestSupport.h"

namespace platform_windows {
namespace {

using testsupport::ControlHost;

// The id the field posts its commands under; codes() filters the host's record by it.
constexpr int kId = 3100;

// Holds GDI+ and the test environment for the length of a test, and gives the tests helpers to
// show a field, type into its box and read back the notification codes.
class EditTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(gdiplus_.ok()); }
  // Drains messages still queued, such as posted commands, so they do not run into the next test.
  void TearDown() override { testsupport::dispatchPending(); }

  // Puts the field at 20, 60 with a size of 240 by 40 in a framed host. RDW_UPDATENOW paints
  // before returning, so draw has already measured the field when the test goes on.
  void show(ControlHost& host, CxEdit& field) {
    host.place(field, kId, CRect(20, 60, 260, 100));
    host.setEnvironment(&env_);
    ASSERT_TRUE(host.CreateEx(0, nullptr, L"Edit", WS_OVERLAPPEDWINDOW, ::testsupport::shownArea(420, 200), nullptr, 0))
        << "no window: is DISPLAY set?";
    host.ShowWindow(SW_SHOW);
    host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
  // Posts characters to the open box's edit control, then a key.
  static void type(CxEdit& field, const wchar_t* typed, WPARAM key = 0) {
    // Messages are posted rather than sent, because PreTranslateMessage sees what a message loop
    // takes from the queue. Characters go in as WM_CHAR alone, so the key argument is the one
    // WM_KEYDOWN posted.
    const HWND edit = field.editControl();
    ASSERT_NE(edit, nullptr);
    for (const wchar_t* c = typed; *c; ++c) PostMessageW(edit, WM_CHAR, *c, 1);
    if (key) PostMessageW(edit, WM_KEYDOWN, key, 1);
  }
  // The codes in the order the host recorded them, so a test can check sequence and count
  // together.
  static std::vector<UINT> codes(const ControlHost& host) {
    std::vector<UINT> found;
    for (const auto& c : host.commandsOf(kId)) found.push_back(c.code);
    return found;
  }

  GdiplusSession gdiplus_;
  testsupport::TestEnvironment env_;
};

TEST_F(EditTest, TheFieldFollowsTheTypingAndEscapeEndsTheEditOnce) {
  ControlHost host;
  CxEdit field;
  show(host, field);
  testsupport::LogRecorder log;
  field.beginEdit();
  ASSERT_NE(field.editBoxWindow(), nullptr);
  EXPECT_TRUE(log.contains("xEdit: OnCreate"));
  const HWND box = field.editBoxWindow();
  field.beginEdit();
  EXPECT_EQ(field.editBoxWindow(), box) << "open already";

  std::vector<CString> seen;
  // Reads the text when the command arrives. The commands are posted, so the test waits for the
  // one after A before typing B; otherwise both could find AB.
  host.onCommand = [&](const ControlHost::Command&) { seen.push_back(field.getText()); };
  type(field, L"A");
  ASSERT_TRUE(testsupport::dispatchUntil([&] { return seen.size() == 1; }));
  type(field, L"B");
  ASSERT_TRUE(testsupport::dispatchUntil([&] { return seen.size() == 2; }));
  EXPECT_EQ(seen, (std::vector<CString>{CString(L"A"), CString(L"AB")})) << "each change, as it is typed";
  type(field, L"", VK_ESCAPE);
  ASSERT_TRUE(testsupport::dispatchUntil([&] { return field.editBoxWindow() == nullptr; }));
  // One more round of the queue, so that a second end command, if there were one, would show up in
  // the codes below.
  testsupport::dispatchPending();
  EXPECT_EQ(codes(host), (std::vector<UINT>{EN_CHANGE, EN_CHANGE, 0}));
  // Escape does not bring back the text from before the edit: the field took over AB as it was
  // typed.
  EXPECT_EQ(field.getText(), CString(L"AB"));
  EXPECT_TRUE(log.contains("xEdit: OnDestroy"));
}

TEST_F(EditTest, AClickOpensTheBoxAndEnterEndsTheEditOnce) {
  ControlHost host;
  CxEdit field;
  field.setText(L"old");
  show(host, field);
  // A point well inside the field: 30 right and 10 down from its corner, at 50, 70 in client
  // coordinates.
  const LPARAM inside = MAKELPARAM(field.rect.left + 30, field.rect.top + 10);
  host.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, inside);
  EXPECT_EQ(host.capturedControl(), &field);
  host.SendMessage(WM_LBUTTONUP, 0, inside);
  // The release handler gives the capture back before it opens the box.
  EXPECT_EQ(host.capturedControl(), nullptr);
  ASSERT_NE(field.editBoxWindow(), nullptr);
  // The whole text is selected: typing replaces it.
  type(field, L"new", VK_RETURN);
  ASSERT_TRUE(testsupport::dispatchUntil([&] { return field.editBoxWindow() == nullptr; }));
  testsupport::dispatchPending();
  EXPECT_EQ(field.getText(), CString(L"new"));
  EXPECT_EQ(codes(host), (std::vector<UINT>{0, EN_CHANGE, EN_CHANGE, EN_CHANGE, 0}))
      << "the release, three changes, one end";
}

TEST_F(EditTest, TheBoxLosingTheActivationEndsTheEdit) {
  ControlHost host;
  CxEdit field;
  show(host, field);
  field.beginEdit();
  type(field, L"Key");
  // Lets the three characters through first, so their changes are recorded ahead of the end.
  testsupport::dispatchPending();
  // Sent directly, so OnActivate has run commit by the time this returns; the window itself goes
  // when the posted WM_CLOSE is dispatched.
  SendMessageW(field.editBoxWindow(), WM_ACTIVATE, WA_INACTIVE, 0);
  ASSERT_TRUE(testsupport::dispatchUntil([&] { return field.editBoxWindow() == nullptr; }));
  testsupport::dispatchPending();
  EXPECT_EQ(codes(host), (std::vector<UINT>{EN_CHANGE, EN_CHANGE, EN_CHANGE, 0}));
}

TEST_F(EditTest, TheCueTextShowsGreyWhileEmptyAndTheHeightComesFromTheFont) {
  ControlHost host;
  CxEdit field;
  field.setCueText(L"Computer name");
  show(host, field);
  // Repaints the host, renders it to a bitmap and counts the pixels of exactly this colour in the
  // field. Blended pixels at the edges of letters do not match, hence the low threshold of 10
  // below.
  const auto countColour = [&](uint32_t colour) {
    host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    CVkBitmap shot;
    EXPECT_TRUE(testsupport::renderWindow(host, shot));
    // The picture covers the whole window while field.rect is in client coordinates, so the client
    // origin is added to each pixel position.
    const POINT origin = clientOriginInWindow(host);
    int count = 0;
    // Inside the frame.
    for (int y = field.rect.top + 2; y < field.rect.top + field.measuredHeight - 2; ++y) {
      for (int x = field.rect.left + 2; x < field.rect.right - 2; ++x) {
        count += testsupport::pixelAt(shot, origin.x + x, origin.y + y) == colour;
      }
    }
    return count;
  };
  EXPECT_GT(countColour(0x888888), 10);
  // The scan leaves out the two outermost pixels on each side, so the black frame does not count
  // as text.
  EXPECT_EQ(countColour(0x000000), 0);
  field.setText(L"Board");
  EXPECT_EQ(countColour(0x888888), 0);
  EXPECT_GT(countColour(0x000000), 10);

  LOGFONTW font;
  host.getCaptionFont(&font);
  // The same weight draw uses, as the height of A has to come from an equal font.
  font.lfWeight = FW_SEMIBOLD;
  HDC screen = GetDC(nullptr);
  HFONT made = CreateFontIndirectW(&font);
  HGDIOBJ previous = SelectObject(screen, made);
  SIZE a;
  GetTextExtentPoint32W(screen, L"A", 1, &a);
  SelectObject(screen, previous);
  DeleteObject(made);
  ReleaseDC(nullptr, screen);
  // Integer division rounds the half down: an A 17 high gives 17 + 8 = 25, not the 40 the field
  // was placed with.
  EXPECT_EQ(field.measuredHeight, a.cy + a.cy / 2) << "whatever rectangle it is given";
  // The width, unlike the height, is taken from the rectangle: 260 - 20.
  EXPECT_EQ(field.measuredWidth, 240);
}

TEST_F(EditTest, AnEditBoxThatCannotBeMadeIsTraced) {
  ControlHost host;
  CxEdit field;
  show(host, field);
  testsupport::LogRecorder log;
  {
    // Limited to this block, so window creation is refused just for the beginEdit call.
    testsupport::RefuseWindows refuse;
    field.beginEdit();
  }
  EXPECT_EQ(field.editBoxWindow(), nullptr);
  EXPECT_TRUE(log.contains("xEdit: Creating fail"));
}

}  // namespace
}  // namespace platform_windows
