// The scripted user of `scripts/run --scripted`: drives the running board as a user would,
// step by step from a table, and saves what the screen shows after each step as
// "NN-step.png" in the folder it is given. Exit code 0 when every step passed. With the
// mode "restart" it drives the board's second start on the same note store instead: the
// page view shows the first run's stroke, read back from the disk.
#include <windows.h>

#include <shlobj.h>

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "launchers/host/StateMemory.h"
#include "os/AwaitTestSupport.h"
#include "os/WholeFile.h"
#include "platform/Bytes.h"
#include "platform_windows/gdi/GdiplusPngCodec.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/gdi/ReadPixels.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/input/SystemInputTestSupport.h"

namespace {

using platform_windows::testsupport::clickAt;
using platform_windows::testsupport::clickHere;
using platform_windows::testsupport::mouseAt;
using platform_windows::testsupport::pressKeys;

// The band's pen buttons with the default tool list, and the one the user picks.
constexpr int kBandPens = 4;
constexpr int kPenSlot = 2;  // the yellow highlighter: shows on the dark desktop

struct Run {
  std::wstring folder;
  HWND board = nullptr;
  HWND group = nullptr;                   // the annotation group while it is open
  platform_windows::ReadPixels desktop;  // the screen before the annotation
  int band = 0;                           // the annotation band's height
  int pens = 0;                           // pen buttons on the band
  platform_windows::ReadPixels page;      // the page view before the stroke
  int objects = 0;                        // object files in doc_edit before the stroke
};

BOOL CALLBACK countLaunchers(HWND window, LPARAM found) {
  wchar_t name[40] = L"";
  GetClassNameW(window, name, 40);
  if (wcscmp(name, L"Quillora 3.0 : QuickLauncher") == 0 && IsWindowVisible(window)) ++*reinterpret_cast<int*>(found);
  return TRUE;
}

// The board's main window, once the board has stored it in the host's state memory, and
// both quick-launcher bars shown at the screen's edges.
bool findBoard(Run& run) {
  if (!quillora::testsupport::awaitTrue([&] { return (run.board = host::runningBoardWindow()) != nullptr; })) {
    return false;
  }
  const bool bars = quillora::testsupport::awaitTrue([] {
    int found = 0;
    EnumWindows(countLaunchers, reinterpret_cast<LPARAM>(&found));
    return found == 2;
  });
  Sleep(300);  // the bars are drawn
  return bars;
}

// The start splash, a popup of the board's advice window, part way through its reveal.
// It is the first step: scripts/run starts the board only once this user is ready, so a
// slow start of this process cannot miss the splash's few seconds.
bool seeSplash(Run&) {
  const bool shown = quillora::testsupport::awaitTrue([] {
    return FindWindowW(nullptr, L"AdviceManager") != nullptr &&
           FindWindowW(L"Quillora 3.0 : AdviceBox", nullptr) != nullptr;
  });
  Sleep(1500);
  return shown;
}

bool sendExit(Run& run) {
  if (!PostMessageW(run.board, WM_COMMAND, host::kExitCommand, 0)) return false;
  return quillora::testsupport::awaitTrue([&] { return !IsWindow(run.board); });
}

// The whole screen as the user sees it, as a PNG file.
bool saveScreen(const std::wstring& path) {
  platform_windows::ReadPixels screen;
  if (!platform_windows::readScreenPixels(screen)) return false;
  quillora::Bytes png;
  platform_windows::GdiplusPngCodec codec;
  if (!codec.encode(screen.pixels.data(), screen.width, screen.height, screen.width, png).ok()) return false;
  return quillora::os::writeWholeFile(quillora::os::nativeFileSystem(), path, png.data(),
                                      static_cast<uint32_t>(png.size())) == 0;
}

BOOL CALLBACK findShownMenu(HWND window, LPARAM found) {
  wchar_t name[16] = L"";
  GetClassNameW(window, name, 16);
  if (wcscmp(name, L"#32768") == 0 && IsWindowVisible(window)) *reinterpret_cast<HWND*>(found) = window;
  return TRUE;
}

HWND shownMenu() {
  HWND menu = nullptr;
  EnumWindows(findShownMenu, reinterpret_cast<LPARAM>(&menu));
  return menu;
}

// A right click on the board's icon in the notification area (Wine's fallback tray
// window, whose first icon sits at the top left of its client area) opens its menu.
bool openTrayMenu(Run&) {
  HWND tray = nullptr;
  if (!quillora::testsupport::awaitTrue([&] { return (tray = FindWindowW(nullptr, L"Wine System Tray")) != nullptr; })) {
    return false;
  }
  POINT icon = {GetSystemMetrics(SM_CXSMICON) / 2 + 4, GetSystemMetrics(SM_CYSMICON) / 2 + 4};
  ClientToScreen(tray, &icon);
  SetCursorPos(icon.x, icon.y);
  clickHere(MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
  if (!quillora::testsupport::awaitTrue([] { return shownMenu() != nullptr; })) return false;
  Sleep(300);  // the owner-drawn rows are painted
  return true;
}

// On a loaded machine the menu's loop may not hold the keyboard yet when the first Escape
// comes; like a user, press it again while the menu stays open.
bool closeTrayMenu(Run&) {
  for (int press = 0; press < 12; ++press) {
    pressKeys({VK_ESCAPE});
    if (quillora::testsupport::awaitTrue([] { return shownMenu() == nullptr; }, std::chrono::seconds(5))) return true;
  }
  return false;
}

uint32_t screenPixel(const platform_windows::ReadPixels& screen, int x, int y) {
  if (x < 0 || y < 0 || x >= screen.width || y >= screen.height) return 0;
  return screen.pixels[static_cast<size_t>(y) * screen.width + x] & 0xFFFFFFu;
}

// The annotation group: the board's visible topmost window over the whole screen.
BOOL CALLBACK findGroup(HWND window, LPARAM found) {
  wchar_t title[16] = L"";
  GetWindowTextW(window, title, 16);
  RECT rect;
  if (wcscmp(title, L"Quillora3") == 0 && IsWindowVisible(window) && GetWindowRect(window, &rect) &&
      rect.right - rect.left == GetSystemMetrics(SM_CXSCREEN) && rect.bottom - rect.top == GetSystemMetrics(SM_CYSCREEN) &&
      (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST)) {
    *reinterpret_cast<HWND*>(found) = window;
  }
  return TRUE;
}

HWND shownGroup() {
  HWND group = nullptr;
  EnumWindows(findGroup, reinterpret_cast<LPARAM>(&group));
  return group;
}

// The band's height over the whole primary screen at 96 DPI, as the group sizes it.
int bandHeight(int height, int width) {
  const int shorter = width < height ? width : height;
  const float barScale = shorter > 720 ? static_cast<float>(1012.5 / shorter) : 1.40625f;
  const float ratio = static_cast<float>(barScale * 0.05 * 96 / 96.0);
  return static_cast<int>(ratio * static_cast<float>(height));
}

// The band's buttons: close at the left end; the pens in the middle.
POINT closeButton(const Run& run) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  const int gap = width - 14 * run.band - run.pens * run.band;
  return {(gap > 0 ? gap : 0) / 3 + run.band / 2, height - run.band / 2};
}
POINT penButton(const Run& run, int slot) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  return {(width - run.pens * run.band - 8 * run.band) / 2 + run.band / 2 + slot * run.band, height - run.band / 2};
}

