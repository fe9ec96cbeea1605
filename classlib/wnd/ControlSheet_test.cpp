// A window under the test display with a menu bar, a painted area that uses every GDI
// wrapper and a PNG picture, and a frameless dialog holding one of every wrapped control
// (push, owner-drawn, check and radio buttons, group box, static text, single- and
// multi-line edits, combo box, tab control, slider). The window is read back from the
// screen and compared with its reference picture; it is saved as "control_sheet.png" in
// the working folder for a person to look at.
#include <windows.h>
// PROPID for GDI+, which the lean windows.h leaves out.
#include <objidl.h>

#include <gdiplus.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "classlib/wnd/CBitmap.h"
#include "classlib/wnd/CBrush.h"
#include "classlib/wnd/CButton.h"
#include "classlib/wnd/CComboBox.h"
#include "classlib/wnd/CDataExchange.h"
#include "classlib/wnd/CDialog.h"
#include "classlib/wnd/CEdit.h"
#include "classlib/wnd/CFont.h"
#include "classlib/wnd/CImage.h"
#include "classlib/wnd/CPaintDC.h"
#include "classlib/wnd/CPen.h"
#include "classlib/wnd/CSliderCtrl.h"
#include "classlib/wnd/CStatic.h"
#include "classlib/wnd/CTabCtrl.h"
#include "classlib/wnd/WndTestSupport.h"
#include "platform_windows/gdi/ScreenPictureTestSupport.h"
#include "testdata/wnd_test_ids.h"

namespace {

constexpr char kPngName[] = "control_sheet.png";
constexpr COLORREF kOwnerDrawnFace = RGB(40, 150, 90);

// Draws itself: a green rounded face with white text, darker while pushed.
class OwnerDrawnButton : public CButton {
 public:
  void DrawItem(LPDRAWITEMSTRUCT item) override {
    CDC dc(item->hDC);
    CBrush face;
    CPen edge;
    face.CreateSolidBrush((item->itemState & ODS_SELECTED) ? RGB(20, 100, 60) : kOwnerDrawnFace);
    edge.CreatePen(PS_SOLID, 1, RGB(10, 60, 30));
    dc.SelectObject(face);
    dc.SelectObject(edge);
    dc.RoundRect(item->rcItem, 8, 8);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(255, 255, 255));
    CRect text(item->rcItem);
    wchar_t caption[64] = L"";
    ::GetWindowTextW(item->hwndItem, caption, 64);
    dc.DrawText(caption, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
};

// The sheet of controls, each bound to its wrapper.
class SheetDialog : public CDialog {
 public:
  CButton group, push, check, radio;
  OwnerDrawnButton ownerDrawn;
  CStatic label;
  CEdit name, notes;
  CComboBox combo;
  CTabCtrl tab;
  CSliderCtrl slider;

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, IDC_GROUP, group);
    DDX_Control(dx, IDC_PUSH, push);
    DDX_Control(dx, IDC_OWNERDRAW, ownerDrawn);
    DDX_Control(dx, IDC_CHECK, check);
    DDX_Control(dx, IDC_RADIO2, radio);
    DDX_Control(dx, IDC_LABEL, label);
    DDX_Control(dx, IDC_NAME, name);
    DDX_Control(dx, IDC_MULTILINE, notes);
    DDX_Control(dx, IDC_COMBO, combo);
    DDX_Control(dx, IDC_TAB, tab);
    DDX_Control(dx, IDC_SLIDER, slider);
  }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    check.SetCheck(BST_CHECKED);
    radio.SetCheck(BST_CHECKED);
    label.SetWindowText(L"CStatic: a label");
    name.SetWindowText(L"CEdit: Quillora 3");
    notes.SetWindowText(L"Line 1: multi-line edit\r\nLine 2\r\nLine 3\r\nLine 4\r\nLine 5\r\nLine 6");
    notes.LineScroll(2);
    for (const wchar_t* item : {L"CComboBox: pens", L"Markers", L"Erasers"}) combo.AddString(item);
    combo.SetCurSel(0);
    tab.InsertItem(0, L"CTabCtrl: General");
    tab.InsertItem(1, L"Pictures");
    tab.InsertItem(2, L"Network");
    tab.SetCurSel(1);
    slider.SetRange(0, 20, TRUE);
    slider.SetTicFreq(2);
    slider.SetPos(14);
    return TRUE;
  }
};

