/*
 * Gives the scripted steps their eyes and hands: it reads the screen, finds the board's windows,
 * sends mouse and keyboard input and computes expected bar sizes. The window lookups share one
 * pattern, an EnumWindows callback that writes its match through the LPARAM, so each call starts
 * afresh and reflects the desktop at that moment. Nothing is cached between calls.
 */
#include "launchers/boarduser/ScriptedUser.h"

#include <shlobj.h>

#include <cstdio>
#include <cwchar>

#include "os/AwaitTestSupport.h"
#include "os/WholeFile.h"
#include "platform/Bytes.h"
#include "platform_windows/gdi/GdiplusPngCodec.h"
#include "platform_windows/input/SystemInputTestSupport.h"

namespace boarduser {

using platform_windows::testsupport::clickAt;
using platform_windows::testsupport::mouseAt;
using platform_windows::testsupport::pressKeys;
using platform_windows::testsupport::sendInputs;

bool saveScreen(const std::wstring& path) {
  platform_windows::ReadPixels screen;
  if (!platform_windows::readScreenPixels(screen)) return false;
  quillora::Bytes png;
  platform_windows::GdiplusPngCodec codec;
  if (!codec.encode(screen.pixels.data(), screen.width, screen.height, screen.width, png).ok()) return false;
  return quillora::os::writeWholeFile(quillora::os::nativeFileSystem(), path, png.data(),
                                      static_cast<uint32_t>(png.size())) == 0;
}

// The mask clears the top byte so callers can compare with plain 0xRRGGBB values. A point outside
// the picture reads as 0, the same as a black pixel.
uint32_t screenPixel(const platform_windows::ReadPixels& screen, int x, int y) {
  if (x < 0 || y < 0 || x >= screen.width || y >= screen.height) return 0;
  return screen.pixels[static_cast<size_t>(y) * screen.width + x] & 0xFFFFFFu;
}

// Each attempt compares every pixel of two pictures 150 ms apart, so anything still animating on
// the screen keeps it false. A failed read counts as unsettled and is tried again.
bool screenSettled() {
  return quillora::testsupport::awaitTrue([] {
    platform_windows::ReadPixels first, second;
    if (!platform_windows::readScreenPixels(first)) return false;
    Sleep(150);
    return platform_windows::readScreenPixels(second) && first.pixels == second.pixels;
  });
}

namespace {

// Returning TRUE keeps the enumeration going, so with several shown menus the last one enumerated
// is kept.
BOOL CALLBACK findShownMenu(HWND window, LPARAM found) {
  wchar_t name[16] = L"";
  GetClassNameW(window, name, 16);
  if (wcscmp(name, L"#32768") == 0 && IsWindowVisible(window)) *reinterpret_cast<HWND*>(found) = window;
  return TRUE;
}

BOOL CALLBACK findShownAdviceBox(HWND window, LPARAM found) {
  wchar_t name[32] = L"";
  GetClassNameW(window, name, 32);
  if (wcscmp(name, L"Quillora 3.0 : AdviceBox") == 0 && IsWindowVisible(window)) *reinterpret_cast<bool*>(found) = true;
  return TRUE;
}

BOOL CALLBACK collectAdviceBoxes(HWND window, LPARAM found) {
  wchar_t name[32] = L"";
  GetClassNameW(window, name, 32);
  if (wcscmp(name, L"Quillora 3.0 : AdviceBox") == 0 && IsWindowVisible(window)) {
    reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
  }
  return TRUE;
}

// The title alone is not enough: the window must also be visible, topmost and exactly as large as
// the primary screen.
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

}  // namespace

HWND shownMenu() {
  HWND menu = nullptr;
  EnumWindows(findShownMenu, reinterpret_cast<LPARAM>(&menu));
  return menu;
}

bool adviceBoxShown() {
  bool shown = false;
  EnumWindows(findShownAdviceBox, reinterpret_cast<LPARAM>(&shown));
  return shown;
}

std::vector<HWND> shownAdviceBoxes() {
  std::vector<HWND> boxes;
  EnumWindows(collectAdviceBoxes, reinterpret_cast<LPARAM>(&boxes));
  return boxes;
}

HWND shownGroup() {
  HWND group = nullptr;
  EnumWindows(findGroup, reinterpret_cast<LPARAM>(&group));
  return group;
}

// The constant false lets a step report and fail in one return statement; the flush puts the line
// out before the next step runs.
bool failed(const wchar_t* why) {
  fwprintf(stdout, L"  %ls\n", why);
  fflush(stdout);
  return false;
}

// GA_ROOT climbs from a child at the middle point to its top-level window, so the argument must
// itself be top-level to match.
bool onTop(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  const HWND seen = WindowFromPoint(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  return seen && GetAncestor(seen, GA_ROOT) == window;
}

namespace {

struct DialogSearch {
  HWND owner;
  HWND found;
};

// Unlike the callbacks above, this one stops at the first match by returning FALSE, and it needs
// the owner as input, hence the struct.
BOOL CALLBACK findOwnedDialog(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<DialogSearch*>(param);
  wchar_t name[16] = L"";
  GetClassNameW(window, name, 16);
  if (wcscmp(name, L"#32770") == 0 && IsWindowVisible(window) && GetWindow(window, GW_OWNER) == search->owner) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

HWND saveDialogOf(HWND owner) {
  DialogSearch search{owner, nullptr};
  EnumWindows(findOwnedDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// KEYEVENTF_UNICODE carries the UTF-16 unit in wScan, so the text does not depend on the keyboard
// layout. Characters already sent stay typed when a later one fails.
bool typeText(const std::wstring& text) {
  for (const wchar_t c : text) {
    INPUT down = {}, up = {};
    down.type = up.type = INPUT_KEYBOARD;
    down.ki.wScan = up.ki.wScan = c;
    down.ki.dwFlags = KEYEVENTF_UNICODE;
    up.ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
    if (!sendInputs({down, up})) return false;
    Sleep(5);
  }
  return true;
}

bool typeIntoSaveDialog(HWND dialog, const std::wstring& name) {
  HWND box = GetDlgItem(dialog, 1148);  // the explorer dialog's file name box
  // The second id is tried only when the dialog has no control with the first.
  if (!box) box = GetDlgItem(dialog, 1152);
  if (!box) return false;
  RECT r{};
  GetWindowRect(box, &r);
  clickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  Sleep(200);
  // Home, then Shift+End, selects the whole proposed name, so the first typed character replaces
  // it.
  pressKeys({VK_HOME});
  pressKeys({VK_SHIFT, VK_END});
  if (!typeText(name)) return false;
  Sleep(200);
  pressKeys({VK_RETURN});
  return true;
}

void dragAcross(int left, int right, int y) {
  // Each move handled before the next: queued moves are merged into one.
  auto send = [](INPUT input, DWORD waitMs) {
    SendInput(1, &input, sizeof(INPUT));
    Sleep(waitMs);
  };
  send(mouseAt(left, y, 0), 50);
  send(mouseAt(left, y, MOUSEEVENTF_LEFTDOWN), 20);
  // Multiplying before dividing keeps the integer steps even: from 100 to 500, move 13 lands on x
  // = 230, 12 lines below y. Move 40 ends exactly at (right, y), where the button is released.
  for (int i = 1; i <= 40; ++i) send(mouseAt(left + (right - left) * i / 40, y + (i % 10) * 4, 0), 10);
  send(mouseAt(right, y, MOUSEEVENTF_LEFTUP), 0);
}

// The scale follows the shorter side and stays fixed at 1.40625 up to 720, which is also 1012.5 /
// 720, so there is no jump there. For a 1920 by 1080 screen it is 0.9375, the ratio 0.046875, and
// 50.625 is cut to 50.
int bandHeight(int height, int width) {
  const int shorter = width < height ? width : height;
  const float barScale = shorter > 720 ? static_cast<float>(1012.5 / shorter) : 1.40625f;
  const float ratio = static_cast<float>(barScale * 0.05 * 96 / 96.0);
  return static_cast<int>(ratio * static_cast<float>(height));
}

// Starts from the same ratio as bandHeight, then takes 0.64 of it: at 1920 by 1080 that is 0.03 of
// the height, 32.4, cut to 32. The casts to float are part of the result, since a tiny rounding
// difference near a whole number changes the truncated pixel.
int sideButton(int height, int width) {
  const int shorter = width < height ? width : height;
  const float barScale = shorter > 720 ? static_cast<float>(1012.5 / shorter) : 1.40625f;
  const float groupScale = static_cast<float>(barScale * 0.05 * 96 / 96.0);
  const float sideFactor = static_cast<float>(static_cast<double>(groupScale) * 0.64);
  return static_cast<int>(static_cast<float>(height) * sideFactor);
}

std::wstring storeFolder() {
  wchar_t appData[MAX_PATH] = L"";
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData))) return std::wstring();
  return std::wstring(appData) + L"\\Quillora3";
}

int objectFiles() {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((storeFolder() + L"\\doc_edit\\*.object.bin").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  int count = 0;
  // FindFirstFileW has already delivered one match, so it is counted before asking for the next.
  do {
    ++count;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return count;
}

// The document bar's height: the dark band along the bottom of the page view, measured
// left of its logo.
int documentBand(const platform_windows::ReadPixels& screen) {
  // Climbs column 2 from the bottom row until one colour channel exceeds 0x60. In a picture 1080
  // high with the first brighter pixel at row 1029, the band is 1079 - 1029 = 50. A bright bottom
  // row gives 0, and the climb ends at half height even if all is dark.
  int y = screen.height - 1;
  while (y > screen.height / 2) {
    const uint32_t pixel = screenPixel(screen, 2, y);
    if ((pixel >> 16 & 0xFF) > 0x60 || (pixel >> 8 & 0xFF) > 0x60 || (pixel & 0xFF) > 0x60) break;
    --y;
  }
  return screen.height - 1 - y;
}

}  // namespace boarduser
