/*
 * Owns the main window and connects its panes, bars and floating panel. OnCreate() hands the panes
 * their callbacks before creating them. Afterwards startPage_, toolBar_.wanted, pinned_ and
 * floatingShown_ record what is wanted; commands change these and RecalcLayout() makes the windows
 * match. DPI changes pass through checkWindowDpi(), which rescales the parts and lays out again.
 * Other threads post to dispatchWindow_, so handlers run and timers are set on the window's own
 * thread, until OnDestroy() clears that handle and ends the message loop.
 */
#include "reader/frame/CReaderFrame.h"

#include <shellapi.h>

#include <algorithm>
#include <cmath>

#include "classlib/wnd/CCmdUI.h"
#include "classlib/wnd/CWinApp.h"
#include "platform/Log.h"
#include "platform_windows/text/LanguageText.h"
#include "reader/frame/FrameRenderer.h"
#include "reader/rules/FrameGeometry.h"

namespace reader {

namespace {

constexpr int32_t kNotifyReaderWindow = 3;
constexpr int32_t kQueryAppIcon = 51;

// Not owned. setCurrentReaderFrame() is the one place that writes it.
CReaderFrame* processFrame = nullptr;

FrameRect frameRect(const RECT& r) { return FrameRect{r.left, r.top, r.right, r.bottom}; }
RECT winRect(const FrameRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// The offset of the work area in the monitor: the normal rectangle of a placement is in
// work-area coordinates.
POINT workAreaOffset(HMONITOR monitor) {
  // A task bar of 40 pixels at the top of the monitor gives {0, 40}; one at the bottom gives {0,
  // 0}, as the work area then starts where the monitor does.
  MONITORINFO info = {sizeof info};
  if (!GetMonitorInfoW(monitor, &info)) return POINT{0, 0};
  return POINT{info.rcWork.left - info.rcMonitor.left, info.rcWork.top - info.rcMonitor.top};
}

}  // namespace

const wchar_t CReaderFrame::kClassName[] = L"Quillora 3.0 : Reader";
const wchar_t CReaderFrame::kTitle[] = L"Quillora3 Reader 3.12.5.4363";

CReaderFrame* currentReaderFrame() { return processFrame; }
void setCurrentReaderFrame(CReaderFrame* frame) { processFrame = frame; }

BEGIN_MESSAGE_MAP(CReaderFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_SETFOCUS()
ON_WM_GETMINMAXINFO()
ON_WM_SYSCOMMAND()
ON_WM_WINDOWPOSCHANGED()
ON_WM_SETTINGCHANGE()
ON_WM_DROPFILES()
ON_WM_MENUSELECT()
ON_WM_NCCALCSIZE()
ON_WM_TIMER()
ON_MESSAGE(CReaderFrame::kHandlerMessage, &CReaderFrame::OnHandlerMessage)
ON_MESSAGE(CReaderFrame::kRefreshTimerMessage, &CReaderFrame::OnRefreshTimer)
ON_MESSAGE(CReaderFrame::kHostCommand, &CReaderFrame::OnHostCommand)
ON_MESSAGE(CReaderPageView::kBarMessage, &CReaderFrame::OnAnnotationBarMessage)
ON_COMMAND(CReaderPageView::kAnnotationCommand, &CReaderFrame::OnAnnotation)
ON_COMMAND(CReaderFrame::kFileCommand, &CReaderFrame::OnFile)
ON_UPDATE_COMMAND_UI(CReaderFrame::kFileCommand, &CReaderFrame::OnUpdateFile)
ON_COMMAND(CReaderFrame::kShowDocumentCommand, &CReaderFrame::OnShowDocument)
ON_COMMAND(CReaderFrame::kFitHeightCommand, &CReaderFrame::OnFitHeight)
ON_UPDATE_COMMAND_UI(CReaderFrame::kFitHeightCommand, &CReaderFrame::OnUpdateFitHeight)
ON_COMMAND(CReaderFrame::kToolBarCommand, &CReaderFrame::OnToolBar)
ON_UPDATE_COMMAND_UI(CReaderFrame::kToolBarCommand, &CReaderFrame::OnUpdateToolBar)
ON_COMMAND(CReaderFrame::kLeftPanelCommand, &CReaderFrame::OnLeftPanel)
ON_UPDATE_COMMAND_UI(CReaderFrame::kLeftPanelCommand, &CReaderFrame::OnUpdateLeftPanel)
ON_COMMAND(CReaderFrame::kRightPanelCommand, &CReaderFrame::OnRightPanel)
ON_UPDATE_COMMAND_UI(CReaderFrame::kRightPanelCommand, &CReaderFrame::OnUpdateRightPanel)
ON_COMMAND(CReaderFrame::kPinPanelCommand, &CReaderFrame::OnPinPanel)
ON_UPDATE_COMMAND_UI(CReaderFrame::kPinPanelCommand, &CReaderFrame::OnUpdatePinPanel)
ON_COMMAND(CReaderFrame::kAboutCommand, &CReaderFrame::OnAbout)
ON_COMMAND(CReaderFrame::kEmphasisCommand, &CReaderFrame::OnEmphasisLevel)
END_MESSAGE_MAP()

CReaderFrame::CReaderFrame(const ReaderFrameParts& parts) : parts_(parts) {
  // Gives the frame a document source of its own when none is passed in, so the pointer isn't null
  // afterwards.
  if (!parts_.documents) parts_.documents = &standInDocuments_;
  startRenders();
  // Read before any window exists, because OnCreate() and onDpiChanged() divide by these values.
  monitorDpi(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &primaryDpiX_, &primaryDpiY_);
  setCurrent(this);
}

CReaderFrame::~CReaderFrame() {
  stopRenders();
  // The children go while the frame is whole.
  DestroyWindow();
  // OnDestroy() has normally done this already, but a frame whose window was never created gets no
  // WM_DESTROY. The call must therefore bear being made twice.
  resetCurrent();
}

BOOL CReaderFrame::LoadFrame() { return LoadFrame(kFrameResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE); }

BOOL CReaderFrame::PreCreateWindow(CREATESTRUCTW& cs) {
  if (!cs.lpszClass) {
    HICON icon = nullptr;
    // Without a host the icon stays null and Windows shows its default one.
    if (parts_.host) parts_.host->query(kQueryAppIcon, 0, &icon);
    WNDCLASSEXW wc = {sizeof wc};
    // No brush: the children cover the client area, and a brush would flash under them.
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.hIcon = icon;
    wc.lpszClassName = kClassName;
    if (!AfxRegisterClass(wc)) return FALSE;
    cs.lpszClass = kClassName;
  }
  // The document's name goes in front of the title, which carries the version.
  cs.style |= FWS_PREFIXTITLE;
  CString title = GetTitle();
  title += CString(L" 3.12.5.4363");
  SetTitle(title);
  cs.lpszName = GetTitle();
  return CFrameWnd::PreCreateWindow(cs);
}

LRESULT CReaderFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Sees each message before the message map does; a true result ends the message here.
  if (ownedAbove_.onMessage(m_hWnd, message, wParam, lParam)) return 0;
  return CFrameWnd::WindowProc(message, wParam, lParam);
}

int CReaderFrame::OnCreate(LPCREATESTRUCTW cs) {
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  // Stored before the window handle: a thread that finds the handle in dispatchWindow_ also finds
  // the right thread id for onWindowThread().
  threadId_.store(GetCurrentThreadId());
  dispatchWindow_.store(m_hWnd);
  UINT dpiX = 0;
  UINT dpiY = 0;
  monitorDpi(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &dpiX, &dpiY);
  menuBar_.setViewState([this] { return barViewState(); });
  toolBar_.setViewState([this] { return barViewState(); });
  // The menu bar scales against the primary monitor, the tool bar, side bar and floating panel
  // against 96 DPI. With a primary monitor at 120 and the window at 144 that is 1.2 for the menu
  // and 1.5 for the others. onDpiChanged() keeps the same two bases.
  if (!menuBar_.create(this, static_cast<float>(dpiY) / static_cast<float>(primaryDpiY_))) return -1;
  if (!toolBar_.create(this, kToolBarStyle, kToolBarId, static_cast<float>(dpiY) / 96.0f)) return -1;
  toolBar_.wanted = true;
  if (!sideBar_.create(this, kSideBarStyle, kSideBarId, static_cast<float>(dpiY) / 96.0f)) return -1;
  floating_.setScale(static_cast<float>(dpiY) / 96.0f);
  // Without this the next RecalcLayout() would find the flag set and the window gone, and would
  // show the faded panel again.
  floating_.onFadedOut = [this] { floatingShown_ = false; };
  pageView_.dlgFrame = GetSystemMetrics(SM_CXDLGFRAME);
  // Thumbnails and page views share requestRender(). The window handle is the key under which each
  // later releases or cancels its own requests; thumbnails ask for offset 0, 0 and a retention of
  // their own where pages pass 1.
  pageView_.requestThumbnail = [this](int32_t w, int32_t h, float page, float zoom, int32_t rotation, HWND key) {
    return requestRender(w, h, page, 0, 0, zoom, rotation, key, CReaderThumbnailsView::kRetention);
  };
  pageView_.releaseThumbnails = [this](HWND key) { releaseUnusedRenders(key); };
  pageView_.cancelThumbnails = [this](HWND key) { cancelRenders(key); };
  // Must precede CreatePane(): the file view creates and loads its recent list while it handles
  // WM_CREATE.
  fileView_.setRecentParts({parts_.recentFiles, parts_.covers, [this](const std::wstring& path) { OpenFile(path.c_str()); }});
  fileView_.setActions({[this] { return pageView_.hasUnsavedChanges(); }, [this](const wchar_t* path) { OpenFile(path); },
                        [this](const wchar_t* path) { return saveAnnotatedPdf(path); }});
  pageView_.cancelRenders = [this](HWND view) { cancelRenders(view); };
  pageView_.requestRender = [this](int32_t w, int32_t h, float page, int32_t x, int32_t y, float zoom, int32_t rotation,
                                   HWND view) { return requestRender(w, h, page, x, y, zoom, rotation, view, 1); };
  pageView_.releaseUnusedRenders = [this](HWND view) { releaseUnusedRenders(view); };
  pageView_.askFirstPageNumber = [this](int current, int* chosen) { return askFirstPageNumber(current, chosen); };
  pageView_.askBackgroundColor = [this](COLORREF* chosen) { return askBackgroundColor(chosen); };
  pageView_.keepBarAbove = [this] { ownedAbove_.keepAbove(m_hWnd); };
  pageView_.setHost(parts_.host);
  if (!pageView_.CreatePane(this, kPageViewId) || !fileView_.CreatePane(this, kFileViewId)) return -1;
  if (parts_.host) parts_.host->notify(kNotifyReaderWindow, 1);
  // Makes Windows send WM_NCCALCSIZE again, so that OnNcCalcSize() decides about title and border
  // with the menu bar in place.
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  RecalcLayout();
  DragAcceptFiles(m_hWnd, TRUE);
  return 0;
}

void CReaderFrame::OnDestroy() {
  // Comes first because WM_DESTROY reaches the frame before its children are destroyed, so the
  // panes can still be read.
  saveViewState();
  if (parts_.host) parts_.host->notify(kNotifyReaderWindow, 1);
  // Handlers posting from now on are refused rather than posting to a window that goes.
  resetCurrent();
  if (timerId_) ::KillTimer(m_hWnd, timerId_);
  timerId_ = 0;
  // From here wake() returns FALSE, and setTimer() and killTimer() do nothing.
  dispatchWindow_.store(nullptr);
  CFrameWnd::OnDestroy();
  PostQuitMessage(0);
}

void CReaderFrame::OnClose() {
  // The question comes up only with unsaved changes, and the answer No keeps the window open.
  if (pageView_.hasUnsavedChanges() &&
      AfxMessageBox(platform_windows::GetText(L"Reader", L"IDS_RD_CHECK_OPEN"), MB_YESNO | MB_ICONQUESTION) == IDNO) {
    return;
  }
  CFrameWnd::OnClose();
}

void CReaderFrame::RecalcLayout(BOOL notify) {
  if (!m_hWnd) return;
  // Tests the style bit, since IsWindowVisible() would also say no while the frame itself is still
  // hidden.
  const auto visible = [](const CWnd& wnd) { return wnd.GetSafeHwnd() && (wnd.GetStyle() & WS_VISIBLE) != 0; };
  if (startPage_) {
    fileView_.ShowWindow(SW_SHOW);
    pageView_.ShowWindow(SW_HIDE);
    toolBar_.ShowWindow(SW_HIDE);
    sideBar_.ShowWindow(SW_HIDE);
    // floatingShown_ isn't cleared here, so the panel comes back when the document is shown again.
    floating_.hide();
    // The start page takes what the bars that stay (none of the reader's own) leave.
    RepositionBars(0, 0xFFFF, kFileViewId);
    return;
  }
  fileView_.ShowWindow(SW_HIDE);
  pageView_.ShowWindow(SW_SHOW);
  // Annotation mode hides the tool bar without touching wanted, so the user's choice survives
  // until the mode ends.
  if (toolBar_.wanted && !visible(toolBar_) && !pageView_.annotationMode()) toolBar_.ShowWindow(SW_SHOW);
  if (sideBar_.attached() && !visible(sideBar_)) sideBar_.ShowWindow(SW_SHOW);
  // The docked panel is never wider than the frame less its grip.
  RECT client;
  GetClientRect(&client);
  if (client.right > 0 && primaryDpiY_) {
    // With a client width of 1000, a frame metric of 3, the window at 144 DPI and the primary
    // monitor at 96, the grip takes 2 * 3 * 1.5 = 9 and the limit is 991. Before the first DPI
    // check windowDpiY_ is zero and the primary value stands in, which makes the factor 1.
    const int limit = client.right - static_cast<int>(2 * GetSystemMetrics(SM_CXDLGFRAME) *
                                                      static_cast<double>(windowDpiY_ ? windowDpiY_ : primaryDpiY_) /
                                                      primaryDpiY_);
    if (pageView_.panelWidthPixels() > limit) pageView_.setPanelWidthPixels(limit, client.right);
  }
  // The page view gets its final place here. The panel area, the floating panel and the annotation
  // bar are all placed from it, so they come afterwards.
  CFrameWnd::RecalcLayout(notify);
  updatePanelArea();
  if (floatingShown_ && !floating_.GetSafeHwnd()) floating_.show(&pageView_, this);
  pageView_.placeAnnotationBar();
}

void CReaderFrame::updatePanelArea() {
  if (!pageView_.GetSafeHwnd()) return;
  RECT r;
  pageView_.GetClientRect(&r);
  // Converts to screen coordinates. Passing both corners in one call makes Windows treat them as a
  // rectangle and keep left below right in a mirrored window.
  MapWindowPoints(pageView_.GetSafeHwnd(), nullptr, reinterpret_cast<POINT*>(&r), 2);
  pageView_.setArea(model::Rect{r.left, r.top, r.right, r.bottom});
}

void CReaderFrame::OnAnnotation() {
  const bool toolBarShown = toolBar_.GetSafeHwnd() && (toolBar_.GetStyle() & WS_VISIBLE) != 0;
  pageView_.toggleAnnotationMode();
  // The layout shows a wanted tool bar unless annotation mode is on: it goes after the
  // switch, and the bar follows the view's new place.
  if (pageView_.annotationMode() && toolBarShown) toolBar_.ShowWindow(SW_HIDE);
  RecalcLayout();
}

LRESULT CReaderFrame::OnAnnotationBarMessage(WPARAM wParam, LPARAM) {
  if (wParam != CReaderPageView::kBarClose) return 0;
  // The call toggles, so without the test a close message arriving outside annotation mode would
  // switch the mode on.
  if (pageView_.annotationMode()) pageView_.toggleAnnotationMode();
  const bool toolBarShown = toolBar_.GetSafeHwnd() && (toolBar_.GetStyle() & WS_VISIBLE) != 0;
  // Restores the tool bar that OnAnnotation() hid, unless the user has turned it off or the start
  // page covers the document.
  if (!toolBarShown && toolBar_.wanted && !startPage_) toolBar_.ShowWindow(SW_SHOW);
  RecalcLayout();
  return 0;
}

void CReaderFrame::OnSetFocus(HWND) {
  // The frame keeps no focus for itself. The file view passes it on once more, to its recent list.
  CWnd& pane = startPage_ ? static_cast<CWnd&>(fileView_) : static_cast<CWnd&>(pageView_);
  if (pane.GetSafeHwnd()) pane.SetFocus();
}

void CReaderFrame::OnGetMinMaxInfo(MINMAXINFO* info) {
  CFrameWnd::OnGetMinMaxInfo(info);
  // Only the width is replaced; the other limits stay as the base class left them.
  info->ptMinTrackSize.x =
      minimumTrackingWidth(toolBar_.minWidth, GetSystemMetrics(SM_CXSCREEN), pageView_.annotationBarWidth());
}

// A pen on the page must not see the page move under it.
void CReaderFrame::OnSysCommand(UINT id, LPARAM lParam) {
  // Windows uses the low four bits itself: a double click on the title bar can send 0xF032, which
  // matches SC_MAXIMIZE (0xF030) only after masking.
  const UINT command = id & 0xFFF0;
  if ((command == SC_MINIMIZE || command == SC_MAXIMIZE || command == SC_RESTORE) && pageView_.annotationInputActive()) {
    return;
  }
  CFrameWnd::OnSysCommand(id, lParam);
}

void CReaderFrame::OnWindowPosChanged(WINDOWPOS* pos) {
  CFrameWnd::OnWindowPosChanged(pos);
  // Dragging the window to another monitor is noticed here. The check does nothing while the DPI
  // is unchanged, so it is cheap to run on each move.
  checkWindowDpi();
  // The area is kept in screen coordinates, so a plain move makes it out of date too.
  updatePanelArea();
  // A move without a new size reaches the view through nobody else.
  if (!(pos->flags & SWP_NOMOVE)) pageView_.placeAnnotationBar();
}

void CReaderFrame::OnSettingChange(UINT flags, LPCWSTR section) {
  CFrameWnd::OnSettingChange(flags, section);
  // With no language set in the profile the texts depend on the system's settings, which may just
  // have changed. A language set there isn't reloaded.
  if (parts_.profile && parts_.profile->GetProfileString(CString(L"General"), CString(L"Language")).IsEmpty()) {
    reloadLanguage();
  }
  UINT x = 0;
  UINT y = 0;
  monitorDpi(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &x, &y);
  if (x && y && (x != primaryDpiX_ || y != primaryDpiY_)) {
    // Keeps the window's ratio to the primary monitor: a window at 144 becomes 180 when the
    // primary goes from 96 to 120, 1.5 both times. checkWindowDpi() below then compares this with
    // what the monitor reports. A window DPI still at zero stays zero.
    windowDpiX_ = static_cast<UINT>(static_cast<double>(windowDpiX_) * x / primaryDpiX_);
    windowDpiY_ = static_cast<UINT>(static_cast<double>(windowDpiY_) * y / primaryDpiY_);
    primaryDpiX_ = x;
    primaryDpiY_ = y;
  }
  checkWindowDpi();
}

void CReaderFrame::monitorDpi(HMONITOR monitor, UINT* x, UINT* y) const {
  *x = 0;
  *y = 0;
  // The function may be absent, fail or report zero. The screen's device context answers then,
  // with the same values for each monitor.
  if (parts_.dpiForMonitor && parts_.dpiForMonitor(monitor, 0, x, y) == S_OK && *x && *y) return;
  HDC screen = GetDC(nullptr);
  *x = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
  *y = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(nullptr, screen);
}

void CReaderFrame::checkWindowDpi() {
  if (!m_hWnd) return;
  UINT x = 0;
  UINT y = 0;
  monitorDpi(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &x, &y);
  // windowDpiX_ and windowDpiY_ are zero until the first check, so that one always goes through
  // and gives the parts their first scale.
  if (x && y && (x != windowDpiX_ || y != windowDpiY_)) onDpiChanged(x, y);
}

void CReaderFrame::onDpiChanged(UINT x, UINT y) {
  // The first call has no old DPI to scale from, so it only records the values. Later ones resize
  // the window as well: from 96 to 144 both factors are 1.5.
  if (windowDpiX_ && windowDpiY_ && m_hWnd) {
    const double sx = static_cast<double>(x) / windowDpiX_;
    const double sy = static_cast<double>(y) / windowDpiY_;
    // Stored before SetWindowPlacement(), which moves the window and so leads back to
    // checkWindowDpi(). With the old values still in place that check would start the whole change
    // again.
    windowDpiX_ = x;
    windowDpiY_ = y;
    const HMONITOR monitor = MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info = {sizeof info};
    GetMonitorInfoW(monitor, &info);
    POINT cursor = {0, 0};
    GetCursorPos(&cursor);
    // Works on the placement rather than the window rectangle, so a maximized window stays
    // maximized and its restored size is scaled.
    WINDOWPLACEMENT placement = {sizeof placement};
    GetWindowPlacement(m_hWnd, &placement);
    // The placement is in work-area coordinates, the monitor and the cursor on the screen.
    const POINT offset = workAreaOffset(monitor);
    RECT normal = placement.rcNormalPosition;
    // With a task bar of 40 pixels at the top, a stored top of 100 is 140 on the screen. The same
    // offset is taken off again before the placement is set.
    OffsetRect(&normal, offset.x, offset.y);
    const FrameRect moved = dpiChangedRect(frameRect(normal), FramePoint{cursor.x, cursor.y}, sx, sy,
                                           frameRect(info.rcMonitor), [monitor](const FrameRect& rect) {
                                             // Tells the rule whether a candidate rectangle still
                                             // counts as lying on this monitor. If the window fell
                                             // back to the other one, its DPI would change again.
                                             const RECT r = winRect(rect);
                                             return MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST) == monitor;
                                           });
    placement.rcNormalPosition = winRect(moved);
    OffsetRect(&placement.rcNormalPosition, -offset.x, -offset.y);
    SetWindowPlacement(m_hWnd, &placement);
  } else {
    windowDpiX_ = x;
    windowDpiY_ = y;
  }
  const double fx = static_cast<double>(windowDpiX_) / primaryDpiX_;
  const double fy = static_cast<double>(windowDpiY_) / primaryDpiY_;
  fileView_.setScale(fx, fy);
  pageView_.setScale(static_cast<float>(fy));
  menuBar_.setScale(static_cast<float>(fy));
  toolBar_.setScale(static_cast<float>(windowDpiY_) / 96.0f);
  // The floating panel comes back at the next layout, at the new scale.
  floating_.hide();
  floating_.setScale(static_cast<float>(windowDpiY_) / 96.0f);
  sideBar_.setScale(static_cast<float>(windowDpiY_) / 96.0f);
  RecalcLayout();
}

void CReaderFrame::OnDropFiles(HDROP drop) {
  // The index 0xFFFFFFFF asks for the number of files. A drop of several files opens none of them.
  if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 1) {
    wchar_t path[MAX_PATH] = {};
    if (DragQueryFileW(drop, 0, path, MAX_PATH)) {
      OpenFile(path);
      RecalcLayout();
      refreshMenuBar();
    }
  }
  // Frees the memory of the drop, so it has to run whether or not a file was opened.
  DragFinish(drop);
}

