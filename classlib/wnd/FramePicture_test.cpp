// A frame as a user sees it: a caption with the title form, a tool bar on top whose
// buttons the idle pass enabled and disabled, a status bar at the bottom and the view
// drawing between them. Read back from the screen and compared with its reference
// picture; saved as "frame_layout.png" in the working folder for a person to look at.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>

#include "classlib/wnd/CBitmap.h"
#include "classlib/wnd/CCmdUI.h"
#include "classlib/wnd/CWinThread.h"
#include "classlib/wnd/FrameTestSupport.h"
#include "classlib/wnd/WndTestSupport.h"
#include "platform_windows/gdi/ScreenPictureTestSupport.h"
#include "testdata/wnd_test_ids.h"

namespace {

constexpr char kPngName[] = "frame_layout.png";
constexpr COLORREF kToolBar = RGB(70, 110, 180);
constexpr COLORREF kStatusBar = RGB(230, 200, 90);
constexpr COLORREF kPage = RGB(250, 250, 240);
constexpr COLORREF kInk = RGB(40, 150, 90);

// A page with a green frame and the number of times it was drawn.
class PageView : public CView {
 public:
  int draws = 0;

 protected:
  void OnDraw(CDC* dc) override {
    ++draws;
    CRect client;
    GetClientRect(&client);
    HBRUSH page = CreateSolidBrush(kPage);
    HBRUSH ink = CreateSolidBrush(kInk);
    dc->FillRect(client, page);
    CRect edge = client;
    edge.DeflateRect(12, 12);
    for (int i = 0; i < 3; ++i, edge.DeflateRect(1, 1)) dc->FrameRect(edge, ink);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(kInk);
    dc->DrawText(L"CView::OnDraw", -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    DeleteObject(page);
    DeleteObject(ink);
  }
  void OnCopy() {}
  void OnUpdateCopy(CCmdUI* ui) { ui->Enable(TRUE); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(PageView, CView)
  ON_COMMAND(ID_EDIT_COPY, &PageView::OnCopy)
  ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, &PageView::OnUpdateCopy)
END_MESSAGE_MAP()

TEST(FramePicture, TopAndBottomBarsAndTheViewAsShown) {
  testsupport::TestFrame frame;
  testsupport::ColourBar toolBar{32, kToolBar};
  testsupport::ColourBar statusBar{22, kStatusBar};
  PageView view;
  HWND copy = nullptr, save = nullptr;
  frame.children = [&](testsupport::TestFrame& f) {
    if (!toolBar.Make(CBRS_TOP, &f, AFX_IDW_TOOLBAR) || !statusBar.Make(CBRS_BOTTOM, &f, AFX_IDW_TOOLBAR + 1)) {
      return false;
    }
    const auto make = [&](const wchar_t* text, UINT id, int x) {
      return CreateWindowExW(0, L"BUTTON", text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, x, 4, 70, 24, toolBar,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    };
    copy = make(L"Copy", ID_EDIT_COPY, 4);
    save = make(L"Save", ID_FILE_SAVE, 78);
    return copy && save &&
           view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(), &f, AFX_IDW_PANE_FIRST);
  };
  // On top and in the display's upper right, alone on the desktop (DESKTOP).
  ASSERT_TRUE(frame.LoadFrame(IDR_FRAME, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | FWS_ADDTOTITLE | FWS_PREFIXTITLE))
      << "no window: is DISPLAY set?";
  frame.ModifyStyleEx(0, WS_EX_TOPMOST);
  frame.SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  frame.SetDocumentPath(L"C:\\lessons\\fractions.pdf");
  frame.Place(820, 60, 400, 260);
  CWinThread thread;
  thread.m_pMainWnd = &frame;
  frame.InitialUpdateFrame(TRUE);
  frame.SetForegroundWindow();
  ASSERT_TRUE(testsupport::pumpUntil([&] { return GetForegroundWindow() == frame.GetSafeHwnd(); }))
      << "the frame did not become the foreground window";
  // Wine can leave the caption drawn inactive though the window has the activation.
  frame.SendMessage(WM_NCACTIVATE, TRUE, 0);
  thread.OnIdle(0);
  frame.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  testsupport::pumpFor(500);

  EXPECT_EQ(frame.GetWindowText(), CString(L"fractions - Lesson Board"));
  EXPECT_TRUE(IsWindowEnabled(copy)) << "the view handles copy";
  EXPECT_FALSE(IsWindowEnabled(save)) << "nobody handles save";
  EXPECT_GE(view.draws, 1);

  CRect shown;
  frame.GetWindowRect(&shown);
  CBitmap shot;
  void* bits = nullptr;
  ASSERT_TRUE(shot.CreateDIBSection32(shown.Width(), shown.Height(), &bits));
  {
    CDC target;
    ASSERT_TRUE(target.CreateCompatibleDC(nullptr));
    target.SelectObject(shot);
    HDC screen = GetDC(nullptr);
    ASSERT_TRUE(target.BitBlt(0, 0, shown.Width(), shown.Height(), screen, shown.left, shown.top, SRCCOPY));
    ReleaseDC(nullptr, screen);
  }
  GdiFlush();
  // Client points read back, as 0xRRGGBB.
  const auto at = [&](int x, int y) {
    CPoint p(x, y);
    frame.ClientToScreen(&p);
    return static_cast<uint32_t*>(bits)[(p.y - shown.top) * shown.Width() + (p.x - shown.left)] & 0xFFFFFF;
  };
  const auto rgb = [](COLORREF c) { return (uint32_t{GetRValue(c)} << 16) | (GetGValue(c) << 8) | GetBValue(c); };
  // One line between each bar and the view: the bar's border, with the view's border
  // lying on it.
  EXPECT_EQ(at(390, 10), rgb(kToolBar));
  EXPECT_EQ(at(390, 31), rgb(kToolBar)) << "the tool bar ends above its border";
  EXPECT_NE(at(390, 32), rgb(kToolBar));
  EXPECT_NE(at(390, 32), rgb(kPage));
  EXPECT_EQ(at(390, 33), rgb(kPage)) << "the view's client area starts below the border";
  EXPECT_EQ(at(14, 45), rgb(kInk)) << "the view's drawing starts 12 pixels into its client area";
  EXPECT_EQ(at(390, 236), rgb(kPage));
  EXPECT_NE(at(390, 237), rgb(kPage));
  EXPECT_NE(at(390, 237), rgb(kStatusBar));
  EXPECT_EQ(at(390, 238), rgb(kStatusBar));
  EXPECT_EQ(at(390, 259), rgb(kStatusBar));

  DeleteFileA(kPngName);
  EXPECT_TRUE(platform_windows::testsupport::looksLikeReference(static_cast<HBITMAP>(shot), kPngName));
}

}  // namespace
