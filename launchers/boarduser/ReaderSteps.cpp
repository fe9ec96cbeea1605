// The PDF reader reached from the running board: the page view's logo menu starts it (the
// page view gives way), its frame is on top; its close button ends its process and the
// board's launchers are on top again. Then a PDF from the phone, as the host passes it:
// the download window's last record starts the reader on the file, whose page view shows;
// Alt+F4 ends it.
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "launchers/boarduser/StackingChecks.h"
#include "launchers/boarduser/Steps.h"
#include "os/AwaitTestSupport.h"
#include "platform_windows/input/SystemInputTestSupport.h"
#include "reader/testsupport/PdfFixtureWriter.h"
#include "reader/testsupport/PdfFixtures.h"

namespace boarduser {

using main::view::controlbar::MenuRow;
using platform_windows::testsupport::clickAt;
using platform_windows::testsupport::pressKeys;

namespace {

constexpr wchar_t kReaderClass[] = L"Quillora 3.0 : Reader";
constexpr wchar_t kLauncherClass[] = L"Quillora 3.0 : QuickLauncher";
constexpr ULONG_PTR kRemoteFileRecord = 5;
// The reader's process starts, loads the library and the engine: slow under Wine.
constexpr std::chrono::seconds kReaderPatience{30};

// The reader's frame the user sees, and its process, while it is up.
HWND gFrame = nullptr;
DWORD gReaderProcess = 0;

BOOL CALLBACK collectByClass(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<std::pair<const wchar_t*, std::vector<HWND>>*>(param);
  wchar_t name[64] = L"";
  GetClassNameW(window, name, 64);
  if (wcscmp(name, search->first) == 0 && IsWindowVisible(window)) search->second.push_back(window);
  return TRUE;
}

std::vector<HWND> shownWindowsOf(const wchar_t* className) {
  std::pair<const wchar_t*, std::vector<HWND>> search{className, {}};
  EnumWindows(collectByClass, reinterpret_cast<LPARAM>(&search));
  return search.second;
}

// The reader's first start asks whether it should open PDF files from now on: the user
// answers No, with a click on its button.
void answerDefaultReaderQuestionNo() {
  const HWND question = FindWindowW(L"#32770", L"Infomation");
  if (!question || !IsWindowVisible(question)) return;
  RECT no{};
  if (!GetWindowRect(GetDlgItem(question, IDNO), &no)) return;
  fwprintf(stdout, L"  the default reader question answered No\n");
  clickAt((no.left + no.right) / 2, (no.top + no.bottom) / 2);
  quillora::testsupport::awaitTrue([&] { return !IsWindow(question); }, kStackPatience);
}

// Waits for the one reader frame, shown and on top; keeps it and its process.
bool readerFrameOnTop() {
  gFrame = nullptr;
  if (!quillora::testsupport::awaitTrue(
          [] {
            answerDefaultReaderQuestionNo();
            const std::vector<HWND> frames = shownWindowsOf(kReaderClass);
            if (frames.size() == 1) gFrame = frames.front();
            return gFrame != nullptr;
          },
          kReaderPatience)) {
    return failed(L"no reader frame shown");
  }
  GetWindowThreadProcessId(gFrame, &gReaderProcess);
  if (!quillora::testsupport::awaitTrue([] { return onTop(gFrame); }, kStackPatience)) {
    return failed(L"the reader's frame is not on top");
  }
  wchar_t title[256] = L"";
  GetWindowTextW(gFrame, title, 256);
  fwprintf(stdout, L"  reader frame \"%ls\", process %lu\n", title, static_cast<unsigned long>(gReaderProcess));
  return true;
}

// The frame gone, its process ended, and the board's launchers the user sees again.
bool readerGoneAndBoardOnTop() {
  const HWND frame = gFrame;
  gFrame = nullptr;
  if (!quillora::testsupport::awaitTrue([&] { return !IsWindow(frame); }, kStackPatience)) {
    return failed(L"the reader's frame stayed");
  }
  const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, gReaderProcess);
  if (process) {
    const DWORD waited = WaitForSingleObject(process, 15000);
    CloseHandle(process);
    if (waited != WAIT_OBJECT_0) return failed(L"the reader's process did not end after its frame closed");
  }
  std::vector<HWND> launchers;
  if (!quillora::testsupport::awaitTrue(
          [&] {
            launchers = shownWindowsOf(kLauncherClass);
            if (launchers.empty()) return false;
            for (HWND launcher : launchers) {
              if (!onTop(launcher)) return false;
            }
            return true;
          },
          kStackPatience)) {
    return failed(L"the board's launchers are not on top after the reader");
  }
  return screenSettled();
}

// A record to the main window as the host passes the phone's: the percentage and a
// UTF-16 path (empty while the file comes).
void sendFileRecord(HWND board, int32_t percent, const std::wstring& path) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(percent) >> (8 * i)));
  for (wchar_t c : path) {
    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  bytes.insert(bytes.end(), {0, 0});
  COPYDATASTRUCT record = {kRemoteFileRecord, static_cast<DWORD>(bytes.size()), bytes.data()};
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(board, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record), SMTO_NORMAL, 10000, &answer);
}