void CReaderFrame::refreshMenuBar() {
  if (!menuBar_.GetSafeHwnd()) return;
  menuBar_.OnUpdateCmdUI(this, FALSE);
  menuBar_.closeMenus();
}

void CReaderFrame::OnMenuSelect(UINT item, UINT flags, HMENU menu) {
  // Windows sends a null menu handle when a menu closes, which is how the bar learns that the loop
  // has ended.
  menuBar_.onMenuLoop(menu != nullptr);
  CFrameWnd::OnMenuSelect(item, flags, menu);
}

void CReaderFrame::OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params) {
  // Otherwise the base class isn't called: leaving rgrc[0] as it came makes the client area as
  // large as the window.
  if (menuBar_.showFrame() || !params) {
    CFrameWnd::OnNcCalcSize(calcValidRects, params);
    return;
  }
  // Without title and border: the visible frame when maximized, else the whole window.
  if (IsZoomed(m_hWnd)) {
    RECT bounds;
    if (menuBar_.visibleFrameBounds(m_hWnd, &bounds)) params->rgrc[0] = bounds;
  }
}

// What the bars show of the page view.
ReaderViewState CReaderFrame::barViewState() const {
  ReaderViewState view;
  // A document can be open behind the start page, so both conditions count.
  view.hasPageView = !startPage_ && !documentPath_.IsEmpty();
  view.pageCount = static_cast<int>(pageSizes_.size());
  view.annotationMode = pageView_.annotationMode();
  view.emphasisLevel = scheduler_ ? scheduler_->emphasisLevel() : 0;
  // What the page view shows now: the page boxes and the menu read it at every update.
  const model::RowModel& rows = static_cast<const model::PageLayout&>(pageView_).rows();
  view.layout = rows.currentLayout();
  // Brings any value into 0 to 3: 5 gives 1 and -1 gives 3.
  view.rotation = rows.rotation & 3;
  view.currentRow = rows.currentRow;
  // Guards the index on the next line: an empty row list or a current row out of range gives page
  // 0.
  view.rowExists = rows.currentRow >= 0 && rows.currentRow < rows.rowCount();
  // Page positions can carry a fraction: 3.75 is shown as page 3.
  view.page = view.rowExists ? static_cast<int>(std::trunc(rows.rowList[static_cast<size_t>(rows.currentRow)].page)) : 0;
  view.firstPageNumber = rows.firstPageNumber;
  view.backgroundColour = static_cast<uint32_t>(rows.backgroundColor) & 0xFFFFFFu;
  view.invertBrightness = rows.invertBrightness != 0;
  view.invertColour = rows.invertColor != 0;
  return view;
}

