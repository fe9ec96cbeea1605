// The windowed note pages of the view group: the page view in a resizable frame and the
// bar that follows the frame.
#include "main/view/CMainViewGroup.h"

#include "main/view/EndBarAndView.h"
#include "main/view/MainWndServices.h"
#include "platform/Log.h"
#include "platform/dataspace/DirectBinaryIO.h"

namespace main {
namespace view {

// A negative inflate moves the edges inwards, which leaves three fifths of each dimension. A 1920
// x 1080 monitor at 0, 0 loses 384 and 216 on each side and gives a frame from 384, 216 to 1536,
// 864.
RECT CMainViewGroup::windowedRect(const RECT& monitor) {
  RECT area = monitor;
  InflateRect(&area, -static_cast<int>((monitor.right - monitor.left) * 0.2),
              -static_cast<int>((monitor.bottom - monitor.top) * 0.2));
  return area;
}

SIZE CMainViewGroup::windowedMinTrack(int32_t monitorWidth, int32_t monitorHeight) {
  if (monitorWidth <= 0 || monitorHeight <= 0) return SIZE{0, 0};
  const int32_t x = static_cast<int32_t>(monitorWidth * 0.4);
  // Multiplying before dividing keeps the aspect in whole numbers: 1920 x 1080 gives x = 768 and
  // 1080 * 768 / 1920 = 432. The test above keeps a zero width out of the division.
  return SIZE{x, monitorHeight * x / monitorWidth};
}

float CMainViewGroup::monitorBarScale() const {
  // The monitor's DPI would cancel out of the share: only its rectangle counts.
  MONITORINFO info = {};
  info.cbSize = sizeof(info);
  HMONITOR monitor = MonitorFromWindow(GetSafeHwnd(), MONITOR_DEFAULTTONEAREST);
  if (!monitor || !GetMonitorInfoW(monitor, &info)) return m_barScale;
  return static_cast<float>(CMainControlBar::barScale(info.rcMonitor) * 0.05 * 96.0 / 44.0);
}

bool CMainViewGroup::createWindowedDocument() {
  quillora::Ptr<quillora::dataspace::DirectBinaryIO> channel = openNoteChannel();
  if (!channel) return false;
  m_pageEditWindow = new CPageEditWindow(m_barScale);
  // On failure the view stays in m_pageEditWindow; create then destroys the group's window, and
  // destroyWindowed deals with the view.
  if (!m_pageEditWindow->create(m_archive, channel, this)) return false;
  m_mainWindowControlBar = new CMainWindowControlBar(&m_mainListener, m_barScale);
  if (!m_mainWindowControlBar->create(this)) {
    quillora::logError(QX_HERE, "QX", "CMainViewGroup - no windowed document bar window");
    delete m_mainWindowControlBar;
    m_mainWindowControlBar = nullptr;
    return true;  // the page view still draws
  }
  setRecordingState(0, 0, recordingHere());
  // Sizes and moves up to now found no bar to place, so its first position is set here.
  placeWindowedBar();
  return true;
}

void CMainViewGroup::placeWindowedBar() {
  if (!m_mainWindowControlBar || !m_mainWindowControlBar->GetSafeHwnd() || !GetSafeHwnd()) return;
  RECT win, client;
  GetWindowRect(&win);
  GetClientRect(&client);
  const int frame = GetSystemMetrics(SM_CYFRAME);
  // The width of the left and right borders together. Half of it added to win.left gives the
  // client area's left edge: with a border of 16, the bar starts 8 pixels in.
  const int border = (win.right - win.left) - (client.right - client.left);
  m_mainWindowControlBar->followFrame(win.left - static_cast<int>(border * -0.5), win.top - frame,
                                      client.right - client.left, win.bottom - win.top, monitorBarScale());
}

void CMainViewGroup::OnGetMinMaxInfo(MINMAXINFO* info) {
  // Windows sends this message while the window is still being created, before there is a view;
  // the system's own limits then stand.
  if (!info || !m_pageEditWindow || !m_pageEditWindow->GetSafeHwnd()) return;
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof(monitor);
  HMONITOR nearest = MonitorFromWindow(GetSafeHwnd(), MONITOR_DEFAULTTONEAREST);
  if (!nearest || !GetMonitorInfoW(nearest, &monitor)) return;
  const SIZE least = windowedMinTrack(monitor.rcMonitor.right - monitor.rcMonitor.left,
                                      monitor.rcMonitor.bottom - monitor.rcMonitor.top);
  info->ptMinTrackSize.x = least.cx;
  info->ptMinTrackSize.y = least.cy;
}

// Runs from OnDestroy and again from the destructor; the nulled bar pointer makes the second
// delete do nothing.
void CMainViewGroup::destroyWindowed() {
  endBarAndView(m_mainWindowControlBar, m_pageEditWindow);
  delete m_mainWindowControlBar;
  m_mainWindowControlBar = nullptr;
}

}  // namespace view
}  // namespace main