// The window: a painted area on the left, the sheet on the right.
class SheetWindow : public CWnd {
 public:
  SheetDialog sheet;
  CImage picture;
  ~SheetWindow() override { DestroyWindow(); }

 protected:
  void OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(CRect(0, 0, kPaintWidth, client.bottom), RGB(248, 246, 240));

    CFont title;
    title.CreateFont(-18, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0, L"Tahoma");
    CFont small;
    small.CreatePointFont(85, L"Tahoma", dc);
    dc.SetBkMode(TRANSPARENT);
    dc.SelectObject(title);
    dc.SetTextColor(RGB(30, 60, 120));
    dc.TextOut(12, 8, L"CPaintDC drawing");
    dc.SelectObject(small);
    dc.SetTextColor(RGB(40, 40, 40));

    // Pens.
    dc.TextOut(12, 40, L"CPen: solid, dash, wide");
    const int styles[][3] = {{PS_SOLID, 1, 0}, {PS_DASH, 1, 1}, {PS_SOLID, 5, 2}};
    const COLORREF colours[] = {RGB(200, 30, 30), RGB(30, 120, 200), RGB(40, 160, 60)};
    for (const auto& style : styles) {
      CPen pen;
      pen.CreatePen(style[0], style[1], colours[style[2]]);
      dc.SelectObject(pen);
      dc.MoveTo(12, 62 + style[2] * 12);
      dc.LineTo(188, 62 + style[2] * 12);
      dc.RestoreSelections();
      dc.SelectObject(small);
    }

    // Brushes: solid, hatched and a pattern from a bitmap resource.
    dc.TextOut(12, 100, L"CBrush: solid, hatch, pattern");
    CBrush solid, hatch, pattern;
    CBitmap tile;
    solid.CreateSolidBrush(RGB(250, 200, 60));
    hatch.CreateHatchBrush(HS_DIAGCROSS, RGB(120, 60, 160));
    tile.LoadBitmap(IDB_HATCH);
    pattern.CreatePatternBrush(tile);
    CPen outline;
    outline.CreatePen(PS_SOLID, 1, RGB(60, 60, 60));
    dc.SelectObject(outline);
    const HBRUSH brushes[] = {solid, hatch, pattern};
    for (int i = 0; i < 3; ++i) {
      dc.SelectObject(brushes[i]);
      dc.Rectangle(CRect(12 + i * 60, 120, 66 + i * 60, 170));
    }
    dc.SelectObject(solid);
    dc.Ellipse(CRect(12, 180, 86, 230));
    dc.SelectObject(hatch);
    dc.RoundRect(CRect(96, 180, 188, 230), 16, 16);

    // A memory context and bitmap blitted in.
    dc.TextOut(12, 240, L"CDC + CBitmap: memory blit");
    CDC memory;
    CBitmap offscreen;
    memory.CreateCompatibleDC(dc);
    offscreen.CreateCompatibleBitmap(dc, 96, 32);
    memory.SelectObject(offscreen);
    for (int x = 0; x < 96; x += 8) memory.FillSolidRect(CRect(x, 0, x + 8, 32), RGB(x * 2 + 60, 90, 220 - x * 2));
    dc.BitBlt(12, 260, 96, 32, memory, 0, 0, SRCCOPY);

    // The PNG picture: at its size and stretched, over a dark ground to show its alpha.
    dc.TextOut(12, 304, L"CImage: PNG with alpha");
    dc.FillSolidRect(CRect(12, 324, 188, 400), RGB(60, 60, 70));
    picture.Draw(dc, 20, 330);
    picture.Draw(dc, CRect(60, 330, 140, 394));
  }

  DECLARE_MESSAGE_MAP()

 public:
  static constexpr int kPaintWidth = 200;
};

