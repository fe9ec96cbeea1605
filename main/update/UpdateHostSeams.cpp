/*
 * Translates the update service's questions and orders into calls on the host interface, the
 * notice boxes and the shell. Numbers are read from the host on each call and nothing is cached,
 * so a changed host answer takes effect at once. The shell and the clock are function pointers
 * given at construction, which lets a caller replace them.
 */
#include "main/update/UpdateHostSeams.h"

#include <windows.h>
#include <shellapi.h>

#include "main/host/HostCalls.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/text/LanguageText.h"

namespace main {

namespace {

// Without a host the answer is 0, so build, last check time and retry count all read as 0.
INT_PTR query(int32_t code) {
  SharedInterface* host = getHost();
  return host ? host->query(code) : 0;
}

}  // namespace

// The result is shifted by the local zone and compares only with minutes made the same way. For
// 1765000000 at UTC+2, mktime gives 1764992800, which is 29416546 minutes.
int32_t updateMinutes(time_t now) {
  struct tm utc {};
  gmtime_s(&utc, &now);
  return static_cast<int32_t>(static_cast<int64_t>(mktime(&utc)) / 60);
}

intptr_t HostUpdateSeams::shellOpen(const wchar_t* target, const wchar_t* parameters) {
  // The target is a whole path handed to the shell as one argument; no command line is
  // built from it.
  return reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, L"open", target, parameters, nullptr, SW_SHOW));
}

// The build is the low 16 bits: 0x0C000158 gives 344.
int32_t HostUpdateSeams::build() { return static_cast<int32_t>(query(host::kQueryVersion) & 0xFFFF); }
int32_t HostUpdateSeams::lastCheckMinutes() { return static_cast<int32_t>(query(host::kQueryUpdateCheckTime)); }
int32_t HostUpdateSeams::retryCount() { return static_cast<int32_t>(query(host::kQueryRetryCount)); }
void HostUpdateSeams::setNumber(const wchar_t* name, int32_t value) { setHostNumber(name, value); }
std::string HostUpdateSeams::patchFileName() { return getPatchFileName().toUtf8(); }

void HostUpdateSeams::setPatchFileName(const std::string& name) {
  // The temporary CString lives until the end of the full statement, so its pointer is valid
  // throughout the call.
  if (SharedInterface* host = getHost()) host->query(host::kQuerySetText, L"PatchFile", CString::fromUtf8(name).GetString());
}

void HostUpdateSeams::progress(int32_t state, int32_t percent) { reportUpdateProgress(state, percent); }

void HostUpdateSeams::applyUpdate(int32_t restart) {
  if (SharedInterface* host = getHost()) host->query(host::kQueryApplyUpdate, restart);
}

void HostUpdateSeams::newPatch() { showAdviceByKey(host::kNoticeNewPatch, 1, 30000, 0); }
void HostUpdateSeams::upgrade() { showAdviceByKey(host::kNoticeUpgrade, 3, -1, 0); }

void HostUpdateSeams::latestVersion() {
  showAdviceBox(platform_windows::GetText(L"Advices", L"NOTI_LASTVERSION"), 1, 7000, 0);
}

void HostUpdateSeams::communicationFailed(const std::string& code) {
  CString text = platform_windows::GetText(L"Advices", L"NOTI_COMMERR");
  // The code replaces the placeholder inside the translated text, so each language can put it
  // where it fits.
  text.Replace(CString(L"$CODE$"), CString::fromUtf8(code));
  showAdviceBox(text, 2, 15000, 0);
}

intptr_t HostUpdateSeams::open(const quillora::os::Utf16String& target, const quillora::os::Utf16String& parameters) {
  return shell_(quillora::os::utf16ToWide(target).c_str(), quillora::os::utf16ToWide(parameters).c_str());
}

}  // namespace main
