/*
 * Runs the recorder with what it needs of the main library. recorderMode unpacks the argument
 * list, fills the window and crash parts, and returns xRecorder's result.
 */
#include "main/modes/RecorderMode.h"

#include "classlib/CProfile.h"
#include "main/crash/CrashDump.h"
#include "main/host/CodeModule.h"
#include "main/host/HostCalls.h"
#include "main/host/ModeDispatch.h"
#include "platform_windows/text/AliasText.h"
#include "record/window/xRecorder.h"

namespace main {

int32_t recorderMode(va_list args) {
  int32_t edges[4];
  // The list has to be read in the order and with the types the caller passed: four int32_t, then
  // the path.
  for (int32_t& edge : edges) edge = va_arg(args, int32_t);
  const wchar_t* path = va_arg(args, const wchar_t*);
  CProfile& profile = AfxGetProfile();
  quillora::record::RecorderParts parts;
  parts.window.host = getHost();
  parts.window.profile = &profile;
  parts.window.module = codeModule();
  // Used twice, for the crash dump plan and for the crash parts, so both go by the same name.
  const CString processName = platform_windows::aliasText(L"QuilloraRecorder.exe");
  const CrashDumpPlan plan = crashDumpPlanFor(profile, processName);
  parts.crash.host = getHost();
  parts.crash.hostBase = hostBaseAddress();
  parts.crash.exportAddress = reinterpret_cast<const void*>(GetProcAddress(codeModule(), "Quillora3"));
  parts.crash.dumpEnabled = plan.enabled;
  parts.crash.programFolder = plan.programFolder.toWide();
  parts.crash.workFolder = plan.workFolder.toWide();
  parts.crash.processName = processName.toWide();
  return quillora::record::xRecorder(edges[0], edges[1], edges[2], edges[3], path, parts);
}

}  // namespace main
