/*
 * Creates the bar's twelve buttons, places them whenever the bar is sized and refreshes them on
 * the frame's command updates. One index ties kButtons, buttons() and the layout's rectangles
 * together, so the three must keep the same order. State flows in through OnUpdateCmdUI; clicks
 * flow out, each button catching its own BN_CLICKED and sending the command to the frame. layout()
 * leaves the line positions and the height that paint() reads later.
 */
#include "reader/bars/CReaderToolBar.h"

// gdiplus.h needs the property ids that WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>
#include <propidl.h>

#include <gdiplus.h>

#include <algorithm>

#include "classlib/wnd/CCmdUI.h"
#include "classlib/wnd/CFrameWnd.h"
#include "classlib/wnd/CPaintDC.h"
#include "platform_windows/gdi/LoadPngBitmap.h"
#include "reader/bars/PageText.h"

namespace reader {

namespace {

// A non-zero picture also makes createButtons treat the button as an owner-drawn SquareButton, so
// the page-number entries must keep 0.
struct ButtonInfo {
  const wchar_t* text;
  UINT id;
  UINT picture;  // 0: none
};

// In member order.
constexpr ButtonInfo kButtons[ToolBarLayout::kButtons] = {
    {L"Fit Width", 32807, 1060},      {L"Fit Page", 32806, 1062},    {L"HalfPageView", 32810, 1061},
    {L"SinglePageView", 32808, 1063}, {L"TwoPageView", 32809, 1064}, {L"PutGapsBetweenPages", 32813, 1067},
    {L"MenuBar", 32801, 1065},        {L"FitToHeight", 32805, 1066}, {L"LeftAnnote", 32876, 1145},
    {L"RightAnnote", 32876, 1145},    {L"LeftPageCount", 32815, 0},  {L"RightPageCount", 32816, 0},
};
// Creation order: the command buttons, the page numbers, then the annotation switches.
constexpr int kCreationOrder[ToolBarLayout::kButtons] = {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 8, 9};

// COLORREF is 0x00BBGGRR, so this is red 160, green 160, blue 255: a light blue.
constexpr COLORREF kSeparatorColour = 0xFFA0A0;

Gdiplus::Color sysColour(int index, BYTE alpha) {
  const COLORREF c = GetSysColor(index);
  return Gdiplus::Color(alpha, GetRValue(c), GetGValue(c), GetBValue(c));
}

// Records what an update handler asks for; the bar applies it to its button.
class ButtonStateUI : public CCmdUI {
 public:
  void Enable(BOOL on) override {
    enabled = on;
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int check) override { checked = check; }
  BOOL enabled = TRUE;
  int checked = 0;
};

}  // namespace

// Buttons.

void CReaderToolBar::CommandButton::drawItem(DRAWITEMSTRUCT*) {}

// Capture stands in for a leave message: the first move takes it, so moves beyond the edge still
// arrive here and can clear the hover state.
LRESULT CReaderToolBar::CommandButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSEMOVE) {
    if (::GetCapture() != m_hWnd) {
      ::SetCapture(m_hWnd);
      pointerOutside = 0;
      Invalidate(TRUE);
    } else {
      CRect client;
      GetClientRect(&client);
      // Under capture the coordinates go negative left of or above the button; without the signed
      // cast -1 would read as 65535.
      const POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      if (client.PtInRect(point)) {
        if (pointerOutside) {
          pointerOutside = 0;
          Invalidate(TRUE);
        }
      } else {
        if (!pointerOutside) {
          pointerOutside = 1;
          Invalidate(TRUE);
        }
        // During a press the capture stays, so dragging back onto the button is noticed and the
        // release still arrives.
        if (!(wParam & MK_LBUTTON)) ReleaseCapture();
      }
    }
  }
  return CButton::WindowProc(message, wParam, lParam);
}

// Handles the click notification reflected from the bar. It reports the click as handled even when
// nothing is sent, so the base class never sees it.
BOOL CReaderToolBar::CommandButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    // A press released off the button sends nothing.
    if (!pointerOutside) {
      if (CFrameWnd* frame = CFrameWnd::FromDescendant(m_hWnd)) {
        frame->SendMessage(WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID()), 0);
      }
    }
    if (result) *result = 0;
    return TRUE;
  }
  return CButton::OnChildNotify(message, wParam, lParam, result);
}

// Defined here, with the destructor, because the header only forward-declares Gdiplus::Bitmap and
// unique_ptr needs the complete type to delete it.
CReaderToolBar::SquareButton::SquareButton() = default;
// The window goes while image and this class's drawItem still exist.
CReaderToolBar::SquareButton::~SquareButton() { DestroyWindow(); }

