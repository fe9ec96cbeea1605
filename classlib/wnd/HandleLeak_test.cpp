// No handle leaks: 1,000 windows and dialogs, each with its controls, fonts, brushes,
// pens, bitmaps, menus and pictures, are made, painted and destroyed, and the process's
// GDI and USER object counts end where they started.
#include <windows.h>
// PROPID for GDI+, which the lean windows.h leaves out.
#include <objidl.h>

#include <gdiplus.h>
#include <gtest/gtest.h>

#include <memory>

#include "classlib/wnd/CBitmap.h"
#include "classlib/wnd/CBrush.h"
#include "classlib/wnd/CButton.h"
#include "classlib/wnd/CClientDC.h"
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
#include "classlib/wnd/CWinApp.h"
#include "classlib/wnd/CWindowDC.h"
#include "classlib/wnd/WndTestSupport.h"
#include "testdata/wnd_test_ids.h"

namespace {

using testsupport::GuiObjectCounter;

// A window with one of each control, a menu, and a paint that uses every GDI wrapper.
class BusyWindow : public CWnd {
 public:
  // Destroys the window while the message map and the control members still exist; left to the
  // base destructor, the children's last messages would arrive after those members were gone.
  ~BusyWindow() override { DestroyWindow(); }

  // Stops at the first step that fails, and the destructor then clears up whatever was made. The
  // style has no WS_VISIBLE, so the window stays hidden.
  BOOL make() {
    if (!Create(nullptr, L"Busy", WS_OVERLAPPEDWINDOW, CRect(0, 0, 320, 240), nullptr, 0)) return FALSE;
    CMenu menu;
    if (!menu.LoadMenu(IDR_MENU) || !SetMenu(menu)) return FALSE;
    menu.Detach();  // the window destroys it
    const CRect r(0, 0, 100, 24);
    // The controls may overlap in one rectangle, since only their handles matter here.
    if (!font_.CreatePointFont(90, L"Tahoma") || !button_.Create(L"OK", WS_CHILD | WS_VISIBLE, r, this, 1) ||
        !edit_.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL, r, this, 2) ||
        !combo_.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 100, 120), this, 3) ||
        !tab_.Create(WS_CHILD | WS_VISIBLE, r, this, 4) || !slider_.Create(WS_CHILD | WS_VISIBLE, r, this, 5) ||
        !label_.Create(L"Label", WS_CHILD | WS_VISIBLE, r, this, 6)) {
      return FALSE;
    }
    // WM_SETFONT leaves ownership of the font with the caller, so font_ has to outlive the
    // controls' use of it.
    for (CWnd* control : {static_cast<CWnd*>(&button_), static_cast<CWnd*>(&edit_), static_cast<CWnd*>(&combo_),
                          static_cast<CWnd*>(&tab_), static_cast<CWnd*>(&label_)}) {
      control->SetFont(font_);
    }
    edit_.SetWindowText(L"one\r\ntwo\r\nthree");
    edit_.LineScroll(1);
    combo_.AddString(L"first");
    combo_.AddString(L"second");
    combo_.SetCurSel(1);
    tab_.InsertItem(0, L"General");
    tab_.InsertItem(1, L"Pictures");
    slider_.SetRange(0, 10);
    slider_.SetPos(4);
    return TRUE;
  }

 protected:
  // The window is hidden, so makeAndDestroy sends WM_PAINT itself to get here.
  void OnPaint() {
    CPaintDC dc(this);
    paint(dc);
  }
  // Returning TRUE tells the system that the background is done. The brush is made anew on each
  // erase, so one lost handle per call would add up over the rounds.
  BOOL OnEraseBkgnd(CDC* dc) {
    CBrush brush;
    brush.CreateHatchBrush(HS_DIAGCROSS, RGB(10, 20, 30));
    dc->FillRect(CRect(0, 0, 10, 10), brush);
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()

 private:
  void paint(CDC& dc) {
    CPen pen;
    CBrush brush;
    CFont font;
    CBitmap pattern;
    pen.CreatePen(PS_DASH, 1, RGB(0, 0, 255));
    pattern.LoadBitmap(IDB_HATCH);
    // A pattern brush is a GDI object separate from its bitmap, so both have to be freed.
    brush.CreatePatternBrush(pattern);
    // A negative height asks for characters 14 units high, not a 14-unit cell.
    font.CreateFont(-14, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    dc.SelectObject(pen);
    dc.SelectObject(brush);
    dc.SelectObject(font);
    dc.Rectangle(CRect(5, 5, 60, 40));
    dc.TextOut(5, 50, L"leak test");
    CDC memory;
    CBitmap offscreen;
    memory.CreateCompatibleDC(dc);
    offscreen.CreateCompatibleBitmap(dc, 20, 20);
    memory.SelectObject(offscreen);
    memory.FillSolidRect(CRect(0, 0, 20, 20), RGB(200, 0, 0));
    dc.BitBlt(70, 5, 20, 20, memory, 0, 0, SRCCOPY);
    CImage picture;
    if (picture.LoadFromResource(nullptr, IDB_QUADRANTS) == S_OK) picture.Draw(dc, 100, 5);
    // A window DC starts at the corner of the whole window, so this line falls on the frame,
    // outside the client area.
    CWindowDC whole(this);
    whole.SelectObject(pen);
    whole.MoveTo(0, 0);
    whole.LineTo(5, 5);
  }

  // Declared before the controls, so it is destroyed after them.
  CFont font_;
  CButton button_;
  CEdit edit_;
  CComboBox combo_;
  CTabCtrl tab_;
  CSliderCtrl slider_;
  CStatic label_;
};

BEGIN_MESSAGE_MAP(BusyWindow, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

// The modal settings dialog, closed with OK as soon as it is up.
class QuickDialog : public CDialog {
 public:
  QuickDialog() : CDialog(IDD_SETTINGS) {}
  CString name = CString(L"name");
  int copies = 2;

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, IDC_NAME, name);
    DDX_Text(dx, IDC_COPIES, copies);
  }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    // Posted, not sent, so that OK is handled only after this function has returned and the modal
    // loop is running.
    PostMessage(WM_COMMAND, IDOK);
    return TRUE;
  }
};

