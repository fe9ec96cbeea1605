/*
 * Passes two answer messages on to the remote server's windows by posting, so it does not wait for
 * them.
 */
#include "main/mainwnd/PhoneApproval.h"

#include "platform_windows/host/QuestionAnswer.h"

namespace main {

namespace {
const wchar_t kRemoteServerClass[] = L"Quillora 3.0 : Remote";
}  // namespace

bool relayPhoneApproval(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != host::kQuestionYes && message != host::kQuestionClosed) return false;
  HWND window = nullptr;
  // Each search starts after the window found last, so all windows of the class are reached;
  // finding none still returns true.
  while ((window = FindWindowExW(nullptr, window, kRemoteServerClass, nullptr)) != nullptr) {
    PostMessageW(window, message, wParam, lParam);
  }
  return true;
}

}  // namespace main
