// The scripted user of `scripts/run --scripted`: drives the running board as a user would,
// step by step from a table, and saves what the screen shows after each step as
// "NN-step.png" in the folder it is given. Exit code 0 when every step passed.
#include <windows.h>

#include <cstdio>
#include <cwchar>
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

namespace {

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

void clickAt(int x, int y, DWORD down, DWORD up) {
  SetCursorPos(x, y);
  INPUT inputs[2] = {};
  inputs[0].type = inputs[1].type = INPUT_MOUSE;
  inputs[0].mi.dwFlags = down;
  inputs[1].mi.dwFlags = up;
  SendInput(2, inputs, sizeof(INPUT));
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
  clickAt(icon.x, icon.y, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
  if (!quillora::testsupport::awaitTrue([] { return shownMenu() != nullptr; })) return false;
  Sleep(300);  // the owner-drawn rows are painted
  return true;
}

bool closeTrayMenu(Run&) {
  INPUT keys[2] = {};
  keys[0].type = keys[1].type = INPUT_KEYBOARD;
  keys[0].ki.wVk = keys[1].ki.wVk = VK_ESCAPE;
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, keys, sizeof(INPUT));
  return quillora::testsupport::awaitTrue([] { return shownMenu() == nullptr; });
}

void pressKeys(std::initializer_list<WORD> keys) {
  std::vector<INPUT> inputs;
  for (const WORD key : keys) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    inputs.push_back(input);
  }
  for (auto it = keys.end(); it != keys.begin();) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = *--it;
    input.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(input);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

INPUT mouseAt(int x, int y, DWORD flags) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dx = static_cast<LONG>((x * 65536 + width / 2) / width);
  input.mi.dy = static_cast<LONG>((y * 65536 + height / 2) / height);
  input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | flags;
  return input;
}

void leftClickAt(int x, int y) {
  INPUT inputs[3] = {mouseAt(x, y, 0), mouseAt(x, y, MOUSEEVENTF_LEFTDOWN), mouseAt(x, y, MOUSEEVENTF_LEFTUP)};
  SendInput(3, inputs, sizeof(INPUT));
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
  leftClickAt(pen.x, pen.y);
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
  leftClickAt(close.x, close.y);
  const bool closed = quillora::testsupport::awaitTrue([&] { return !IsWindow(run.group); });
  run.group = nullptr;
  Sleep(300);
  return closed;
}

struct Step {
  const wchar_t* name;
  bool (*act)(Run&);
};

// Later steps (the page view, a page turn) go before "exit".
constexpr Step kSteps[] = {
    {L"splash", seeSplash},
    {L"start", findBoard},
    {L"tray-menu", openTrayMenu},
    {L"menu-closed", closeTrayMenu},
    {L"annotation", openAnnotation},
    {L"pen", pickPen},
    {L"stroke", drawStroke},
    {L"annotation-closed", closeAnnotation},
    {L"exit", sendExit},
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    fwprintf(stderr, L"usage: BoardUser.exe <folder for the pictures>\n");
    return 2;
  }
  platform_windows::GdiplusSession gdiplus;
  Run run;
  run.folder = argv[1];
  // Tells scripts/run that the board may start now.
  const std::wstring ready = run.folder + L"\\ready";
  CloseHandle(CreateFileW(ready.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  int number = 1;
  for (const Step& step : kSteps) {
    const bool passed = step.act(run);
    wchar_t name[32];
    swprintf(name, 32, L"%02d-%ls.png", number++, step.name);
    const bool saved = saveScreen(run.folder + L"\\" + name);
    fwprintf(stdout, L"%ls: %ls%ls\n", step.name, passed ? L"passed" : L"FAILED",
             saved ? L"" : L" (no picture saved)");
    fflush(stdout);
    if (!passed) return 1;
  }
  return 0;
}