// A modeless frameless sheet of controls inside a window.
class SheetDialog : public CDialog {
 public:
  CComboBox combo;
  CTabCtrl tab;

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, IDC_COMBO, combo);
    DDX_Control(dx, IDC_TAB, tab);
  }
  BOOL OnInitDialog() override {
    // Has to come first: the exchange ties combo and tab to their windows, which the next two
    // calls need.
    CDialog::OnInitDialog();
    combo.AddString(L"item");
    tab.InsertItem(0, L"tab");
    return TRUE;
  }
};

// One window or dialog, made, used and destroyed.
void makeAndDestroy(int round) {
  // The remainder picks the kind: rounds 0 to 999 give 334 busy windows, 333 modal dialogs and 333
  // sheets. A failed ASSERT leaves only this function, so the caller has to check for it.
  switch (round % 3) {
    case 0: {
      BusyWindow window;
      ASSERT_TRUE(window.make());
      window.SendMessage(WM_PAINT);
      // Declared after window, so the DC is released before the window is destroyed.
      CClientDC client(&window);
      window.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(client.GetSafeHdc()));
      break;
    }
    case 1: {
      QuickDialog dialog;
      ASSERT_EQ(dialog.DoModal(), IDOK);
      break;
    }
    default: {
      CWnd host;
      ASSERT_TRUE(host.Create(nullptr, L"Host", WS_POPUP, CRect(0, 0, 400, 300), nullptr, 0));
      auto sheet = std::make_unique<SheetDialog>();
      ASSERT_TRUE(sheet->Create(IDD_SHEET, &host));
      // The sheet's window goes first, then its object, then the host, so neither outlives what it
      // depends on.
      sheet->DestroyWindow();
      sheet.reset();
      host.DestroyWindow();
      break;
    }
  }
}

TEST(HandleLeak, ThousandWindowsAndDialogsLeaveNoGdiOrUserObjects) {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
  CWinApp app(L"Leak test");
  // What is made once per process (classes, caches, the common controls) is made first.
  for (int round = 0; round < 6; ++round) makeAndDestroy(round);
  testsupport::pumpFor(50);
  // The baseline follows two warm-up rounds of each kind and a pump that drains their leftover
  // messages.
  const long gdiBefore = GuiObjectCounter::gdiObjects();
  const long userBefore = GuiObjectCounter::userObjects();
  for (int round = 0; round < 1000; ++round) {
    makeAndDestroy(round);
    // Without this, one broken round could repeat its failure up to 1,000 times.
    if (HasFatalFailure()) break;
  }
  testsupport::pumpFor(50);
  const long gdiAfter = GuiObjectCounter::gdiObjects();
  const long userAfter = GuiObjectCounter::userObjects();
  // Shut down only after the second count, so that whatever GDI+ itself holds is in both counts.
  Gdiplus::GdiplusShutdown(token);
  RecordProperty("counted_by", GuiObjectCounter::systemCounts() ? "GetGuiResources" : "free GDI entries and windows");
  // Compared exactly: a single object lost per busy window would show as 334 too many.
  EXPECT_EQ(gdiAfter, gdiBefore) << "GDI objects";
  EXPECT_EQ(userAfter, userBefore) << "USER objects";
  // Guards against a counter that reports 0 both times, which would pass the comparison above.
  EXPECT_GT(gdiBefore, 0);
}

}  // namespace
