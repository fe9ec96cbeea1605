// Framed dialogs from a windres-compiled DIALOGEX template under Wine: the content's
// child style, the frame's template without items, the content placed below the drawn
// caption and ending the frame with Enter or Escape, the font following the DPI of the
// owner's monitor, and templates that are missing or of the old form refused.
#include "platform_windows/gui/CQuilloraDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "classlib/wnd/CWinApp.h"
#include "classlib/wnd/WndTestSupport.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/gui/CQuilloraWindow.h"
#include "platform_windows/gui/GuiTestSupport.h"
#include "testdata/gui_test_ids.h"

namespace platform_windows {
namespace {

constexpr UINT kNextStep = WM_APP + 10;

// Content that plays test steps once it is up, one per kNextStep.
class StepContent : public CChildDialog {
 public:
  explicit StepContent(UINT id) : CChildDialog(id) {}
  std::vector<std::function<void(StepContent&)>> steps;
  void next() { PostMessage(kNextStep); }

 protected:
  BOOL OnInitDialog() override {
    CChildDialog::OnInitDialog();
    next();
    return TRUE;
  }
  LRESULT OnNextStep(WPARAM, LPARAM) {
    if (step_ < steps.size()) steps[step_++](*this);
    return 0;
  }
  DECLARE_MESSAGE_MAP()

 private:
  size_t step_ = 0;
};

BEGIN_MESSAGE_MAP(StepContent, CChildDialog)
  ON_MESSAGE(kNextStep, &StepContent::OnNextStep)
END_MESSAGE_MAP()

// The font height a window uses.
int fontHeight(HWND window) {
  LOGFONTW font = {};
  const auto handle = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
  if (!handle || !GetObjectW(handle, sizeof font, &font)) return 0;
  return font.lfHeight;
}

int childCount(HWND window) {
  int count = 0;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) ++count;
  return count;
}

// The owner the dialogs centre over.
class OwnerWindow : public CQuilloraWindow {
 public:
  void close() override { DestroyWindow(); }
};

class FramedDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(gdiplus_.ok()); }

  GdiplusSession gdiplus_;
  testsupport::TestEnvironment env_;
};

TEST_F(FramedDialogTest, TheContentIsTheTemplateAsAChildAndTheFrameTheTemplateWithoutItems) {
  auto* content = new StepContent(IDD_FRAMED);
  // Every frame bit dropped, DS_CENTER and the font kept, child and visible added.
  EXPECT_EQ(content->childTemplate.style(), static_cast<DWORD>(WS_CHILD | WS_VISIBLE | DS_SETFONT | DS_CENTER));
  EXPECT_EQ(content->childTemplate.itemCount(), 4);

  CQuilloraDialog frame(content);
  frame.setEnvironment(&env_);
  EXPECT_EQ(frame.getFrameTemplate().itemCount(), 0);
  EXPECT_EQ(frame.getFrameTemplate().style() & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));

  struct Seen {
    int frameChildren = 0, contentChildren = 0, labelFont = 0;
    CString caption;
    CRect contentPlace, contentRect;
    bool parentIsFrame = false;
  } seen;
  content->steps.push_back([&](StepContent& c) {
    const HWND frameWindow = c.GetParent();
    seen.parentIsFrame = frameWindow == frame.GetSafeHwnd();
    seen.frameChildren = childCount(frameWindow);
    seen.contentChildren = childCount(c);
    seen.labelFont = fontHeight(c.GetDlgItem(IDC_LABEL));
    seen.caption = frame.GetWindowText();
    c.GetWindowRect(&seen.contentPlace);
    MapWindowPoints(nullptr, frameWindow, reinterpret_cast<POINT*>(&seen.contentPlace), 2);
    seen.contentRect = frame.contentRect();
    // Enter in the content's edit: the default button ends the frame.
    PostMessageW(c.GetDlgItem(IDC_NAME), WM_KEYDOWN, VK_RETURN, 1);
  });
  EXPECT_EQ(frame.DoModal(), IDOK);
  EXPECT_TRUE(seen.parentIsFrame);
  EXPECT_EQ(seen.frameChildren, 1) << "the frame shows the content only";
  EXPECT_EQ(seen.contentChildren, 4);
  EXPECT_EQ(seen.caption, CString(L"Framed dialog"));
  EXPECT_EQ(seen.contentPlace, seen.contentRect) << "the content fills the area below the caption";
  EXPECT_GT(seen.contentRect.top, 0);
  EXPECT_EQ(seen.labelFont, 14) << "14 pixels at 96 DPI";
}

