/*
 * Shows the sensor report dialog and serves as host to the runner that does the work. Button
 * clicks, timer ticks and a posted message go to the runner, which calls back here to show the
 * log, set the timer, ask for its next step and prepare the work folder. setDevice creates the
 * runner and has to be called first; until then those messages do nothing. A run in progress is
 * cleaned up before the device is replaced or the window is destroyed.
 */
#include "main/qm8_report/window/CQm8ReportWnd.h"

#include <shlobj.h>

#include "main/qm8_report/ReportSaveWindows.h"
#include "main/qm8_report/SystemInfo.h"
#include "main/qm8_report/window/ReportIds.h"
#include "platform_windows/gui/WindowPrint.h"
#include "platform_windows/text/LanguageText.h"

namespace main::qm8_report {

IMPLEMENT_DYNAMIC(CQm8ReportWnd, CDialog)

BEGIN_MESSAGE_MAP(CQm8ReportWnd, CDialog)
ON_WM_SETFONT()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_BN_CLICKED(IDC_QM8_REPORT_BUTTON, &CQm8ReportWnd::OnSaveSensorState)
ON_MESSAGE(CQm8ReportWnd::kRunStageMessage, &CQm8ReportWnd::OnRunStage)
ON_MESSAGE(WM_PRINT, &CQm8ReportWnd::OnPrint)
END_MESSAGE_MAP()

namespace {

bool folderExists(const CString& path) {
  const DWORD attributes = GetFileAttributesW(path.GetString());
  // A plain file of that name does not count as a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Every file directly in folder; its folders stay.
void deleteFilesIn(const CString& folder) {
  WIN32_FIND_DATAW found = {};
  HANDLE search = FindFirstFileW((folder + CString(L"\\*")).GetString(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    // This also passes over the "." and ".." entries.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const CString path = folder + CString(L"\\") + CString(found.cFileName);
    // DeleteFileW refuses read-only files, so the attribute is cleared first.
    SetFileAttributesW(path.GetString(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path.GetString());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace

// The save step is held as a callable with saveReport as its default, so it can be replaced
// without touching the runner.
CQm8ReportWnd::CQm8ReportWnd()
    : CDialog(IDD_QM8_REPORT),
      saveStage([](const _CMSensorData& data, const CString& workFolder, std::function<void(const CString&)> appendLog,
                   int& errorFlag) { return saveReport(data, workFolder, std::move(appendLog), errorFlag); }) {}

CQm8ReportWnd::~CQm8ReportWnd() {
  // The run is ended while the window still exists, as ending it calls back into the host.
  cleanUp();
  if (m_hWnd) DestroyWindow();
}

BOOL CQm8ReportWnd::createIn(CWnd* parent) { return Create(IDD_QM8_REPORT, parent); }

void CQm8ReportWnd::setDevice(qm8::CQm80DeviceCtrlDll* device) {
  // The run has to end first: the old runner works through the old device wrapper, which is
  // replaced next.
  cleanUp();
  device_ = std::make_unique<ReportDeviceDll>(device);
  runner_ = std::make_unique<ReportRunner>(static_cast<ReportRunner::Host*>(this), device_.get(), &pictures_);
}

void CQm8ReportWnd::cleanUp() {
  // The check lets setDevice, OnDestroy and the destructor all call this; a second call finds
  // nothing running.
  if (runner_ && runner_->running()) runner_->cleanUp();
}

BOOL CQm8ReportWnd::OnInitDialog() {
  CDialog::OnInitDialog();
  RECT client = {};
  GetClientRect(&client);
  contentHeight = client.bottom - client.top;
  return TRUE;
}

// Lays the dialog out in units of the font's line height, so it is done again whenever the font
// changes.
void CQm8ReportWnd::OnSetFont(HFONT font, BOOL) {
  HDC dc = ::GetDC(m_hWnd);
  // Without a font the default GUI font is measured instead.
  HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
  SIZE blank = {};
  GetTextExtentPoint32W(dc, L" ", 1, &blank);
  // The previous font goes back before the device context is released.
  SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  // If measuring failed, blank.cy is still 0 and the last good line height is kept.
  if (blank.cy > 0) lineHeight = blank.cy;
  RECT client = {};
  GetClientRect(&client);
  const int w = client.right - client.left;
  // With a width of 400 and a line height of 16, b is 20 and c is 8: the title is at y 8, the log
  // from 32 to 96, the button from 104 to 168 and centred at x 136, and contentHeight is 200.
  const int b = w / 20, c = lineHeight / 2;
  auto place = [this](int id, int x, int y, int width, int height) {
    if (HWND control = ::GetDlgItem(m_hWnd, id)) ::MoveWindow(control, x, y, width, height, TRUE);
  };
  place(IDC_QM8_REPORT_TITLE, b, c, w - 2 * b, lineHeight);
  place(IDC_QM8_REPORT_LOG, 2 * b, 2 * c + lineHeight, w - 4 * b, 4 * lineHeight);
  place(IDC_QM8_REPORT_BUTTON, (w - 8 * lineHeight) / 2, 2 * c + 5 * lineHeight + c, 8 * lineHeight, 4 * lineHeight);
  contentHeight = 3 * c + 11 * lineHeight;
}

void CQm8ReportWnd::updateTexts() {
  if (!m_hWnd) return;
  ::SetDlgItemTextW(m_hWnd, IDC_QM8_REPORT_TITLE, platform_windows::GetText(L"Report", L"Report").GetString());
  // Left out during a run, because showIdle would write the warning over the log and change the
  // Cancel button back to Save.
  if (!running()) showIdle();
  const bool rightToLeft = platform_windows::isRightToLeftLanguage();
  LONG exStyle = GetWindowLongW(m_hWnd, GWL_EXSTYLE);
  exStyle = rightToLeft ? (exStyle | WS_EX_LAYOUTRTL) : (exStyle & ~WS_EX_LAYOUTRTL);
  SetWindowLongW(m_hWnd, GWL_EXSTYLE, exStyle);
  if (rightToLeft != rightToLeft_) {
    // Mirrored once when the reading order changes, not on every update.
    RECT client = {};
    GetClientRect(&client);
    for (int id : {IDC_QM8_REPORT_TITLE, IDC_QM8_REPORT_LOG, IDC_QM8_REPORT_BUTTON}) {
      HWND control = ::GetDlgItem(m_hWnd, id);
      if (!control) continue;
      RECT r = {};
      ::GetWindowRect(control, &r);
      ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
      ::MoveWindow(control, client.right - r.right, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
    // Remembered, because mirroring again on the next update would move the controls back.
    rightToLeft_ = rightToLeft;
  }
}

void CQm8ReportWnd::OnSaveSensorState() {
  if (runner_) runner_->OnSaveSensorState();
}

void CQm8ReportWnd::OnTimer(UINT_PTR id) {
  if (id == kStatusTimer && runner_) {
    runner_->OnTimer();
    return;
  }
  // Timers with another id get the default handling.
  Default();
}

LRESULT CQm8ReportWnd::OnRunStage(WPARAM, LPARAM) {
  if (runner_) runner_->runStage();
  return 0;
}

// Printed as shown (the frame's picture): background, then the controls.
LRESULT CQm8ReportWnd::OnPrint(WPARAM wParam, LPARAM lParam) {
  if ((lParam & PRF_CHECKVISIBLE) && !IsWindowVisible()) return 0;
  // The order matters: background, then client area, then the controls, each drawn over the one
  // before.
  if (lParam & PRF_ERASEBKGND) SendMessage(WM_ERASEBKGND, wParam);
  if (lParam & PRF_CLIENT) SendMessage(WM_PRINTCLIENT, wParam, lParam);
  if (lParam & PRF_CHILDREN) platform_windows::printChildren(m_hWnd, reinterpret_cast<HDC>(wParam), lParam);
  return 0;
}

void CQm8ReportWnd::OnDestroy() {
  // Before the base class handles the message, while the window handle can still be used to stop
  // the timer.
  cleanUp();
  CDialog::OnDestroy();
}

void CQm8ReportWnd::showLog(const CString& text) {
  HWND log = ::GetDlgItem(m_hWnd, IDC_QM8_REPORT_LOG);
  if (!log) return;
  ::SetWindowTextW(log, text.GetString());
  // Setting the text leaves the view at the top. Scrolling by the full line count is more than
  // needed, and the edit control stops at its last line.
  const LRESULT lines = ::SendMessageW(log, EM_GETLINECOUNT, 0, 0);
  ::SendMessageW(log, EM_LINESCROLL, 0, lines);
}

void CQm8ReportWnd::showRunning() {
  ::SetDlgItemTextW(m_hWnd, IDC_QM8_REPORT_BUTTON,
                    platform_windows::GetText(L"CommonDlgButton", L"Cancel").GetString());
}

void CQm8ReportWnd::showIdle() {
  ::SetDlgItemTextW(m_hWnd, IDC_QM8_REPORT_LOG, platform_windows::GetText(L"Report", L"RPT_WARNING").GetString());
  ::SetDlgItemTextW(m_hWnd, IDC_QM8_REPORT_BUTTON,
                    platform_windows::GetText(L"Report", L"Save Sensor State").GetString());
}

// Setting a timer that is already running under this id restarts it with the new period.
void CQm8ReportWnd::startTimer(int ms) { SetTimer(kStatusTimer, static_cast<UINT>(ms)); }

void CQm8ReportWnd::killTimer() { KillTimer(kStatusTimer); }

// Posting returns at once, so the caller can unwind before runStage runs; a direct call would
// start the next stage from inside the one just finishing.
void CQm8ReportWnd::postRunStage() { PostMessage(kRunStageMessage, 0, 0); }

CString CQm8ReportWnd::prepareWorkFolder() {
  wchar_t documents[MAX_PATH] = L"";
  SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, documents);
  const CString folder = CString(documents) + CString(L"\\Qm8StateReport");
  // CreateDirectoryW makes one level at a time, so the outer folder has to exist before data.
  if (!folderExists(folder)) CreateDirectoryW(folder.GetString(), nullptr);
  const CString data = folder + CString(L"\\data");
  if (folderExists(data)) {
    // Emptied at the start of a run, so that pictures of an earlier one do not end up in the new
    // report.
    deleteFilesIn(data);
  } else {
    CreateDirectoryW(data.GetString(), nullptr);
  }
  return folder;
}

void CQm8ReportWnd::deleteDataFiles(const CString& dataFolder) { deleteFilesIn(dataFolder); }

// The full name is needed, as this member hides the free function of the same name.
void CQm8ReportWnd::collectSystemInfo(_CMSensorData& data) { main::qm8_report::collectSystemInfo(&data); }

bool CQm8ReportWnd::save(const _CMSensorData& data, const CString& workFolder, int& errorFlag) {
  // runner_ is used without a check because the runner itself makes this call. Lines logged while
  // saving go through it and so join the run's log.
  return saveStage(
      data, workFolder, [this](const CString& text) { runner_->appendLog(text); }, errorFlag);
}

}  // namespace main::qm8_report
