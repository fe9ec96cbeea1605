// The sensor report as a user reaches it: the Touch Sensor page's "Sensor Diagnostics"
// link, clicked, replaces the settings window with the report on top; the report's button
// starts a run (its log begins) and, pressed again, cancels it; the caption's close button
// closes the report.
#include <windows.h>

#include <chrono>
#include <string>

#include "launchers/boarduser/Steps.h"
#include "os/AwaitTestSupport.h"
#include "platform_windows/input/SystemInputTestSupport.h"

namespace boarduser {

namespace {

using platform_windows::testsupport::clickAt;

constexpr int kTabControlId = 2000;
constexpr int kDiagnostics = 2163;
constexpr int kReportLog = 2142;
constexpr int kReportButton = 2141;

HWND report = nullptr;  // the report's frame while it is open

std::wstring textOf(HWND dialog, int id) {
  wchar_t text[256] = L"";
  GetDlgItemTextW(dialog, id, text, 256);
  return text;
}

// The report's dialog: the frame's child that holds the log and the button.
HWND reportDialog() {
  if (!report || !IsWindow(report)) return nullptr;
  for (HWND child = GetWindow(report, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetDlgItem(child, kReportLog) && GetDlgItem(child, kReportButton)) return child;
  }
  return nullptr;
}

BOOL CALLBACK findReport(HWND window, LPARAM) {
  if (!IsWindowVisible(window)) return TRUE;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetDlgItem(child, kReportLog) && GetDlgItem(child, kReportButton)) {
      report = window;
      return FALSE;
    }
  }
  return TRUE;
}

bool clickControl(HWND control) {
  RECT r = {};
  if (!control || !GetWindowRect(control, &r)) return false;
  return clickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The shown page of the settings window with the link.
HWND diagnosticsLink() {
  const HWND window = openSettingsWindow();
  if (!window) return nullptr;
  const HWND tabs = GetDlgItem(window, kTabControlId);
  for (HWND page = GetWindow(tabs, GW_CHILD); page; page = GetWindow(page, GW_HWNDNEXT)) {
    if (IsWindowVisible(page) && GetDlgItem(page, kDiagnostics)) return GetDlgItem(page, kDiagnostics);
  }
  return nullptr;
}

}  // namespace

bool openSensorReport(Run&) {
  const HWND settings = openSettingsWindow();
  if (!clickControl(diagnosticsLink())) return failed(L"no Sensor Diagnostics link on the shown page");
  report = nullptr;
  if (!quillora::testsupport::awaitTrue([] { return !EnumWindows(findReport, 0) && report; }, std::chrono::seconds(10)))
    return failed(L"no sensor report window");
  Sleep(300);  // painted
  return quillora::testsupport::awaitTrue([&] {
    return !IsWindow(settings) && onTop(report) && textOf(reportDialog(), kReportButton) == L"Save Sensor State";
  });
}

bool startSensorReport(Run&) {
  if (!clickControl(GetDlgItem(reportDialog(), kReportButton))) return false;
  return quillora::testsupport::awaitTrue([] {
    return textOf(reportDialog(), kReportButton) == L"Cancel" &&
           textOf(reportDialog(), kReportLog).rfind(L"[Start]", 0) == 0 && onTop(report);
  });
}

bool cancelSensorReport(Run&) {
  if (!clickControl(GetDlgItem(reportDialog(), kReportButton))) return false;
  return quillora::testsupport::awaitTrue([] {
    return textOf(reportDialog(), kReportButton) == L"Save Sensor State" &&
           textOf(reportDialog(), kReportLog).rfind(L"[Start]", 0) != 0 && onTop(report);
  });
}

// The caption's close button: the trailing end of the caption-button strip, found where
// the frame's hit test says the strip is.
bool closeSensorReport(Run&) {
  if (!report || !IsWindow(report)) return false;
  RECT client = {};
  GetClientRect(report, &client);
  POINT corner = {client.right, client.top};
  ClientToScreen(report, &corner);
  const int y = corner.y + GetSystemMetrics(SM_CYCAPTION) / 2;
  int x = corner.x - 1;
  const auto hit = [&](int at) {
    return SendMessageW(report, WM_NCHITTEST, 0, MAKELPARAM(static_cast<int16_t>(at), static_cast<int16_t>(y)));
  };
  while (x > corner.x - 200 && hit(x) != HTOBJECT) --x;
  if (hit(x) != HTOBJECT) return failed(L"no close button on the report's caption");
  clickAt(x - 8, y);
  const HWND closing = report;
  report = nullptr;
  return quillora::testsupport::awaitTrue([&] { return !IsWindow(closing); }) && screenSettled();
}

}  // namespace boarduser