TEST_F(FramedDialogTest, EscapeInTheContentCancelsTheFrame) {
  auto* content = new StepContent(IDD_FRAMED);
  content->steps.push_back([](StepContent& c) { PostMessageW(c.GetDlgItem(IDC_NAME), WM_KEYDOWN, VK_ESCAPE, 1); });
  CQuilloraDialog frame(content);
  frame.setEnvironment(&env_);
  EXPECT_EQ(frame.DoModal(), IDCANCEL);
}

TEST_F(FramedDialogTest, OnAnOwnerOfAnotherDpiTheDialogIsRescaledBeforeItShowsAndItsFontFollows) {
  CWinApp app(L"FramedDialogTest");
  // The owner stays at 96 DPI on its own.
  testsupport::TestEnvironment ownerEnvironment;
  OwnerWindow owner;
  owner.setEnvironment(&ownerEnvironment);
  ASSERT_TRUE(
      owner.CreateEx(0, nullptr, L"Owner", WS_OVERLAPPEDWINDOW, ::testsupport::shownArea(500, 330), nullptr, 0));
  app.m_pMainWnd = &owner;
  // The template's size at 96 DPI, from a frame shown there.
  CSize size96;
  {
    auto* content = new StepContent(IDD_FRAMED);
    CQuilloraDialog frame(content);
    frame.setEnvironment(&env_);
    content->steps.push_back([&](StepContent& c) {
      CRect r;
      frame.GetWindowRect(&r);
      size96 = r.Size();
      c.PostMessage(WM_COMMAND, IDCANCEL);
    });
    ASSERT_EQ(frame.DoModal(), IDCANCEL);
  }

  auto* content = new StepContent(IDD_FRAMED);
  CQuilloraDialog frame(content);
  frame.setEnvironment(&env_);
  // The primary monitor at 96 DPI, the owner's at 144.
  env_.dpi = 144;
  CRect shown;
  int labelFont = 0;
  content->steps.push_back([&](StepContent& c) {
    frame.GetWindowRect(&shown);
    labelFont = fontHeight(c.GetDlgItem(IDC_LABEL));
    c.PostMessage(WM_COMMAND, IDOK);
  });
  EXPECT_EQ(frame.DoModal(), IDOK);
  EXPECT_EQ(frame.dpiY(), 144u);
  EXPECT_EQ(shown.Width(), size96.cx * 3 / 2);
  EXPECT_EQ(shown.Height(), size96.cy * 3 / 2);
  CRect ownerRect;
  owner.GetWindowRect(&ownerRect);
  EXPECT_NEAR(shown.CenterPoint().x, ownerRect.CenterPoint().x, 1) << "centred over the owner";
  EXPECT_NEAR(shown.CenterPoint().y, ownerRect.CenterPoint().y, 1);
  EXPECT_EQ(labelFont, 21) << "14 x 144 / 96";
  app.m_pMainWnd = nullptr;
}

TEST_F(FramedDialogTest, AMissingOrOldFormTemplateIsRefusedAndNothingOpens) {
  struct Case {
    const char* what;
    UINT id;
    const wchar_t* trace;
  };
  const Case kCases[] = {
      {"missing", IDD_MISSING, L"no such resource"},
      {"old form", IDD_FRAMED_OLD, L"not a DIALOGEX"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ::testsupport::TraceRecorder traces;
    auto* content = new StepContent(c.id);
    EXPECT_TRUE(content->childTemplate.empty());
    CQuilloraDialog frame(content);
    bool opened = false;
    content->steps.push_back([&](StepContent& s) {
      opened = true;
      s.PostMessage(WM_COMMAND, IDCANCEL);
    });
    EXPECT_EQ(frame.DoModal(), -1);
    EXPECT_FALSE(opened);
    EXPECT_EQ(frame.GetSafeHwnd(), nullptr);
    EXPECT_TRUE(traces.contains(c.trace));
    EXPECT_TRUE(traces.contains(L"does not open"));
  }
  // No content at all.
  CQuilloraDialog empty(nullptr);
  EXPECT_EQ(empty.DoModal(), -1);
}

}  // namespace
}  // namespace platform_windows