LRESULT CReaderFrame::OnHostCommand(WPARAM wParam, LPARAM lParam) {
  if (wParam == kReloadLanguage && lParam == 1) reloadLanguage();
  return 0;
}

void CReaderFrame::reloadLanguage() {
  const CString code =
      parts_.profile ? parts_.profile->GetProfileString(CString(L"General"), CString(L"Language")) : CString();
  // Has to come first, as the calls below fetch their texts from the language loaded here.
  platform_windows::LoadLanguage(code.GetString());
  if (fileView_.recents().GetSafeHwnd()) fileView_.recents().updateTexts();
  // The file view keeps copies of its labels, so repainting alone would show the old ones.
  if (fileView_.GetSafeHwnd()) fileView_.updateTexts();
  if (m_hWnd) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_ERASE);
}

BOOL CReaderFrame::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  // The first target that handles a command ends the search, so a handler in a pane or bar wins
  // over the frame's own for the same id. Hidden targets are asked too.
  CCmdTarget* const targets[] = {&pageView_, &fileView_, &menuBar_, &toolBar_};
  for (CCmdTarget* target : targets) {
    if (target->OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
  }
  return CFrameWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

// The dispatcher, as CDispatcherWnd does it.
BOOL CReaderFrame::wake(quillora::Handler* handler) {
  // Read once into a local, so that OnDestroy() clearing the handle on the window's thread can't
  // turn it into null between the test and the post.
  const HWND hwnd = dispatchWindow_.load();
  // Without a window PostMessageW would post to the calling thread instead.
  if (!hwnd) return FALSE;
  // The pointer travels in lParam and OnHandlerMessage() dispatches it. FALSE tells the caller
  // that the handler wasn't queued.
  return ::PostMessageW(hwnd, kHandlerMessage, 0, reinterpret_cast<LPARAM>(handler)) ? TRUE : FALSE;
}

void CReaderFrame::setTimer(int ms) {
  const HWND hwnd = dispatchWindow_.load();
  if (!hwnd) return;
  // timerId_ has no lock and is used on the window's thread alone. Other threads post a message
  // instead; the delay isn't sent along, as OnRefreshTimer() calls refreshTimer() there.
  if (!onWindowThread()) {
    ::PostMessageW(hwnd, kRefreshTimerMessage, 0, 0);
    return;
  }
  if (timerId_) ::KillTimer(hwnd, timerId_);
  // A failed SetTimer() returns zero, which here means that no timer is running.
  timerId_ = ::SetTimer(hwnd, kTimerId, static_cast<UINT>(ms), nullptr);
}

void CReaderFrame::killTimer() {
  const HWND hwnd = dispatchWindow_.load();
  if (!hwnd) return;
  // Posts the same message as setTimer(): the window's thread settles the timer in refreshTimer(),
  // whichever change was asked for.
  if (!onWindowThread()) {
    ::PostMessageW(hwnd, kRefreshTimerMessage, 0, 0);
    return;
  }
  if (timerId_) ::KillTimer(hwnd, timerId_);
  timerId_ = 0;
}

LRESULT CReaderFrame::OnHandlerMessage(WPARAM, LPARAM lParam) {
  dispatch(reinterpret_cast<quillora::Handler*>(lParam));
  return 0;
}

LRESULT CReaderFrame::OnRefreshTimer(WPARAM, LPARAM) {
  refreshTimer();
  return 0;
}

void CReaderFrame::OnTimer(UINT_PTR id) {
  // A WM_TIMER already in the queue can still arrive after the timer is killed; timerId_ is zero
  // then and the message isn't taken for a live one.
  if (timerId_ && id == timerId_) onTimer();
  CFrameWnd::OnTimer(id);
}

// Commands.

void CReaderFrame::OnFile() {
  // Switches between start page and document. With no document open the start page stays, since
  // there is nothing to go back to.
  if (!startPage_) {
    startPage_ = 1;
  } else if (!documentPath_.IsEmpty()) {
    startPage_ = 0;
  }
  RecalcLayout();
}

void CReaderFrame::OnUpdateFile(CCmdUI* ui) { ui->SetCheck(startPage_ ? 1 : 0); }

void CReaderFrame::OnShowDocument() {
  // Unlike OnFile() this goes one way only: it does nothing if the document is already in front or
  // none is open.
  if (!startPage_ || documentPath_.IsEmpty()) return;
  startPage_ = 0;
  RecalcLayout();
  refreshMenuBar();
}

// Windows answers a double click on the top border by stretching the window to the height of the
// work area, and a second one undoes it. Posting lets the current command finish first.
void CReaderFrame::OnFitHeight() { PostMessage(WM_NCLBUTTONDBLCLK, HTTOP, 0); }

void CReaderFrame::OnUpdateFitHeight(CCmdUI* ui) {
  WINDOWPLACEMENT placement = {sizeof placement};
  GetWindowPlacement(m_hWnd, &placement);
  const bool normal = !IsZoomed(m_hWnd) && !IsIconic(m_hWnd);
  ui->Enable(normal ? TRUE : FALSE);
  RECT window;
  GetWindowRect(&window);
  const POINT offset = workAreaOffset(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST));
  OffsetRect(&window, -offset.x, -offset.y);
  // Stretching leaves the normal rectangle in the placement at its earlier size, so a difference
  // means that the window is stretched. The window rectangle is first moved into work-area
  // coordinates, or a task bar at the top or left would always look like a difference.
  ui->SetCheck(EqualRect(&window, &placement.rcNormalPosition) ? 0 : 1);
}

