// The Record page as the user sees it in the settings window: the codec choice, the
// quality and size lists filled from the language pack, and the sound list ending in
// "Not used" (the only source where the system has no sound endpoints).
#include <windows.h>

#include <chrono>
#include <string>

#include "launchers/boarduser/Steps.h"
#include "os/AwaitTestSupport.h"

namespace boarduser {

namespace {

constexpr int kTabControlId = 2000;
constexpr int kInternalCodec = 2138;
constexpr int kExternalCodec = 2139;
constexpr int kQualityList = 2031;
constexpr int kSizeList = 2032;
constexpr int kSoundList = 2034;

HWND shownRecordPage() {
  const HWND window = openSettingsWindow();
  if (!window) return nullptr;
  const HWND tabs = GetDlgItem(window, kTabControlId);
  for (HWND page = GetWindow(tabs, GW_CHILD); page; page = GetWindow(page, GW_HWNDNEXT)) {
    if (IsWindowVisible(page) && GetDlgItem(page, kSizeList)) return page;
  }
  return nullptr;
}

std::wstring lastItem(HWND list) {
  const LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
  if (count <= 0) return std::wstring();
  wchar_t text[128] = L"";
  if (SendMessageW(list, CB_GETLBTEXTLEN, count - 1, 0) >= 128) return std::wstring();
  SendMessageW(list, CB_GETLBTEXT, count - 1, reinterpret_cast<LPARAM>(text));
  return text;
}

}  // namespace

// The Record tab is shown with one codec choice ticked, a selected quality among three,
// four sizes, and a sound list whose last item is "Not used".
bool seeRecordPage(Run&) {
  return quillora::testsupport::awaitTrue(
      [] {
        const HWND page = shownRecordPage();
        if (!page) return false;
        const bool internal = IsDlgButtonChecked(page, kInternalCodec) == BST_CHECKED;
        const bool external = IsDlgButtonChecked(page, kExternalCodec) == BST_CHECKED;
        const HWND quality = GetDlgItem(page, kQualityList);
        return internal != external && SendMessageW(quality, CB_GETCOUNT, 0, 0) == 3 &&
               SendMessageW(quality, CB_GETCURSEL, 0, 0) >= 0 &&
               SendMessageW(GetDlgItem(page, kSizeList), CB_GETCOUNT, 0, 0) == 4 &&
               lastItem(GetDlgItem(page, kSoundList)) == L"Not used";
      },
      std::chrono::seconds(10));
}

}  // namespace boarduser