// Ctrl+Shift+Alt+F7 opens the annotation group over the desktop, its band along the
// bottom.
bool openAnnotation(Run& run) {
  if (!platform_windows::readScreenPixels(run.desktop)) return false;
  pressKeys({VK_CONTROL, VK_SHIFT, VK_MENU, VK_F7});
  if (!quillora::testsupport::awaitTrue([&] { return (run.group = shownGroup()) != nullptr; })) return false;
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  run.band = bandHeight(height, width);
  run.pens = kBandPens;
  // Slid in whole: the band's top row covers the desktop.
  platform_windows::ReadPixels screen;
  const bool shown = quillora::testsupport::awaitTrue([&] {
    return platform_windows::readScreenPixels(screen) &&
           screenPixel(screen, 2, height - run.band + 1) != screenPixel(run.desktop, 2, height - run.band + 1);
  });
  Sleep(300);
  return shown;
}

bool pickPen(Run& run) {
  const POINT pen = penButton(run, kPenSlot);
  clickAt(pen.x, pen.y);
  Sleep(500);  // the pen's button rises
  return IsWindow(run.group) != FALSE;
}

// A stroke across the middle of the screen, then its ink on the screen.
bool drawStroke(Run& run) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  const int y = height / 2, left = width / 4, right = width * 3 / 4;
  // Each move handled before the next: queued moves are merged into one.
  auto send = [](INPUT input, DWORD waitMs) {
    SendInput(1, &input, sizeof(INPUT));
    Sleep(waitMs);
  };
  send(mouseAt(left, y, 0), 50);
  send(mouseAt(left, y, MOUSEEVENTF_LEFTDOWN), 20);
  for (int i = 1; i <= 40; ++i) send(mouseAt(left + (right - left) * i / 40, y + (i % 10) * 4, 0), 10);
  send(mouseAt(right, y, MOUSEEVENTF_LEFTUP), 0);
  platform_windows::ReadPixels screen;
  return quillora::testsupport::awaitTrue([&] {
    if (!platform_windows::readScreenPixels(screen)) return false;
    int inked = 0;
    for (int x = left + 20; x < right - 20; x += 10) {
      for (int dy = -4; dy <= 40; ++dy) {
        if (screenPixel(screen, x, y + dy) != screenPixel(run.desktop, x, y + dy)) {
          ++inked;
          break;
        }
      }
    }
    return inked > (right - left - 40) / 10 * 3 / 4;
  });
}