// Paints from back to front: face, shade, picture, frame. A checked button returns early, so
// hovering or pressing does not change its look.
void CReaderToolBar::SquareButton::drawItem(DRAWITEMSTRUCT* item) {
  const RECT& r = item->rcItem;
  const INT width = r.right - r.left;
  const INT height = r.bottom - r.top;
  const INT side = height - 2;
  Gdiplus::Graphics graphics(item->hDC);
  Gdiplus::SolidBrush face(sysColour(COLOR_BTNFACE, 255));
  graphics.FillRectangle(&face, static_cast<INT>(r.left + 1), static_cast<INT>(r.top + 1), side, side);
  if (checked) {
    Gdiplus::SolidBrush shade(sysColour(COLOR_MENUHILIGHT, 0x40));
    graphics.FillRectangle(&shade, static_cast<INT>(r.left + 1), static_cast<INT>(r.top + 1), side, side);
    if (image)
      graphics.DrawImage(image.get(), static_cast<INT>(r.left - 1), static_cast<INT>(r.top + 1), width, height);
    Gdiplus::Pen frame(sysColour(COLOR_MENUHILIGHT, 0x99), 3.0f);
    // DrawRectangle includes the right and bottom edges, hence the -1: a 40 pixel square has its
    // edges at 0 and 39.
    graphics.DrawRectangle(&frame, static_cast<INT>(r.left), static_cast<INT>(r.top), width - 1, height - 1);
    return;
  }
  if ((item->itemState & ODS_SELECTED) || !pointerOutside) {
    Gdiplus::Pen frame(sysColour(COLOR_MENUHILIGHT, 0x80), 1.0f);
    graphics.DrawRectangle(&frame, static_cast<INT>(r.left), static_cast<INT>(r.top), width - 1, height - 1);
  }
  if (image) graphics.DrawImage(image.get(), static_cast<INT>(r.left), static_cast<INT>(r.top), width, height);
}

CReaderToolBar::PageCountButton::~PageCountButton() {
  // The window must be gone before the font it uses is deleted.
  DestroyWindow();
  if (font_) DeleteObject(font_);
}

LRESULT CReaderToolBar::PageCountButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE && HIWORD(lParam) > 0) {
    // The text is a third of the button's height: 43 pixels give a font height of 14.
    const HFONT font = CreateFontW(HIWORD(lParam) / 3, 0, 0, 0, FW_EXTRABOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH, nullptr);
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    // The old font may go only now, after WM_SETFONT has put the new one in its place.
    if (font_) DeleteObject(font_);
    font_ = font;
    if (bar) SetWindowText(CString(bar->pageText().c_str()));
  }
  return CommandButton::WindowProc(message, wParam, lParam);
}

// The bar.

CReaderToolBar::CReaderToolBar() {
  leftPageCount.bar = this;
  rightPageCount.bar = this;
}

CReaderToolBar::~CReaderToolBar() {
  // The buttons go before the bar's window.
  for (CommandButton* button : buttons()) button->DestroyWindow();
  DestroyWindow();
}

// The first ten entries must be SquareButtons, since createButtons casts by index.
std::array<CReaderToolBar::CommandButton*, ToolBarLayout::kButtons> CReaderToolBar::buttons() {
  return {&fitWidthButton, &fitPageButton,   &halfPageButton, &singlePageButton, &twoPageButton, &gapsButton,
          &menuBarButton,  &fitHeightButton, &leftAnnote,     &rightAnnote,      &leftPageCount, &rightPageCount};
}

BOOL CReaderToolBar::create(CWnd* frame, DWORD style, UINT id, float scale) {
  if (!CreateBar(style, frame, id)) return FALSE;
  createButtons();
  // scale_ starts at 1, so without this reset setScale(1.0f) would return early and skip the
  // frame's layout.
  scale_ = 0.0f;
  setScale(scale > 0 ? scale : 1.0f);
  return TRUE;
}

void CReaderToolBar::createButtons() {
  const std::array<CommandButton*, ToolBarLayout::kButtons> all = buttons();
  // Creation order sets the z-order of the child windows and with it the tab order.
  for (int index : kCreationOrder) {
    const ButtonInfo& info = kButtons[index];
    CommandButton* button = all[static_cast<size_t>(index)];
    const DWORD look = info.picture ? BS_OWNERDRAW : BS_FLAT;
    // A button that fails to be created is skipped; the update and layout loops therefore check
    // GetSafeHwnd. The empty rectangle lasts until layout() runs.
    if (!button->Create(info.text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | look, CRect(), this, info.id)) continue;
    if (info.picture) static_cast<SquareButton*>(button)->image = platform_windows::loadPngBitmap(info.picture);
  }
}

