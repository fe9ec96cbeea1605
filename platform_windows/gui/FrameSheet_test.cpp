// What a user sees of the drawn frame: a framed window and a framed dialog in both
// reading orders, printed into one sheet saved as "framed_windows.png" in the working
// folder for a person to look at; and the caption's gradient read back from the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "classlib/wnd/WndTestSupport.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/gdi/ScreenPictureTestSupport.h"
#include "platform_windows/gui/CQuilloraDialog.h"
#include "platform_windows/gui/CQuilloraWindow.h"
#include "platform_windows/gui/GuiTestSupport.h"
#include "platform_windows/text/LanguageText.h"
#include "testdata/gui_test_ids.h"

namespace platform_windows {
namespace {

using testsupport::TestEnvironment;

constexpr char kPngName[] = "framed_windows.png";
constexpr UINT kNextStep = WM_APP + 10;

class SampleWindow : public CQuilloraWindow {
 public:
  void close() override { DestroyWindow(); }
  COLORREF getBackgroundColor() override { return RGB(0xCC, 0xCC, 0xCC); }
  void paintClient(CDC* dc, RECT content) override {
    dc->FillSolidRect(content, RGB(250, 250, 246));
    CRect inner(content);
    inner.DeflateRect(12, 12);
    dc->FillSolidRect(inner, RGB(225, 235, 245));
    dc->SetBkMode(TRANSPARENT);
    dc->DrawText(L"contentRect", -1, &inner, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
};

class SheetContent : public CChildDialog {
 public:
  SheetContent() : CChildDialog(IDD_FRAMED) {}
  std::function<void(SheetContent&)> whenUp;

 protected:
  BOOL OnInitDialog() override {
    CChildDialog::OnInitDialog();
    SetDlgItemText(IDC_NAME, L"Quillora");
    PostMessage(kNextStep);
    return TRUE;
  }
  LRESULT OnNextStep(WPARAM, LPARAM) {
    if (whenUp) whenUp(*this);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SheetContent, CChildDialog)
  ON_MESSAGE(kNextStep, &SheetContent::OnNextStep)
END_MESSAGE_MAP()

Gdiplus::Bitmap* makeIcon() {
  auto* icon = new Gdiplus::Bitmap(32, 32, PixelFormat32bppARGB);
  Gdiplus::Graphics g(icon);
  g.Clear(Gdiplus::Color(0, 0, 0, 0));
  Gdiplus::SolidBrush orange(Gdiplus::Color(255, 240, 150, 30));
  g.FillEllipse(&orange, 2, 2, 28, 28);
  return icon;
}

class FrameSheetTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(gdiplus_.ok()); }
  void TearDown() override { LoadLanguage(L"EN_US"); }

  // A framed window with an icon and a lit close (or, right to left, minimize) button.
  bool renderWindow(bool rtl, CVkBitmap& out) {
    SampleWindow window;
    window.setEnvironment(&env_);
    window.setIcon(makeIcon());
    const wchar_t* title = rtl ? L"\x0646\x0627\x0641\x0630\x0629 Quillora" : L"Quillora framed window";
    if (!window.CreateEx(0, nullptr, title, WS_OVERLAPPEDWINDOW, ::testsupport::shownArea(360, 220), nullptr, 0)) {
      return false;
    }
    window.ShowWindow(SW_SHOWNOACTIVATE);
    CRect client;
    window.GetClientRect(&client);
    window.ClientToScreen(&client);
    const int c = window.captionHeight();
    const POINT over = {rtl ? client.left + 5 * c : client.right - c, client.top + c / 2 + 2};
    env_.cursor = over;
    window.SendMessage(WM_NCMOUSEMOVE, HTOBJECT, MAKELPARAM(over.x, over.y));
    env_.tick += 200;
    window.SendMessage(WM_TIMER, QuilloraGUIWin::kFrameTimerId);
    return testsupport::renderWindow(window, out);
  }

  // The framed dialog, printed while it runs.
  bool renderDialog(CVkBitmap& out) {
    auto* content = new SheetContent;
    CQuilloraDialog frame(content);
    frame.setEnvironment(&env_);
    bool rendered = false;
    content->whenUp = [&](SheetContent& c) {
      rendered = testsupport::renderWindow(frame, out);
      c.PostMessage(WM_COMMAND, IDCANCEL);
    };
    return frame.DoModal() == IDCANCEL && rendered;
  }

  GdiplusSession gdiplus_;
  TestEnvironment env_;
};

TEST_F(FrameSheetTest, FramedWindowAndDialogInBothReadingOrdersAreSavedAsPng) {
  CVkBitmap shots[4];
  ASSERT_TRUE(LoadLanguage(L"EN_US"));
  ASSERT_TRUE(renderWindow(false, shots[0])) << "no window: is DISPLAY set?";
  ASSERT_TRUE(renderDialog(shots[1]));
  ASSERT_TRUE(LoadLanguage(L"AR_AE"));
  ASSERT_TRUE(renderWindow(true, shots[2]));
  ASSERT_TRUE(renderDialog(shots[3]));

  constexpr int kGap = 16;
  const int cellWidth = std::max(shots[0].width(), shots[1].width());
  const int cellHeight = std::max({shots[0].height(), shots[1].height(), shots[2].height(), shots[3].height()});
  CVkBitmap sheet;
  ASSERT_TRUE(sheet.create(32, 2 * cellWidth + 3 * kGap, 2 * cellHeight + 3 * kGap));
  std::memset(sheet.bits(), 0x60, static_cast<size_t>(sheet.stride()) * sheet.height());
  for (int i = 0; i < 4; ++i) {
    testsupport::paste(sheet, shots[i], kGap + (i % 2) * (cellWidth + kGap), kGap + (i / 2) * (cellHeight + kGap));
  }

  // Left to right the lit close button sits at the right end of the caption, right to
  // left the lit minimize button near the left end.
  const auto red = [](uint32_t p) { return ((p >> 16) & 0xFF) > 150 && ((p >> 8) & 0xFF) < 80; };
  const CVkBitmap& ltr = shots[0];
  const CVkBitmap& rtl = shots[2];
  EXPECT_TRUE(red(testsupport::pixelAt(ltr, ltr.width() - 12, 8)))
      << std::hex << testsupport::pixelAt(ltr, ltr.width() - 12, 8);
  EXPECT_FALSE(red(testsupport::pixelAt(rtl, rtl.width() - 12, 8)));
  EXPECT_TRUE(testsupport::looksLikeReference(sheet.bitmap(), kPngName));
}

TEST_F(FrameSheetTest, CaptionGradientRunsFromTopToBottomOfTheBandOnTheScreen) {
  SampleWindow window;
  window.setEnvironment(&env_);
  // On top, at the display's right edge above the control sheet (lower right): clear of
  // the canvas sheet (top left), the menu test's menus (top right, from x 660) and the
  // windows other tests show (lower left). No title: the caption is gradient only.
  ASSERT_TRUE(window.CreateEx(WS_EX_TOPMOST, nullptr, L"", WS_POPUP | WS_CAPTION | WS_SYSMENU,
                              CRect(1160, 150, 1275, 260), nullptr, 0))
      << "no window: is DISPLAY set?";
  window.ShowWindow(SW_SHOWNOACTIVATE);
  window.UpdateWindow();
  window.paintFrame();
  GdiFlush();

  CRect client;
  window.GetClientRect(&client);
  window.ClientToScreen(&client);
  CRect content = window.contentRect();
  window.ClientToScreen(&content);
  const int band = content.top - client.top;
  ASSERT_GT(band, 4);
  // Between the title's place and the close button.
  const int x = client.left + 30;
  struct Row {
    const char* what;
    int y;
  };
  for (const Row row : {Row{"top of the gradient", client.top + 1}, Row{"bottom of the band", content.top - 1}}) {
    SCOPED_TRACE(row.what);
    ASSERT_EQ(WindowFromPoint(POINT{x, row.y}), window.GetSafeHwnd()) << "another window covers the caption";
    HDC screen = GetDC(nullptr);
    const COLORREF seen = GetPixel(screen, x, row.y);
    ReleaseDC(nullptr, screen);
    // The gradient from 0x50C080 at the band's top to 0x286040 at its bottom, taken at
    // the row's centre; the picture starts one row below the client's first.
    const double t = (row.y - client.top - 1 + 0.5) / band;
    const auto lerp = [&](int from, int to) { return static_cast<int>(std::lround(from + (to - from) * t)); };
    EXPECT_NEAR(GetRValue(seen), lerp(0x50, 0x28), 3);
    EXPECT_NEAR(GetGValue(seen), lerp(0xC0, 0x60), 3);
    EXPECT_NEAR(GetBValue(seen), lerp(0x80, 0x40), 3);
  }
}

}  // namespace
}  // namespace platform_windows