// The page view's grey ground at the frame's left edge, a white sheet in its middle.
bool pageSheetShown(HWND frame) {
  RECT client{};
  if (!GetClientRect(frame, &client)) return false;
  POINT middle{client.right / 2, client.bottom / 2};
  POINT edge{4, client.bottom / 2};
  ClientToScreen(frame, &middle);
  ClientToScreen(frame, &edge);
  platform_windows::ReadPixels screen;
  return platform_windows::readScreenPixels(screen) && screenPixel(screen, middle.x, middle.y) == 0xFFFFFFu &&
         screenPixel(screen, edge.x, edge.y) == 0xAAAAAAu;
}

// The reader's question whether to close with annotations not saved: Yes.
void answerUnsavedQuestionYes() {
  HWND question = nullptr;
  quillora::testsupport::awaitTrue(
      [&] {
        for (HWND box = FindWindowW(L"#32770", nullptr); box; box = FindWindowExW(nullptr, box, L"#32770", nullptr)) {
          DWORD process = 0;
          GetWindowThreadProcessId(box, &process);
          if (process == gReaderProcess && IsWindowVisible(box)) question = box;
        }
        return question != nullptr;
      },
      std::chrono::seconds(3));
  if (!question) return;
  RECT yes{};
  if (!GetWindowRect(GetDlgItem(question, IDYES), &yes)) return;
  fwprintf(stdout, L"  the unsaved annotations question answered Yes\n");
  clickAt((yes.left + yes.right) / 2, (yes.top + yes.bottom) / 2);
}

}  // namespace

HWND shownReaderFrame() { return gFrame && IsWindow(gFrame) ? gFrame : nullptr; }

// The logo menu's Reader row in the page view: the notices up are clicked away first, the
// page view closes and the reader's frame shows on top.
bool openReaderFromPage(Run& run) {
  if (!clickNoticesAway(run)) return false;
  const BandGeometry band = fullScreenBand();
  const POINT logo = band.logo();
  clickAt(logo.x, logo.y);
  Sleep(600);  // the menu fades in
  const POINT row = band.menuRow(MenuRow::kReader);
  clickAt(row.x, row.y);
  const HWND group = run.group;
  run.group = nullptr;
  if (!quillora::testsupport::awaitTrue([&] { return !IsWindow(group); }, kReaderPatience)) {
    return failed(L"the page view stayed under the reader");
  }
  return readerFrameOnTop() && screenSettled();
}

// The frame's own close button, found by what the frame answers for the point.
bool closeReaderByButton(Run&) {
  if (!gFrame) return failed(L"no reader frame");
  RECT r{};
  GetWindowRect(gFrame, &r);
  const int border = GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER);
  const POINT close{r.right - border - GetSystemMetrics(SM_CXSIZE) / 2 - 1,
                    r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER) +
                        GetSystemMetrics(SM_CYCAPTION) / 2};
  const LRESULT hit = SendMessageW(gFrame, WM_NCHITTEST, 0, MAKELPARAM(close.x, close.y));
  if (hit != HTCLOSE) {
    fwprintf(stdout, L"  %ld,%ld is hit %ld, not the close button\n", close.x, close.y, static_cast<long>(hit));
    return failed(L"the reader's close button is not where the caption shows it");
  }
  clickAt(close.x, close.y);
  return readerGoneAndBoardOnTop();
}

// A PDF of two pages comes from the phone: the download window, then its last record with
// the file's path; the board starts the reader on it.
bool openReaderWithFile(Run& run) {
  if (!run.board) return failed(L"no board");
  wchar_t folder[MAX_PATH] = L"";
  GetTempPathW(MAX_PATH, folder);
  const std::wstring path = std::wstring(folder) + L"board reader.pdf";
  namespace fixtures = quillora::pdf::testsupport;
  std::string narrow(path.begin(), path.end());
  if (!fixtures::writeFileBytes(narrow, fixtures::plain({fixtures::PlainPage{}, fixtures::PlainPage{}}))) {
    return failed(L"the PDF was not written");
  }
  sendFileRecord(run.board, 30, L"");
  if (!quillora::testsupport::awaitTrue([] { return FindWindowW(nullptr, L"Download") != nullptr; })) {
    return failed(L"no download window");
  }
  sendFileRecord(run.board, 100, path);
  if (!readerFrameOnTop()) return false;
  // The frame shows before the file is open: its title names the file once it is.
  const HWND named = gFrame;
  if (!quillora::testsupport::awaitTrue(
          [named] {
            wchar_t title[256] = L"";
            GetWindowTextW(named, title, 256);
            return wcsstr(title, L"board reader") != nullptr;
          },
          kReaderPatience)) {
    return failed(L"the reader's title does not name the file");
  }
  // The document's page view, not the start page: a white sheet on the grey ground.
  const HWND frame = gFrame;
  if (!quillora::testsupport::awaitTrue([frame] { return pageSheetShown(frame); }, kReaderPatience)) {
    return failed(L"the reader does not show the document's page");
  }
  return screenSettled();
}

// Alt+F4 on the reader's frame, which has the keyboard. The download's notice, which
// stays until clicked, is clicked away after: the steps after it find the notices' places
// as before.
bool closeReaderByKeys(Run& run) {
  if (!gFrame) return failed(L"no reader frame");
  if (GetForegroundWindow() != gFrame) return failed(L"the reader's frame does not have the keyboard");
  pressKeys({VK_MENU, VK_F4});
  // The page carries the annotation step's ink: the reader asks before it closes.
  answerUnsavedQuestionYes();
  return readerGoneAndBoardOnTop() && clickNoticesAway(run);
}

}  // namespace boarduser