BEGIN_MESSAGE_MAP(SheetWindow, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(ControlSheet, WindowWithEveryWrappedControlIsSavedAsPng) {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
  {
    SheetWindow window;
    ASSERT_EQ(window.picture.LoadFromResource(nullptr, IDB_QUADRANTS), S_OK);
    // On top, and in the display's lower right: clear of the other screenshot and of the
    // windows that tests running alongside show (testsupport::shownArea).
    ASSERT_TRUE(window.CreateEx(WS_EX_TOPMOST, nullptr, L"Window layer: every wrapped control",
                                WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, CRect(645, 275, 1275, 795),
                                nullptr, 0))
        << "no window: is DISPLAY set?";
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_MENU));
    ASSERT_TRUE(window.SetMenu(menu));
    menu.Detach();
    ASSERT_TRUE(window.sheet.Create(IDD_SHEET, &window));
    CRect client;
    window.GetClientRect(&client);
    window.sheet.MoveWindow(SheetWindow::kPaintWidth, 0, client.Width() - SheetWindow::kPaintWidth, client.Height());
    window.ShowWindow(SW_SHOW);
    // Its frame is drawn active only while it has the activation: it takes it, and the
    // test has the desktop alone so no other test's window takes it away.
    window.SetForegroundWindow();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return GetForegroundWindow() == window.GetSafeHwnd(); }))
        << "the sheet did not become the foreground window";
    // Wine can leave the frame drawn inactive though the window has the activation: it is
    // drawn active again.
    window.SendMessage(WM_NCACTIVATE, TRUE, 0);
    window.UpdateWindow();
    testsupport::pumpFor(600);

    // The wrappers reach their controls.
    SheetDialog& sheet = window.sheet;
    EXPECT_EQ(sheet.notes.GetLineCount(), 6);
    EXPECT_EQ(sheet.notes.GetFirstVisibleLine(), 2);
    EXPECT_EQ(sheet.notes.GetLine(2), CString(L"Line 3"));
    EXPECT_EQ(sheet.combo.GetCount(), 3);
    EXPECT_EQ(sheet.combo.GetLBText(sheet.combo.GetCurSel()), CString(L"CComboBox: pens"));
    EXPECT_EQ(sheet.tab.GetItemCount(), 3);
    EXPECT_EQ(sheet.tab.GetCurSel(), 1);
    EXPECT_EQ(sheet.tab.GetItemText(2), CString(L"Network"));
    EXPECT_EQ(sheet.slider.GetPos(), 14);
    EXPECT_EQ(sheet.slider.GetRangeMax(), 20);
    EXPECT_EQ(sheet.check.GetCheck(), BST_CHECKED);
    EXPECT_EQ(sheet.ownerDrawn.GetButtonStyle() & BS_TYPEMASK, static_cast<UINT>(BS_OWNERDRAW));

    // Read the window back from the screen, as a screenshot does.
    CRect frame;
    window.GetWindowRect(&frame);
    CBitmap shot;
    void* bits = nullptr;
    ASSERT_TRUE(shot.CreateDIBSection32(frame.Width(), frame.Height(), &bits));
    {
      CDC target;
      ASSERT_TRUE(target.CreateCompatibleDC(nullptr));
      target.SelectObject(shot);
      HDC screen = GetDC(nullptr);
      ASSERT_TRUE(target.BitBlt(0, 0, frame.Width(), frame.Height(), screen, frame.left, frame.top, SRCCOPY));
      ReleaseDC(nullptr, screen);
    }
    GdiFlush();
    auto pixelAt = [&](POINT screenPoint) {
      return static_cast<uint32_t*>(bits)[(screenPoint.y - frame.top) * frame.Width() + (screenPoint.x - frame.left)] &
             0xFFFFFF;
    };
    // The owner-drawn button's face, and the picture's opaque red quadrant.
    CRect button;
    GetWindowRect(window.sheet.ownerDrawn, &button);
    EXPECT_EQ(pixelAt(CPoint(button.CenterPoint().x, button.top + 3)), 0x28965Au)
        << "the owner-drawn button did not draw itself";
    CPoint red(25, 335);
    window.ClientToScreen(&red);
    EXPECT_EQ(pixelAt(red), 0xFF0000u);

    DeleteFileA(kPngName);
    EXPECT_TRUE(platform_windows::testsupport::looksLikeReference(static_cast<HBITMAP>(shot), kPngName));
  }
  Gdiplus::GdiplusShutdown(token);
  EXPECT_NE(GetFileAttributesA(kPngName), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
