// The camera as the user meets it on a board without a capture device (Wine): the Camera
// tab of the settings window lists nothing and writes nothing, and the camera's hot key
// brings a notice that says why no preview box opens, on top, clicked away.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <vector>

#include "launchers/boarduser/Steps.h"
#include "os/AwaitTestSupport.h"
#include "platform_windows/input/SystemInputTestSupport.h"

namespace boarduser {

using platform_windows::testsupport::clickAt;
using platform_windows::testsupport::pressKeys;

namespace {

constexpr int kTabControlId = 2000;
constexpr int kDeviceList = 2171;
constexpr int kOrientationList = 2175;
constexpr int kPreviewArea = 2173;
constexpr wchar_t kAdviceBoxClass[] = L"Quillora 3.0 : AdviceBox";

HWND shownCameraPage() {
  const HWND window = openSettingsWindow();
  if (!window) return nullptr;
  const HWND tabs = GetDlgItem(window, kTabControlId);
  for (HWND page = GetWindow(tabs, GW_CHILD); page; page = GetWindow(page, GW_HWNDNEXT)) {
    if (IsWindowVisible(page) && GetDlgItem(page, kOrientationList)) return page;
  }
  return nullptr;
}

bool cameraValueStored(const wchar_t* value) {
  return RegGetValueW(HKEY_CURRENT_USER, L"Software\\Varnoke\\Quillora3\\Camera", value, RRF_RT_ANY, nullptr, nullptr,
                      nullptr) == ERROR_SUCCESS;
}

BOOL CALLBACK collectBoxes(HWND window, LPARAM found) {
  wchar_t name[40] = L"";
  GetClassNameW(window, name, 40);
  RECT rect;
  if (wcscmp(name, kAdviceBoxClass) == 0 && IsWindowVisible(window) && GetWindowRect(window, &rect) &&
      rect.right - rect.left > 1 && rect.right - rect.left < GetSystemMetrics(SM_CXSCREEN)) {
    reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
  }
  return TRUE;
}

// The advice window's popups on the screen (notices, and a camera box if one opened).
std::vector<HWND> shownBoxes() {
  std::vector<HWND> boxes;
  EnumWindows(collectBoxes, reinterpret_cast<LPARAM>(&boxes));
  return boxes;
}

HWND cameraNotice = nullptr;

}  // namespace

// The Camera tab shows no device, says so in the preview's place, offers the eight
// orientations with one chosen, and nothing of the camera was written by showing it.
bool seeCameraPage(Run&) {
  const bool seen = quillora::testsupport::awaitTrue(
      [] {
        const HWND page = shownCameraPage();
        if (!page) return false;
        const HWND orientations = GetDlgItem(page, kOrientationList);
        return SendMessageW(GetDlgItem(page, kDeviceList), CB_GETCOUNT, 0, 0) == 0 &&
               SendMessageW(GetDlgItem(page, kDeviceList), CB_GETCURSEL, 0, 0) == CB_ERR &&
               SendMessageW(orientations, CB_GETCOUNT, 0, 0) == 8 &&
               SendMessageW(orientations, CB_GETCURSEL, 0, 0) >= 0;
      },
      std::chrono::seconds(10));
  if (!seen) return failed(L"seeCameraPage: no Camera page with an empty device list and eight orientations");
  const HWND preview = GetDlgItem(shownCameraPage(), kPreviewArea);
  wchar_t says[64] = L"";
  GetWindowTextW(preview, says, 64);
  if (!IsWindowVisible(preview) || wcscmp(says, L"No camera is connected.") != 0) {
    return failed(L"seeCameraPage: the page does not say that no camera is connected");
  }
  if (cameraValueStored(L"Device")) return failed(L"seeCameraPage: a device was written without a camera");
  return true;
}

// Ctrl+Shift+Alt+C in the idle board: with no camera no box opens, and a notice on top of
// the screen says why.
bool toggleCameraWithoutDevice(Run&) {
  const std::vector<HWND> before = shownBoxes();
  pressKeys({VK_CONTROL, VK_SHIFT, VK_MENU, 'C'});
  cameraNotice = nullptr;
  const bool came = quillora::testsupport::awaitTrue(
      [&] {
        for (HWND box : shownBoxes()) {
          if (std::find(before.begin(), before.end(), box) == before.end()) cameraNotice = box;
        }
        return cameraNotice != nullptr;
      },
      std::chrono::seconds(10));
  if (!came) return failed(L"toggleCameraWithoutDevice: no notice after the camera's hot key");
  RECT notice = {};
  GetWindowRect(cameraNotice, &notice);
  // A notice in the stack below the top right corner, not a box in the bottom right one.
  if (notice.top > GetSystemMetrics(SM_CYSCREEN) / 2) return failed(L"toggleCameraWithoutDevice: not a notice");
  Sleep(600);  // faded in
  if (!onTop(cameraNotice)) return failed(L"toggleCameraWithoutDevice: the notice is not on top");
  // Only the notice is new: earlier notices may time out meanwhile (the servers' ones).
  int added = 0;
  for (HWND box : shownBoxes()) added += std::find(before.begin(), before.end(), box) == before.end() ? 1 : 0;
  if (added != 1) return failed(L"toggleCameraWithoutDevice: more than the notice");
  return true;
}

// A click on the notice takes it away.
bool clickCameraNoticeAway(Run&) {
  if (!cameraNotice) return failed(L"clickCameraNoticeAway: no notice");
  RECT notice = {};
  GetWindowRect(cameraNotice, &notice);
  clickAt((notice.left + notice.right) / 2, (notice.top + notice.bottom) / 2);
  const HWND clicked = cameraNotice;
  const bool gone = quillora::testsupport::awaitTrue(
      [&] {
        const std::vector<HWND> boxes = shownBoxes();
        return std::find(boxes.begin(), boxes.end(), clicked) == boxes.end();
      },
      std::chrono::seconds(10));
  cameraNotice = nullptr;
  return gone ? true : failed(L"clickCameraNoticeAway: the notice stays");
}

}  // namespace boarduser