void CReaderFrame::OnToolBar() {
  toolBar_.wanted = !toolBar_.wanted;
  toolBar_.ShowWindow(toolBar_.wanted ? SW_SHOW : SW_HIDE);
  RecalcLayout();
}

void CReaderFrame::OnUpdateToolBar(CCmdUI* ui) {
  ui->Enable(startPage_ ? FALSE : TRUE);
  ui->SetCheck(toolBar_.wanted ? 1 : 0);
}

bool CReaderFrame::panelShownOn(bool right) const {
  // There is one panel, docked or floating, and rightSide holds its side in both forms. When the
  // panel is hidden both questions get false, whatever the side.
  return (sideBar_.attached() || floatingShown_) && (pageView_.rightSide != 0) == right;
}

void CReaderFrame::dockPanel(bool right) {
  // Cleared before the layout runs, or RecalcLayout() would bring up the floating panel next to
  // the docked one.
  floatingShown_ = false;
  floating_.hide();
  pageView_.rightSide = right ? 1 : 0;
  pinned_ = 1;
  // Replaces only the alignment and border bits and keeps the bar's other styles.
  sideBar_.SetBarStyle((sideBar_.GetBarStyle() & ~(CBRS_ALIGN_ANY | CBRS_BORDER_ANY)) |
                       (right ? kRightBarAlign : kLeftBarAlign));
  // Attaching is what makes RecalcLayout() show the side bar.
  sideBar_.setThumbnails(&pageView_);
  RecalcLayout();
}

