// The scripted user of `scripts/run --scripted`: drives the running board as a user would,
// step by step from a table, and saves what the screen shows after each step as
// "NN-step.png" in the folder it is given. Exit code 0 when every step passed.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "launchers/host/StateMemory.h"
#include "os/AwaitTestSupport.h"
#include "os/WholeFile.h"
#include "platform/Bytes.h"
#include "platform_windows/gdi/GdiplusPngCodec.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/gdi/ReadPixels.h"
#include "platform_windows/host/HostCodes.h"

namespace {

struct Run {
  std::wstring folder;
  HWND board = nullptr;
};

// The board's main window, once the board has stored it in the host's state memory.
bool findBoard(Run& run) {
  return quillora::testsupport::awaitTrue([&] { return (run.board = host::runningBoardWindow()) != nullptr; });
}

// The start splash, a popup of the board's advice window, part way through its reveal.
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

struct Step {
  const wchar_t* name;
  bool (*act)(Run&);
};

// Later steps (the bar, a pen, a stroke, the page view, a page turn) go before "exit".
constexpr Step kSteps[] = {
    {L"start", findBoard},
    {L"splash", seeSplash},
    {L"tray-menu", openTrayMenu},
    {L"menu-closed", closeTrayMenu},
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
