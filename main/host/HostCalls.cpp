/*
 * Keeps one host pointer for the process and turns each wrapper into a single box, query or
 * recorder call with that call's code in front. Each wrapper loads the pointer first and does
 * nothing without a host. Text answers come back through a CString whose address goes to the host,
 * so the caller's default survives when the host leaves it alone.
 */
#include "main/host/HostCalls.h"

#include <atomic>

#include "platform_windows/host/HostCodes.h"

namespace main {

namespace {

std::atomic<SharedInterface*> processHost{nullptr};

}  // namespace

void setHost(SharedInterface* host) { processHost.store(host); }

SharedInterface* getHost() { return processHost.load(); }

void showAdviceByKey(host::NoticeKey key, int32_t kind, int32_t duration, int32_t delay) {
  // One load into a local, so the test and the call use the same pointer even if setHost runs in
  // between; the host object itself must outlive the call.
  if (SharedInterface* h = getHost()) {
    h->box(host::kBoxAdvice, static_cast<uint32_t>(key), static_cast<const wchar_t*>(nullptr), kind, duration, delay);
  }
}

void showAdviceBox(CString text, int32_t kind, int32_t duration, int32_t delay) {
  if (SharedInterface* h = getHost()) {
    // The same box code as the keyed form: there the text is null, here the key is kNoticeNone.
    h->box(host::kBoxAdvice, static_cast<uint32_t>(host::kNoticeNone), text.GetString(), kind, duration, delay);
  }
}

void showConfirmBox(const CString& text, int32_t yesCommand, int32_t closeCommand) {
  if (SharedInterface* h = getHost()) h->box(host::kBoxConfirm, text.GetString(), yesCommand, closeCommand);
}

void showNoticeBox(const CString& text, int32_t command) {
  if (SharedInterface* h = getHost()) h->box(host::kBoxNotice, text.GetString(), command);
}

CString queryHostString(const CString& defaultText, int32_t subCode) {
  CString text = defaultText;
  if (SharedInterface* h = getHost()) h->query(host::kQueryHostString, subCode, &text);
  return text;
}

CString aliasText(const CString& text) { return queryHostString(text, host::kStringAlias); }

CString getTrayIconFile() { return queryHostString(CString(), host::kStringTrayIcon); }

CString getLogoImageFile() { return queryHostString(CString(), host::kStringLogoImage); }

CString getPatchFileName() {
  CString text;
  if (SharedInterface* h = getHost()) h->query(host::kQueryPatchFile, &text);
  return text;
}

void setHostNumber(const wchar_t* name, int32_t value) {
  if (SharedInterface* h = getHost()) h->query(host::kQuerySetNumber, name, value);
}

void reportUpdateProgress(int32_t state, int32_t percent) {
  if (SharedInterface* h = getHost()) {
    // Narrowed and widened again: state 0x103 arrives as 3, and percent 200 as -56.
    h->query(host::kQueryUpdateProgress, static_cast<int32_t>(static_cast<uint8_t>(state)),
             static_cast<int32_t>(static_cast<int8_t>(percent)));
  }
}

void setRecorderState(int32_t id, int32_t state) {
  if (SharedInterface* h = getHost()) h->recorder(host::kRecorderSetState, id, state);
}

int32_t startRecorder(int32_t left, int32_t top, int32_t width, int32_t height, const wchar_t* path) {
  SharedInterface* h = getHost();
  // No host gives 0, the same answer as a recorder that did not start.
  return h ? h->recorder(host::kRecorderStart, left, top, width, height, path) : 0;
}

void controlRecorder(int32_t id, int32_t command) {
  if (SharedInterface* h = getHost()) h->recorder(host::kRecorderControl, id, command);
}

}  // namespace main
