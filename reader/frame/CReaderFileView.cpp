/*
 * Paints a strip of text buttons above a child list of recent files and turns clicks in the strip
 * into file dialogs. A new size, scale or language remeasures the labels; buttonRect() builds the
 * rectangles from those widths, and painting and hit testing both go through it. Pointer moves
 * change only the lit button and repaint the strip. A chosen path leaves through the callbacks in
 * actions_, and the modified callback decides whether the second button exists.
 */
#include "reader/frame/CReaderFileView.h"

// gdiplus.h needs the property ids that WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>
#include <propidl.h>

#include <gdiplus.h>
#include <shlwapi.h>

#include <algorithm>

#include "classlib/wnd/CFileDialog.h"
#include "classlib/wnd/CRect.h"
#include "platform_windows/text/LanguageText.h"

namespace reader {

namespace {

// The same green as kStripColour: 0x50, 0xC0, 0x80 are 80, 192, 128. OnDraw() paints over what
// OnEraseBkgnd() left, so a different value here would flicker.
constexpr Gdiplus::ARGB kStripFill = 0xFF50C080;
constexpr Gdiplus::ARGB kHoverFill = 0x40FFFFFF;
constexpr Gdiplus::ARGB kLabelColour = 0xFFFFFFFF;
// The filter names the file format, not a product that reads it.
constexpr wchar_t kFilter[] = L"PDF (*.pdf)|*.pdf||";
constexpr DWORD kOpenFlags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
constexpr DWORD kSaveFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;

// "Report.PDF" is a PDF file as much as "report.pdf".
bool pdfExtension(const CString& extension) { return _wcsicmp(extension.GetString(), L"pdf") == 0; }

}  // namespace

BEGIN_MESSAGE_MAP(CReaderFileView, CReaderPane)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_SHOWWINDOW()
  ON_WM_SETFOCUS()
  ON_WM_ERASEBKGND()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

int CReaderFileView::OnCreate(LPCREATESTRUCTW) {
  ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
  // Made with an empty rectangle, since OnSize() places it. Returning -1 makes the creation of the
  // whole pane fail.
  if (!recents_.CreateView(this, kRecentViewId, CRect(0, 0, 0, 0))) return -1;
  updateTexts();
  recents_.reload();
  return 0;
}

void CReaderFileView::updateTexts() {
  const bool rtl = platform_windows::isRightToLeftLanguage();
  // A mirrored window counts x from its right edge, for painting and the pointer alike, so
  // buttonRect() needs no case of its own.
  if (m_hWnd) ModifyStyleEx(rtl ? 0 : WS_EX_LAYOUTRTL, rtl ? WS_EX_LAYOUTRTL : 0);
  labels_ = {platform_windows::GetText(L"ReaderMenuFile", L"Open").GetString(),
             platform_windows::GetText(L"ReaderMenuFile", L"Save").GetString()};
  measureLabels();
  if (m_hWnd) Invalidate();
}

// The lists may have changed while a document was shown: read them again.
void CReaderFileView::OnShowWindow(BOOL show, UINT) {
  Default();
  if (recents_.GetSafeHwnd()) {
    recents_.ShowWindow(SW_SHOW);
    if (show) recents_.reload();
  }
}

void CReaderFileView::OnSize(UINT, int cx, int cy) {
  // A minimized window reports size zero; ignoring it keeps the last strip height and widths.
  if (!recents_.GetSafeHwnd() || cx <= 0 || cy <= 0) return;
  // The fraction is cut off: a caption of 23 pixels at scale 1.5 gives 34. The label font follows
  // this height, so the measuring comes after it.
  stripHeight_ = static_cast<int>(GetSystemMetrics(SM_CYCAPTION) * scaleY());
  measureLabels();
  recents_.SetWindowPos(nullptr, 0, stripHeight_, cx, std::max(cy - stripHeight_, 0), SWP_NOZORDER | SWP_SHOWWINDOW);
}

// The start page takes the keyboard focus, and with it the wheel.
void CReaderFileView::OnSetFocus(HWND) {
  if (recents_.GetSafeHwnd()) recents_.SetFocus();
}

void CReaderFileView::setScale(double x, double y) {
  if (x == scaleX() && y == scaleY()) return;
  CReaderPane::setScale(x, y);
  recents_.setScale(static_cast<float>(x), static_cast<float>(y));
  if (m_hWnd) {
    CRect client;
    GetClientRect(&client);
    // A new scale alone sends no WM_SIZE, so the layout is run by hand with the present size.
    OnSize(SIZE_RESTORED, client.Width(), client.Height());
    Invalidate();
  }
}

HFONT CReaderFileView::makeFont() const {
  LOGFONTW font = {};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  // A negative height asks for the character height without leading: a strip of 30 gives -18. Zero
  // would mean a default size, hence the minimum of 1. The caller must delete the font.
  font.lfHeight = -std::max(1, static_cast<int>(stripHeight_ * 0.6));
  font.lfWidth = 0;
  font.lfWeight = FW_BOLD;
  return CreateFontIndirectW(&font);
}

void CReaderFileView::measureLabels() {
  // Sized before the early return, so labelWidths_ has an entry for each label even while the
  // strip has no height.
  labelWidths_.assign(labels_.size(), 0);
  if (stripHeight_ <= 0) return;
  HDC dc = GetDC(nullptr);
  HFONT font = makeFont();
  HGDIOBJ old = SelectObject(dc, font);
  for (size_t i = 0; i < labels_.size(); ++i) {
    SIZE size = {};
    GetTextExtentPoint32W(dc, labels_[i].c_str(), static_cast<int>(labels_[i].size()), &size);
    labelWidths_[i] = size.cx;
  }
  // A font still selected into a device context can't be deleted, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
}

int CReaderFileView::buttonCount() const {
  const int labels = static_cast<int>(labels_.size());
  // The minimum covers the time before updateTexts() has filled the labels.
  return std::min(labels, modified() ? 2 : 1);
}

// Adds up the widths from the left. With a strip of 30 and labels of 40 and 20, the first button
// spans 0 to 70 (40 + 30) and the second 70 to 130 (at least 2 * 30). A negative index gives an
// empty rectangle.
RECT CReaderFileView::buttonRect(int index) const {
  RECT r = {0, 0, 0, stripHeight_};
  for (int i = 0; i <= index && i < static_cast<int>(labelWidths_.size()); ++i) {
    r.left = r.right;
    r.right = r.left + std::max(2 * stripHeight_, labelWidths_[static_cast<size_t>(i)] + stripHeight_);
  }
  return r;
}

int CReaderFileView::buttonAt(int x, int y) const {
  if (y < 0 || y >= stripHeight_) return -1;
  for (int i = 0; i < buttonCount(); ++i) {
    const RECT r = buttonRect(i);
    // The right edge is excluded, so a point on the border between two buttons belongs to the
    // second alone.
    if (x >= r.left && x < r.right) return i;
  }
  return -1;
}

BOOL CReaderFileView::OnEraseBkgnd(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  RECT strip = {client.left, client.top, client.right, client.top + stripHeight_};
  RECT rest = {client.left, strip.bottom, client.right, client.bottom};
  HBRUSH green = CreateSolidBrush(kStripColour);
  FillRect(dc->GetSafeHdc(), &strip, green);
  DeleteObject(green);
  FillRect(dc->GetSafeHdc(), &rest, GetSysColorBrush(COLOR_WINDOW));
  return TRUE;
}

void CReaderFileView::OnDraw(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  if (stripHeight_ <= 0) return;
  Gdiplus::Graphics g(dc->GetSafeHdc());
  g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
  Gdiplus::SolidBrush strip{Gdiplus::Color(kStripFill)};
  g.FillRectangle(&strip, client.left, client.top, client.Width(), stripHeight_);
  HFONT hfont = makeFont();
  HDC hdc = dc->GetSafeHdc();
  Gdiplus::Font font(hdc, hfont);
  Gdiplus::StringFormat format;
  format.SetAlignment(Gdiplus::StringAlignmentCenter);
  format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
  Gdiplus::SolidBrush hover{Gdiplus::Color(kHoverFill)};
  Gdiplus::SolidBrush white{Gdiplus::Color(kLabelColour)};
  for (int i = 0; i < buttonCount(); ++i) {
    const RECT r = buttonRect(i);
    const Gdiplus::RectF box(static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right - r.left),
                             static_cast<float>(r.bottom - r.top));
    // Painted before the label, so the translucent white lightens the strip and not the text.
    if (i == hoverButton_) g.FillRectangle(&hover, box);
    const std::wstring& label = labels_[static_cast<size_t>(i)];
    g.DrawString(label.c_str(), static_cast<INT>(label.size()), &font, box, &format, &white);
  }
  DeleteObject(hfont);
}

