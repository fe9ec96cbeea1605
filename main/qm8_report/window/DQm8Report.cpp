/*
 * Builds the popup in two passes: Create makes the frame at a nominal size, with the dialog
 * created inside OnCreate, and sets the final height from the dialog's contentHeight once device
 * and texts are in place. Sizing and DPI changes meet in layout(), which places the dialog and
 * then rebuilds the font. The object owns itself: destroying the window ends in PostNcDestroy,
 * which deletes it, and deleting_ stops that when the destructor is what destroys the window.
 */
#include "main/qm8_report/window/DQm8Report.h"

// gdiplus.h needs the property ids that WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>
#include <propidl.h>

#include <gdiplus.h>

#include "classlib/wnd/CWinApp.h"
#include "platform/Log.h"
#include "platform_windows/gdi/LoadPngBitmap.h"
#include "platform_windows/text/LanguageText.h"

namespace main::qm8_report {

using platform_windows::CQuilloraWindow;

IMPLEMENT_DYNAMIC(DQm8Report, CQuilloraWindow)

BEGIN_MESSAGE_MAP(DQm8Report, CQuilloraWindow)
ON_WM_CREATE()
ON_WM_SIZE()
END_MESSAGE_MAP()

DQm8Report::DQm8Report() : CommonDlg(kKind) {}

DQm8Report::~DQm8Report() {
  // Set before any window goes: DestroyWindow below reaches PostNcDestroy, which would otherwise
  // delete the object a second time.
  deleting_ = true;
  // The run ends first, while the dialog still has its window to show the result in.
  dialog_.cleanUp();
  if (dialog_.GetSafeHwnd()) dialog_.DestroyWindow();
  if (m_hWnd) DestroyWindow();
  if (owner_) owner_->popupDestroyed(this);
}

BOOL DQm8Report::Create(dialogs::DialogOwner* owner, qm8::CQm80DeviceCtrlDll* device) {
  owner_ = owner;
  const CString windowClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, LoadCursorW(nullptr, IDC_ARROW), nullptr);
  if (!CreateEx(0, windowClass.GetString(), L"", WS_POPUPWINDOW | WS_DLGFRAME, 0, 0, kWidth, kHeight, nullptr,
                nullptr) ||
      !m_hWnd) {
    quillora::logError(QX_HERE, "St", "Creating fail");
    return FALSE;
  }
  // CreateEx took unscaled sizes because the DPI is read only in OnCreate. At 144 dpi the 370 x
  // 400 become 555 x 600.
  SetWindowPos(nullptr, 0, 0, kWidth * static_cast<int>(dpiX()) / 96, kHeight * static_cast<int>(dpiY()) / 96,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT full = {0, 0, GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN)};
  // Centred at the nominal height; the later height changes keep the top edge where this puts it.
  centerOn(&full, TRUE);
  layout();
  RECT window = {};
  GetWindowRect(&window);
  // A provisional height for the first showing; fitToContent sets the real one.
  SetWindowPos(nullptr, 0, 0, window.right - window.left, 100 * static_cast<int>(dpiY()) / 96,
               SWP_SHOWWINDOW | SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOZORDER);
  SetForegroundWindow();
  dialog_.setDevice(device);
  dialog_.updateTexts();
  fitToContent();
  return TRUE;
}

int DQm8Report::OnCreate(LPCREATESTRUCTW cs) {
  if (QuilloraFrame<CWnd>::OnCreate(cs) == -1) return -1;
  updateDpi();
  // release() hands the bitmap over to setIcon.
  setIcon(platform_windows::loadPngBitmap(kGearPicture, AfxGetResourceHandle()).release());
  if (!dialog_.createIn(this)) {
    quillora::logError(QX_HERE, "St", "the report dialog was not made");
    return -1;
  }
  dialog_.ShowWindow(SW_SHOW);
  frameTexts();
  return 0;
}

void DQm8Report::OnSize(UINT, int, int) { layout(); }

// The caption is drawn in the client area: the dialog goes below it, into the content.
void DQm8Report::placeDialog() {
  const RECT content = contentRect();
  dialog_.MoveWindow(content.left, content.top, content.right - content.left, dialog_.contentHeight, TRUE);
}

void DQm8Report::layout() {
  // WM_SIZE can arrive before OnCreate has made the dialog.
  if (!dialog_.GetSafeHwnd()) return;
  placeDialog();
  applyFont();
}

void DQm8Report::applyFont() {
  LOGFONTW font = {};
  HFONT current = dialog_.GetFont();
  if (!current) current = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  if (!GetObjectW(current, sizeof font, &font)) return;
  // Only the height changes, the face stays the dialog's own: 14 at 96 dpi, 21 at 144, and 96 is
  // assumed while the DPI is still 0.
  font.lfHeight = 14 * static_cast<LONG>(dpiY() ? dpiY() : 96) / 96;
  CFont rebuilt;
  if (!rebuilt.CreateFontIndirect(&font)) return;
  // The old font lives until every window has the new one.
  CFont old;
  old.Attach(font_.Detach());
  font_.Attach(rebuilt.Detach());
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(font_)), TRUE);
  SendMessageToDescendants(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(font_)), TRUE);
  // Placed again because contentHeight is read anew after the dialog has handled the font.
  placeDialog();
}

void DQm8Report::fitToContent() {
  RECT window = {};
  GetWindowRect(&window);
  const RECT content = contentRect();
  // What the frame adds around the content: a window of 100 with a content of 70 gives 30, so a
  // dialog of 250 needs a window of 280.
  const int frame = (window.bottom - window.top) - (content.bottom - content.top);
  SetWindowPos(nullptr, 0, 0, window.right - window.left, dialog_.contentHeight + frame,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void DQm8Report::frameTexts() {
  // The report's own name: it replaces the settings window, but is not it.
  SetWindowText(platform_windows::GetText(L"Report", L"Report").GetString());
  LONG exStyle = GetWindowLongW(m_hWnd, GWL_EXSTYLE);
  // The flag is also cleared, so a switch back to a left-to-right language undoes the mirroring.
  exStyle = platform_windows::isRightToLeftLanguage() ? (exStyle | WS_EX_LAYOUTRTL) : (exStyle & ~WS_EX_LAYOUTRTL);
  SetWindowLongW(m_hWnd, GWL_EXSTYLE, exStyle);
}

void DQm8Report::close() {
  if (m_hWnd) {
    // The object is gone when this returns, so no member may be touched after it.
    DestroyWindow();
  } else if (!deleting_) {
    delete this;
  }
}

void DQm8Report::PostNcDestroy() {
  if (!deleting_) delete this;
}

void DQm8Report::moveToScreen(const RECT* screen) {
  if (screen) centerOn(screen, TRUE);
}

void DQm8Report::updateTexts() {
  frameTexts();
  dialog_.updateTexts();
  paintFrame();
}

void DQm8Report::onDpiChanged(unsigned newDpiX, unsigned newDpiY, unsigned oldDpiX, unsigned oldDpiY) {
  CQuilloraWindow::onDpiChanged(newDpiX, newDpiY, oldDpiX, oldDpiY);
  if (newDpiY != oldDpiY) applyFont();
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Invalidate(FALSE);
  layout();
}

}  // namespace main::qm8_report