void CReaderFrame::floatPanel(bool right) {
  sideBar_.setThumbnails(nullptr);
  // RecalcLayout() shows the panel only when it has no window, so an open one has to go first to
  // come up again on the new side.
  floating_.hide();
  pageView_.rightSide = right ? 1 : 0;
  pinned_ = 0;
  floatingShown_ = true;
  RecalcLayout();
}

void CReaderFrame::hidePanels() {
  // Leaves pinned_ and rightSide alone, so the panel can return in the form it had.
  floatingShown_ = false;
  floating_.hide();
  sideBar_.setThumbnails(nullptr);
  RecalcLayout();
}

void CReaderFrame::OnLeftPanel() {
  // Hides the panel only if it is on this side. A panel docked at the right fails the test and is
  // docked at the left instead, without being hidden first.
  if (panelShownOn(false)) {
    hidePanels();
  } else if (pinned_) {
    dockPanel(false);
  } else {
    floatPanel(false);
  }
}

void CReaderFrame::OnUpdateLeftPanel(CCmdUI* ui) { ui->SetCheck(panelShownOn(false) ? 1 : 0); }

void CReaderFrame::OnRightPanel() {
  // The mirror image of OnLeftPanel(): pinned_ again chooses between docking and floating.
  if (panelShownOn(true)) {
    hidePanels();
  } else if (pinned_) {
    dockPanel(true);
  } else {
    floatPanel(true);
  }
}

void CReaderFrame::OnUpdateRightPanel(CCmdUI* ui) { ui->SetCheck(panelShownOn(true) ? 1 : 0); }

void CReaderFrame::OnPinPanel() {
  const bool right = pageView_.rightSide != 0;
  // A docked panel starts to float and a floating one is docked, on the side it already has. With
  // no panel shown only pinned_ flips, which decides how the next one appears, so no layout is
  // needed.
  if (sideBar_.attached()) {
    floatPanel(right);
  } else if (!floatingShown_) {
    pinned_ = pinned_ ? 0 : 1;
  } else {
    dockPanel(right);
  }
}

void CReaderFrame::OnUpdatePinPanel(CCmdUI* ui) { ui->SetCheck(pinned_ ? 1 : 0); }

}  // namespace reader