void CReaderFileView::invalidateStrip() {
  CRect client;
  GetClientRect(&client);
  RECT strip = {client.left, client.top, client.right, client.top + stripHeight_};
  // No erasing: OnDraw() fills the whole strip itself.
  InvalidateRect(&strip, FALSE);
}

void CReaderFileView::setHover(int button) {
  if (button == hoverButton_) return;
  hoverButton_ = button;
  invalidateStrip();
}

void CReaderFileView::OnMouseMove(UINT, CPoint point) {
  // Windows reports a leave once per request, so OnMouseLeave() clears the flag and the next move
  // asks again.
  if (!trackingLeave_) {
    TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, m_hWnd, 0};
    trackingLeave_ = TrackMouseEvent(&track) != FALSE;
  }
  setHover(buttonAt(point.x, point.y));
  Default();
}

// A pointer gone from the view leaves no button lit.
void CReaderFileView::OnMouseLeave() {
  trackingLeave_ = false;
  setHover(-1);
}

void CReaderFileView::OnLButtonDown(UINT, CPoint point) {
  const int button = buttonAt(point.x, point.y);
  if (button == kOpenButton) {
    openFromDialog();
  } else if (button == kSaveButton) {
    saveFromDialog();
  }
  // The dialogs run their own message loop, during which the window may have been destroyed. The
  // pointer may also have moved elsewhere, so no button stays lit.
  if (m_hWnd) {
    hoverButton_ = -1;
    invalidateStrip();
  }
  Default();
}

void CReaderFileView::openFromDialog() {
  CFileDialog dialog(TRUE, L"pdf", nullptr, kOpenFlags, kFilter, this);
  // The filter doesn't bind what the user types, so the extension is checked again.
  if (dialog.DoModal() != IDOK || !pdfExtension(dialog.GetFileExt())) return;
  const CString path = dialog.GetPathName();
  if (PathFileExistsW(path.GetString()) && actions_.open) actions_.open(path.GetString());
}

void CReaderFileView::saveFromDialog() {
  if (!modified()) return;
  CFileDialog dialog(FALSE, L"pdf", nullptr, kSaveFlags, kFilter, this);
  if (dialog.DoModal() != IDOK || !pdfExtension(dialog.GetFileExt())) return;
  const CString path = dialog.GetPathName();
  if (actions_.save) actions_.save(path.GetString());
  // After a save the modified callback may answer differently, and the button has to go with it.
  if (m_hWnd) invalidateStrip();
}

}  // namespace reader
