// The reader as a teacher works in it: its annotation bar stays above the frame through a
// stroke, a click on the page, the frame's menu and the bar's colour picker; the tool
// bar's page boxes say which page is shown, and a file opened again from the start page's
// recent files comes back at the page the teacher left it at.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwctype>
#include <string>
#include <vector>

#include "launchers/boarduser/StackingChecks.h"
#include "launchers/boarduser/Steps.h"
#include "os/AwaitTestSupport.h"
#include "platform_windows/input/SystemInputTestSupport.h"
#include "reader/testsupport/PdfFixtureWriter.h"
#include "reader/testsupport/PdfFixtures.h"

namespace boarduser {

using platform_windows::testsupport::clickAt;
using platform_windows::testsupport::mouseAt;
using platform_windows::testsupport::pressKeys;
using platform_windows::testsupport::sendInputs;

namespace {

constexpr int kPageViewId = 0xE900;
constexpr int kToolBarId = 0xE800;
constexpr int kMenuBarId = 0xE806;
constexpr int kFileViewId = 0xE901;
constexpr int kRecentViewId = 0xE900;  // inside the file view
constexpr WPARAM kFileCommand = 32803;
constexpr int kReaderPens = 4;  // the default tool list's pens

// ---- The annotation bar ----

// The bar as the reader lays it out over its page view: the band along the view's bottom,
// barScale x 0.05 of the view's height high (96 DPI), the close buttons a third of the
// spare length in from the ends, the pens and their panel in the middle.
struct ReaderBand {
  BandGeometry geometry;
  POINT closeLeft, closeRight, refused;
};

ReaderBand readerBand(HWND frame) {
  RECT view{};
  GetWindowRect(GetDlgItem(frame, kPageViewId), &view);
  MONITORINFO monitor = {sizeof monitor};
  GetMonitorInfoW(MonitorFromWindow(frame, MONITOR_DEFAULTTONEAREST), &monitor);
  const int shorter = std::min(monitor.rcMonitor.right - monitor.rcMonitor.left, monitor.rcMonitor.bottom - monitor.rcMonitor.top);
  const float barScale = shorter > 720 ? static_cast<float>(1012.5 / shorter) : 1.40625f;
  const int b = static_cast<int>(barScale * 0.05f * static_cast<float>(view.bottom - view.top));
  const int w = view.right - view.left, c = kReaderPens * b;
  const int g = std::max(0, w - 14 * b - c) / 3 + b / 2;
  const int y = view.bottom - b / 2;
  const int pensLeft = view.left + (w - c - 8 * b) / 2;
  return {BandGeometry{view, b}, {view.left + g, y}, {view.left + w - g, y}, {pensLeft - b * 7 / 10, y}};
}

// The bar above the frame: in the window order, under its close buttons and the first
// swatch of the active pen, and on the screen along the band's top.
bool readerBarOnTop(HWND frame) {
  if (!readerAnnotationBar(frame)) return failed(L"no annotation bar over the reader's page view");
  const ReaderBand band = readerBand(frame);
  return barsOnTop(frame, {band.closeLeft, band.closeRight, band.geometry.swatch(0, kReaderPens)},
                   band.geometry.bandPixels()) ||
         failed(L"the annotation bar is not above the reader's frame");
}

// ---- The tool bar's page boxes ----

BOOL CALLBACK collectPageTexts(HWND child, LPARAM param) {
  wchar_t text[32] = L"";
  GetWindowTextW(child, text, 32);
  if (IsWindowVisible(child) && text[0] && (std::iswdigit(text[0]) || text[0] == L'.')) {
    reinterpret_cast<std::vector<std::wstring>*>(param)->push_back(text);
  }
  return TRUE;
}

// What the page boxes at the tool bar's two ends say, "left|right"; empty without them.
std::wstring pageBoxes(HWND frame) {
  std::vector<std::wstring> texts;
  if (const HWND bar = GetDlgItem(frame, kToolBarId)) EnumChildWindows(bar, collectPageTexts, reinterpret_cast<LPARAM>(&texts));
  if (texts.size() != 2) return std::wstring();
  return texts[0] + L"|" + texts[1];
}

bool pageBoxesSay(HWND frame, const std::wstring& page) {
  const std::wstring wanted = page + L"|" + page;
  if (quillora::testsupport::awaitTrue([&] { return pageBoxes(frame) == wanted; })) return true;
  fwprintf(stdout, L"  the page boxes say \"%ls\", not %ls\n", pageBoxes(frame).c_str(), page.c_str());
  return false;
}

// ---- Files ----

std::wstring tempFile(const wchar_t* name) {
  wchar_t folder[MAX_PATH] = L"";
  GetTempPathW(MAX_PATH, folder);
  return std::wstring(folder) + name;
}

// The reading: six pages. Named afresh for each run: the reader keeps each file's page
// across runs, and a run that starts again on the same prefix must open a new file at 1.
// A name of this run's own: a run retried in the same prefix (Wine gives out the same
// process ids again) must not find where the last run left the file.
const wchar_t* readingName() {
  static const std::wstring name = [] {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const uint64_t stamp = (uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime;
    return L"board reading " + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(stamp) + L".pdf";
  }();
  return name.c_str();
}
// The file of the reader steps before, which the board handed over.
const wchar_t kHandedOver[] = L"board reader.pdf";

bool titleNames(HWND frame, const wchar_t* name) {
  std::wstring stem = name;
  stem = stem.substr(0, stem.rfind(L'.'));
  return quillora::testsupport::awaitTrue([&] {
    wchar_t title[256] = L"";
    GetWindowTextW(frame, title, 256);
    return std::wstring(title).rfind(stem + L" - ", 0) == 0;
  });
}

// A question the reader asks before it opens another file (annotations not saved): Yes.
void answerReaderQuestionYes(HWND frame) {
  DWORD process = 0;
  GetWindowThreadProcessId(frame, &process);
  for (HWND box = FindWindowW(L"#32770", nullptr); box; box = FindWindowExW(nullptr, box, L"#32770", nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(box, &owner);
    RECT yes{};
    if (owner == process && IsWindowVisible(box) && GetWindowRect(GetDlgItem(box, IDYES), &yes)) {
      clickAt((yes.left + yes.right) / 2, (yes.top + yes.bottom) / 2);
      return;
    }
  }
}

// The file page shown (the strip with Open and Save over the start page).
HWND showFilePage(HWND frame) {
  const HWND fileView = GetDlgItem(frame, kFileViewId);
  if (!fileView) return nullptr;
  if (!IsWindowVisible(fileView)) PostMessageW(frame, WM_COMMAND, kFileCommand, 0);
  if (!quillora::testsupport::awaitTrue([fileView] { return IsWindowVisible(fileView) != FALSE; })) return nullptr;
  Sleep(300);
  return fileView;
}

// The file page's Open, the system's open dialog, the file's path typed and Enter: the
// frame shows the file.
bool openThroughTheDialog(HWND frame, const std::wstring& path, const wchar_t* name) {
  const HWND fileView = showFilePage(frame);
  if (!fileView) return failed(L"the file page does not show");
  const int strip = GetSystemMetrics(SM_CYCAPTION);
  POINT open = {strip, strip / 2};
  ClientToScreen(fileView, &open);
  clickAt(open.x, open.y);
  HWND dialog = nullptr;
  if (!quillora::testsupport::awaitTrue([&] { return (dialog = saveDialogOf(frame)) != nullptr; })) {
    return failed(L"no open dialog from the strip's Open");
  }
  Sleep(300);
  if (!typeIntoSaveDialog(dialog, path)) return failed(L"no name box in the open dialog");
  Sleep(500);
  answerReaderQuestionYes(frame);
  if (!titleNames(frame, name)) return failed(L"the reader's title does not name the file opened");
  return true;
}

}  // namespace

// ---- The annotation bar through the teacher's work ----

// After the stroke (the step before drew it), and after the frame's own restacking.
bool readerBarAfterStroke(Run&) {
  const HWND frame = shownReaderFrame();
  if (!frame) return failed(L"no reader frame");
  return readerBarOnTop(frame) && screenSettled();
}

// A click on the page (a dot of ink where it lands).
bool readerBarAfterClick(Run&) {
  const HWND frame = shownReaderFrame();
  if (!frame) return failed(L"no reader frame");
  RECT view{};
  GetWindowRect(GetDlgItem(frame, kPageViewId), &view);
  clickAt((view.left + view.right) / 2, view.top + (view.bottom - view.top) / 3);
  return readerBarOnTop(frame) && screenSettled();
}

// The frame's menu bar: its last item ("Help", at its left end's fifth item) clicked opens
// its menu, Escape closes it; the open menu's picture beside the step's.
bool readerBarAfterMenu(Run& run) {
  const HWND frame = shownReaderFrame();
  if (!frame) return failed(L"no reader frame");
  RECT bar{};
  if (!GetWindowRect(GetDlgItem(frame, kMenuBarId), &bar) || bar.bottom <= bar.top) return failed(L"no menu bar");
  clickAt(bar.left + 300, (bar.top + bar.bottom) / 2);
  if (!quillora::testsupport::awaitTrue([] { return shownMenu() != nullptr; })) return failed(L"no menu from Help");
  Sleep(300);
  saveScreen(run.folder + L"\\reader-menu-open.png");
  pressKeys({VK_ESCAPE});
  pressKeys({VK_ESCAPE});
  if (!quillora::testsupport::awaitTrue([] { return shownMenu() == nullptr; })) return failed(L"the menu stayed");
  return readerBarOnTop(frame) && screenSettled();
}

// The active pen's chosen swatch opens the colour picker over the band.
bool readerBarColours(Run&) {
  const HWND frame = shownReaderFrame();
  if (!frame) return failed(L"no reader frame");
  const POINT swatch = readerBand(frame).geometry.swatch(0, kReaderPens);
  clickAt(swatch.x, swatch.y);
  Sleep(700);  // the picker fades in
  return readerBarOnTop(frame) && screenSettled();
}

// A tap between redo and the first pen, which the picker refuses: it fades out.
bool readerBarColoursClosed(Run&) {
  const HWND frame = shownReaderFrame();
  if (!frame) return failed(L"no reader frame");
  const POINT refused = readerBand(frame).refused;
  clickAt(refused.x, refused.y);
  Sleep(500);
  return readerBarOnTop(frame) && screenSettled();
}

// ---- Where the teacher was ----

// A file of six pages through the file page's Open: the page boxes say 1.
bool readerLongFileOpened(Run&) {
  const HWND frame = shownReaderFrame();
  if (!frame) return failed(L"no reader frame");
  const std::wstring path = tempFile(readingName());
  namespace fixtures = quillora::pdf::testsupport;
  const std::string narrow(path.begin(), path.end());
  if (!fixtures::writeFileBytes(narrow, fixtures::plain(std::vector<fixtures::PlainPage>(6)))) {
    return failed(L"the PDF was not written");
  }
  return openThroughTheDialog(frame, path, readingName()) && pageBoxesSay(frame, L"1") && screenSettled();
}

// The wheel over the page view, a notch at a time, until the page boxes say 4.
bool readerOnPageFour(Run&) {
  const HWND frame = shownReaderFrame();
  if (!frame) return failed(L"no reader frame");
  RECT view{};
  GetWindowRect(GetDlgItem(frame, kPageViewId), &view);
  const POINT middle = {(view.left + view.right) / 2, (view.top + view.bottom) / 2};
  sendInputs({mouseAt(middle.x, middle.y, 0)});
  for (int notch = 0; notch < 80 && pageBoxes(frame) != L"4|4"; ++notch) {
    INPUT wheel = mouseAt(middle.x, middle.y, MOUSEEVENTF_WHEEL);
    wheel.mi.mouseData = static_cast<DWORD>(-WHEEL_DELTA);
    sendInputs({wheel});
    Sleep(120);
  }
  return pageBoxesSay(frame, L"4") && screenSettled();
}

// Another file through the file page's Open: the reading goes to the top of the recent
// files, with its page.
bool readerOtherFileOpened(Run&) {
  const HWND frame = shownReaderFrame();
  if (!frame) return failed(L"no reader frame");
  return openThroughTheDialog(frame, tempFile(kHandedOver), kHandedOver) && pageBoxesSay(frame, L"1") &&
         screenSettled();
}

// The file page's start page: its first recent file (the reading) clicked, where the
// start page lays its rows out (no bookmarks, scale 1): the reading shows page 4 again.
bool readerReopenedFromRecents(Run&) {
  const HWND frame = shownReaderFrame();
  if (!frame) return failed(L"no reader frame");
  const HWND fileView = showFilePage(frame);
  if (!fileView) return failed(L"the file page does not show");
  const HWND recents = GetDlgItem(fileView, kRecentViewId);
  RECT client{};
  if (!recents || !GetClientRect(recents, &client)) return failed(L"no start page in the file page");
  MONITORINFO monitor = {sizeof monitor};
  GetMonitorInfoW(MonitorFromWindow(recents, MONITOR_DEFAULTTONEAREST), &monitor);
  const int workWidth = monitor.rcWork.right - monitor.rcWork.left, workHeight = monitor.rcWork.bottom - monitor.rcWork.top;
  // The start page's line: the window font's line spacing.
  HDC dc = GetDC(recents);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(recents, dc);
  const int line = metrics.tmHeight + metrics.tmExternalLeading;
  const int margin = workWidth / 16, half = margin / 2, title = line * 3, tile = (workWidth - 2 * margin) / 10;
  const int avail = workHeight - (2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) +
                                  GetSystemMetrics(SM_CXPADDEDBORDER)) -
                    static_cast<int>(GetSystemMetrics(SM_CYMENUSIZE) * 1.5f) - 50;
  const int rowHeight = std::max((avail - tile - tile / 4 - 2 * title - 2 * half) / 10, line * 5 / 2);
  const int firstRow = half + tile + title + tile / 4 + title;
  POINT row = {margin + (client.right - 2 * margin) / 2, firstRow + rowHeight / 2};
  ClientToScreen(recents, &row);
  clickAt(row.x, row.y);
  if (!titleNames(frame, readingName())) return failed(L"the first recent file is not the reading");
  return pageBoxesSay(frame, L"4") && screenSettled();
}

}  // namespace boarduser
