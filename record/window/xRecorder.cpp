/*
 * Runs one recording on the calling thread, from the crash handler and language to the end of the
 * window's message loop. The host is asked under this process's id before any window exists, and
 * what its call leaves in the rectangle and path is what the window gets. Once the host has
 * answered, both ways out clear the recorder window it was given.
 */
#include "record/window/xRecorder.h"

#include "classlib/CProfile.h"
#include "classlib/CString.h"
#include "platform/Log.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/host/SharedInterface.h"
#include "platform_windows/text/LanguageText.h"

namespace quillora::record {

namespace {
const char kCategory[] = "Recorder";
}

namespace {

// The crash handler lives as long as the mode runs.
struct CrashHandlerScope {
  explicit CrashHandlerScope(const modecrash::ModeCrashSetup& setup) {
    modecrash::installModeCrashHandler(recorderCrashSetup(setup));
  }
  ~CrashHandlerScope() { modecrash::removeModeCrashHandler(); }
  // A copy's destructor would remove the handler while the mode still runs.
  CrashHandlerScope(const CrashHandlerScope&) = delete;
  CrashHandlerScope& operator=(const CrashHandlerScope&) = delete;
};

}  // namespace

modecrash::ModeCrashSetup recorderCrashSetup(modecrash::ModeCrashSetup setup) {
  setup.title = L"Recorder";
  setup.traceFile = L"quillora recorder.trace";
  setup.logCategory = "xRecorder";
  // Only this name yields to the caller's; the three above are overwritten.
  if (setup.processName.empty()) setup.processName = L"QuilloraRecorder.exe";
  return setup;
}

int32_t xRecorder(int left, int top, int right, int bottom, const wchar_t* path, const RecorderParts& parts) {
  // Declared first, so it is destroyed last and still covers the window's destruction.
  const CrashHandlerScope crashHandler(parts.crash);
  CProfile& profile = parts.window.profile ? *parts.window.profile : AfxGetProfile();
  platform_windows::setLanguageModule(parts.window.module);
  platform_windows::LoadLanguage(profile.GetProfileString(CString(L"General"), CString(L"Language")).GetString());

  const int32_t pid = static_cast<int32_t>(GetCurrentProcessId());
  int32_t edges[4] = {left, top, right, bottom};
  CString where(path ? path : L"");
  SharedInterface* host = parts.window.host;
  // A null host ends the mode just as a refusal does.
  if (!host || !host->recorder(host::kRecorderArguments, pid, &edges[0], &edges[1], &edges[2], &edges[3], &where)) {
    quillora::logError(QX_HERE, kCategory, "%d] get args error", pid);
    return 0;
  }
  quillora::logInfo(QX_HERE, kCategory, "%d] start %d,%d,%d,%d", pid, edges[0], edges[1], edges[2], edges[3]);

  CRecordWnd window(where.GetString(), edges[0], edges[1], edges[2], edges[3], parts.window);
  if (!window.create()) {
    host->setRecorderWindow(nullptr);
    quillora::logError(QX_HERE, kCategory, "creating fail");
    return 0;
  }
  MSG message;
  // Stops on WM_QUIT's 0 and also on -1, an error that a plain truth test would take for a
  // message.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  quillora::logInfo(QX_HERE, kCategory, "%d] end", pid);
  host->setRecorderWindow(nullptr);
  return 1;
}

}  // namespace quillora::record