bool closeAnnotation(Run& run) {
  const POINT close = closeButton(run);
  clickAt(close.x, close.y);
  const bool closed = quillora::testsupport::awaitTrue([&] { return !IsWindow(run.group); });
  run.group = nullptr;
  Sleep(300);
  return closed;
}

BOOL CALLBACK findShownAdviceBox(HWND window, LPARAM found) {
  wchar_t name[32] = L"";
  GetClassNameW(window, name, 32);
  if (wcscmp(name, L"Quillora 3.0 : AdviceBox") == 0 && IsWindowVisible(window)) *reinterpret_cast<bool*>(found) = true;
  return TRUE;
}

// The board of the second start, once its start splash has gone (it would cover a corner
// of the page view's pictures). A splash that stays is no fault of the road: only the
// board is awaited.
bool findRestartedBoard(Run& run) {
  if (!findBoard(run)) return false;
  quillora::testsupport::awaitTrue([] {
    bool shown = false;
    EnumWindows(findShownAdviceBox, reinterpret_cast<LPARAM>(&shown));
    return !shown;
  });
  return true;
}

// --- the page view ---

// The note store's folder in this prefix's %APPDATA%, as the board opens it.
std::wstring storeFolder() {
  wchar_t appData[MAX_PATH] = L"";
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData))) return std::wstring();
  return std::wstring(appData) + L"\\Quillora3";
}

// The object record files the store has written to doc_edit.
int objectFiles() {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((storeFolder() + L"\\doc_edit\\*.object.bin").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  int count = 0;
  do {
    ++count;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return count;
}

// The page view's side buttons over the whole primary screen at 96 DPI, as the view sizes
// them: squares of this side at the screen's edges.
int sideButton(int height, int width) {
  const int shorter = width < height ? width : height;
  const float barScale = shorter > 720 ? static_cast<float>(1012.5 / shorter) : 1.40625f;
  const float groupScale = static_cast<float>(barScale * 0.05 * 96 / 96.0);
  const float sideFactor = static_cast<float>(static_cast<double>(groupScale) * 0.64);
  return static_cast<int>(static_cast<float>(height) * sideFactor);
}

// The page stroke's path: across the middle of the screen, which the page covers.
struct PagePath {
  int left, right, y;
};
PagePath pagePath() {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  return {width * 3 / 8, width * 5 / 8, height * 2 / 5};
}

// Whether the screen shows the page stroke: ink (a pixel off the white paper; the pen is
// the yellow highlighter picked on the band) near the path in most columns of its middle
// half, where a late or merged move cannot shorten it.
bool showsPageStroke(const platform_windows::ReadPixels& screen) {
  const PagePath path = pagePath();
  const int from = path.left + (path.right - path.left) / 4, to = path.right - (path.right - path.left) / 4;
  int columns = 0, inked = 0;
  for (int x = from; x < to; x += 8) {
    ++columns;
    for (int dy = -6; dy <= 42; ++dy) {
      const uint32_t pixel = screenPixel(screen, x, path.y + dy);
      if ((pixel >> 16 & 0xFF) < 0xE0 || (pixel >> 8 & 0xFF) < 0xE0 || (pixel & 0xFF) < 0xE0) {
        ++inked;
        break;
      }
    }
  }
  return inked * 4 > columns * 3;
}

// The page lies still: two looks at the screen a moment apart are the same.
bool screenSettled() {
  return quillora::testsupport::awaitTrue([] {
    platform_windows::ReadPixels first, second;
    if (!platform_windows::readScreenPixels(first)) return false;
    Sleep(150);
    return platform_windows::readScreenPixels(second) && first.pixels == second.pixels;
  });
}

// Ctrl+Shift+Alt+F9 switches the screen to document mode: the full-screen page view on
// the note store, its grey desk around a white page.
bool openDocument(Run& run) {
  pressKeys({VK_CONTROL, VK_SHIFT, VK_MENU, VK_F9});
  if (!quillora::testsupport::awaitTrue([&] { return (run.group = shownGroup()) != nullptr; })) return false;
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const PagePath path = pagePath();
  platform_windows::ReadPixels screen;
  const bool shown = quillora::testsupport::awaitTrue([&] {
    return platform_windows::readScreenPixels(screen) && screenPixel(screen, 2, 2) == 0xC0C0C0u &&
           screenPixel(screen, width / 2, path.y - 30) == 0xFFFFFFu;
  });
  return shown && screenSettled() && platform_windows::readScreenPixels(run.page);
}

// A pen stroke on the page, move by move (Wine merges the moves of one SendInput into
// one), then its ink on the screen and its object record file in doc_edit.
bool drawPageStroke(Run& run) {
  run.objects = objectFiles();
  if (showsPageStroke(run.page)) return false;  // the store did not start empty
  const PagePath path = pagePath();
  auto send = [](INPUT input, DWORD waitMs) {
    SendInput(1, &input, sizeof(INPUT));
    Sleep(waitMs);
  };
  send(mouseAt(path.left, path.y, 0), 50);
  send(mouseAt(path.left, path.y, MOUSEEVENTF_LEFTDOWN), 20);
  for (int i = 1; i <= 40; ++i) {
    send(mouseAt(path.left + (path.right - path.left) * i / 40, path.y + (i % 10) * 4, 0), 10);
  }
  send(mouseAt(path.right, path.y, MOUSEEVENTF_LEFTUP), 0);
  platform_windows::ReadPixels screen;
  if (!quillora::testsupport::awaitTrue([&] { return platform_windows::readScreenPixels(screen) && showsPageStroke(screen); })) {
    return false;
  }
  return quillora::testsupport::awaitTrue([&] { return objectFiles() == run.objects + 1; });
}

// The add button on the right edge puts a blank page after this one and turns to it.
bool addPage(Run&) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  const int side = sideButton(height, width);
  clickAt(width - side / 2, 9 * height / 14 + side / 2);
  platform_windows::ReadPixels screen;
  return quillora::testsupport::awaitTrue([&] {
    return platform_windows::readScreenPixels(screen) && !showsPageStroke(screen) && screenSettled();
  });
}

// The previous-page button on the left edge turns back to the stroke's page.
bool turnPage(Run&) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  const int side = sideButton(height, width);
  clickAt(side / 2, height / 2 + side / 2);
  platform_windows::ReadPixels screen;
  return quillora::testsupport::awaitTrue([&] {
    return platform_windows::readScreenPixels(screen) && showsPageStroke(screen) && screenSettled();
  });
}

