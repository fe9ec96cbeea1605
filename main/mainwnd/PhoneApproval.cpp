#include "main/mainwnd/PhoneApproval.h"

namespace main {

namespace {
const wchar_t kRemoteServerClass[] = L"Quillora 3.0 : Remote";
constexpr UINT kRemoteMessage = WM_USER + 505;  // 1529
}  // namespace

bool relayPhoneApproval(UINT id) {
  if (id != kAllowPhone && id != kDenyPhone) return false;
  HWND window = nullptr;
  while ((window = FindWindowExW(nullptr, window, kRemoteServerClass, nullptr)) != nullptr) {
    PostMessageW(window, kRemoteMessage, id, 0);
  }
  return true;
}

}  // namespace main