void CReaderToolBar::setScale(float scale) {
  if (scale == scale_) return;
  // Stored before RecalcLayout, because CalcFixedLayout reads it; without a window it is only
  // remembered.
  scale_ = scale;
  if (!m_hWnd) return;
  if (CFrameWnd* frame = GetParentFrame()) frame->RecalcLayout(TRUE);
  Invalidate(TRUE);
}

// With no source set, a default state stands for having no page view.
ReaderViewState CReaderToolBar::view() const { return viewState_ ? viewState_() : ReaderViewState(); }

std::wstring CReaderToolBar::pageText() const { return reader::pageText(view()); }

// With a dialog frame of 3 and a menu height of 20 the bar is 46 high; at scale 1.25 that is 57.5,
// cut to 57. The huge width asks for the frame's full width.
CSize CReaderToolBar::CalcFixedLayout(BOOL, BOOL) {
  const int height = 2 * GetSystemMetrics(SM_CXDLGFRAME) + 2 * GetSystemMetrics(SM_CYMENU);
  return CSize(32767, static_cast<int>(static_cast<float>(height) * scale_));
}

void CReaderToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  const std::array<CommandButton*, ToolBarLayout::kButtons> all = buttons();
  for (int index : kCreationOrder) {
    CommandButton* button = all[static_cast<size_t>(index)];
    if (!button->GetSafeHwnd()) continue;
    ButtonStateUI state;
    state.m_nID = kButtons[index].id;
    state.DoUpdate(target, disableIfNoHandler);
    button->EnableWindow(state.enabled);
    // Repainting only on a change avoids flicker, as updates come again and again.
    if (state.checked != button->checked) {
      button->checked = state.checked;
      button->Invalidate(TRUE);
    }
  }
  // Read once, so the text and the annotation switches follow the same state.
  const ReaderViewState state = view();
  const CString text(reader::pageText(state).c_str());
  for (PageCountButton* button : {&leftPageCount, &rightPageCount}) {
    if (button->GetSafeHwnd() && button->GetWindowText() != text) button->SetWindowText(text);
  }
  const bool annotate = state.hasPageView && state.layout == 1 && state.rotation == 0;
  for (SquareButton* button : {&leftAnnote, &rightAnnote}) {
    if (button->GetSafeHwnd()) button->ShowWindow(annotate ? SW_SHOWNA : SW_HIDE);
  }
}

void CReaderToolBar::layout(int width, int height) {
  // An empty size keeps the previous places and minWidth.
  if (width <= 0 || height <= 0) return;
  const ToolBarLayout places = toolBarLayout(width, height);
  const std::array<CommandButton*, ToolBarLayout::kButtons> all = buttons();
  for (size_t i = 0; i < all.size(); ++i) {
    if (!all[i]->GetSafeHwnd()) continue;
    const RECT& r = places.buttons[i];
    all[i]->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  }
  separatorLines = places.separatorLines;
  barHeight = height;
  minWidth = places.minWidth;
}

void CReaderToolBar::paint() {
  // Needed even if nothing were drawn: it validates the update region, or WM_PAINT would keep
  // coming.
  CPaintDC dc(this);
  const HDC hdc = dc.GetSafeHdc();
  const HPEN pen = CreatePen(PS_SOLID, 1, kSeparatorColour);
  const HGDIOBJ old = SelectObject(hdc, pen);
  for (int x : separatorLines) {
    MoveToEx(hdc, x, 2, nullptr);
    // LineTo leaves out its end point: at height 43 the line covers rows 2 to 40, two pixels clear
    // at both ends.
    LineTo(hdc, x, barHeight - 2);
  }
  // A pen still selected into a DC must not be deleted.
  SelectObject(hdc, old);
  DeleteObject(pen);
}

LRESULT CReaderToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      CControlBar::WindowProc(message, wParam, lParam);
      layout(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_PAINT:
      paint();
      return 0;
    case WM_ERASEBKGND: {
      CRect client;
      GetClientRect(&client);
      ::FillRect(reinterpret_cast<HDC>(wParam), client, GetSysColorBrush(COLOR_MENU));
      return 1;
    }
    case WM_NCCALCSIZE: {
      const LRESULT result = CControlBar::WindowProc(message, wParam, lParam);
      // One pixel at the top is the bar's edge.
      if (wParam) reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0].top += 1;
      return result;
    }
    case WM_NCPAINT: {
      // The window DC starts at the window's corner, so row 0 is the edge that WM_NCCALCSIZE set
      // aside.
      HDC dc = ::GetWindowDC(m_hWnd);
      RECT window;
      ::GetWindowRect(m_hWnd, &window);
      RECT line = {0, 0, window.right - window.left, 1};
      ::FillRect(dc, &line, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
      ::ReleaseDC(m_hWnd, dc);
      return 0;
    }
    default:
      break;
  }
  return CControlBar::WindowProc(message, wParam, lParam);
}

}  // namespace reader