// After the restart: the page view shows the first page with the stroke, read back from
// the store's files.
bool readBack(Run& run) {
  platform_windows::ReadPixels screen;
  const bool found = quillora::testsupport::awaitTrue([&] {
    return platform_windows::readScreenPixels(screen) && showsPageStroke(screen);
  });
  return found && screenSettled() && IsWindow(run.group);
}

struct Step {
  const wchar_t* name;
  bool (*act)(Run&);
};

constexpr Step kSteps[] = {
    {L"splash", seeSplash},
    {L"start", findBoard},
    {L"tray-menu", openTrayMenu},
    {L"menu-closed", closeTrayMenu},
    {L"annotation", openAnnotation},
    {L"pen", pickPen},
    {L"stroke", drawStroke},
    {L"annotation-closed", closeAnnotation},
    {L"document", openDocument},
    {L"page-stroke", drawPageStroke},
    {L"page-added", addPage},
    {L"page-turned", turnPage},
    {L"exit", sendExit},
};

// The board's second start on the same note store.
constexpr Step kRestartSteps[] = {
    {L"restart", findRestartedBoard},
    {L"restart-document", openDocument},
    {L"read-back", readBack},
    {L"restart-exit", sendExit},
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const bool restart = argc == 3 && wcscmp(argv[2], L"restart") == 0;
  if (argc != 2 && !restart) {
    fwprintf(stderr, L"usage: BoardUser.exe <folder for the pictures> [restart]\n");
    return 2;
  }
  platform_windows::GdiplusSession gdiplus;
  Run run;
  run.folder = argv[1];
  if (!restart) {
    // The first start begins on an empty note store: the stroke read back is this run's.
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(storeFolder()), ignored);
  }
  // Tells scripts/run that the board may start now.
  const std::wstring ready = run.folder + L"\\ready";
  CloseHandle(CreateFileW(ready.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  // The restart's pictures follow the first start's.
  int number = restart ? static_cast<int>(sizeof kSteps / sizeof kSteps[0]) + 1 : 1;
  const Step* steps = restart ? kRestartSteps : kSteps;
  const size_t count = restart ? sizeof kRestartSteps / sizeof kRestartSteps[0] : sizeof kSteps / sizeof kSteps[0];
  for (size_t i = 0; i < count; ++i) {
    const Step& step = steps[i];
    const bool passed = step.act(run);
    wchar_t name[40];
    swprintf(name, 40, L"%02d-%ls.png", number++, step.name);
    const bool saved = saveScreen(run.folder + L"\\" + name);
    fwprintf(stdout, L"%ls: %ls%ls\n", step.name, passed ? L"passed" : L"FAILED",
             saved ? L"" : L" (no picture saved)");
    fflush(stdout);
    if (!passed) return 1;
  }
  return 0;
}
