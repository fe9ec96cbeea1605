#include "launchers/host/HeldNotice.h"

#include "classlib/CProfile.h"
#include "classlib/CString.h"
#include "platform_windows/text/LanguageText.h"

namespace host {

namespace {

// A window station a user sees; a service's or a batch job's is not visible, and a box
// there would wait for a click nobody can give.
bool userSeesDesktop() {
  HWINSTA station = GetProcessWindowStation();
  USEROBJECTFLAGS flags{};
  return station && GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr) &&
         (flags.dwFlags & WSF_VISIBLE) != 0;
}

}  // namespace

std::wstring heldNoticeText(const std::vector<ObjectHolder>& holders) {
  // The packs are linked into this program; the board's own language choice applies.
  platform_windows::setLanguageModule(GetModuleHandleW(nullptr));
  platform_windows::LoadLanguage(AfxGetProfile().GetProfileString(CString(L"General"), CString(L"Language")).GetString());
  std::wstring named;
  for (const ObjectHolder& holder : holders) {
    if (!named.empty()) named += L"\n";
    named += (holder.image.empty() ? std::wstring(L"?") : holder.image) + L" (PID " +
             std::to_wstring(holder.process) + L")";
  }
  if (named.empty()) named = L"?";
  CString text = platform_windows::GetText(L"Advices", L"NOTI_STATEHELD");
  text.Replace(CString(L"$HOLDER$"), CString(named.c_str()));
  return std::wstring(text.GetString());
}

void showHeldNotice(const std::vector<ObjectHolder>& holders) {
  if (!userSeesDesktop()) return;
  const std::wstring text = heldNoticeText(holders);
  const CString caption = platform_windows::GetText(nullptr, L"Quillora");
  MessageBoxW(nullptr, text.c_str(), caption.GetString(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
}

}  // namespace host
