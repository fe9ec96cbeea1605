/*
 * Sets up the process for the cast server and runs it with the caller's mode argument unchanged.
 * The crash handler goes in first, so that it also covers loading the language, which is read from
 * the profile; the mode's result is returned as it is.
 */
#include "main/modes/CastServerEntry.h"

#include "castsvr/CastServerCrash.h"
#include "castsvr/CastServerMode.h"
#include "classlib/CProfile.h"
#include "classlib/CString.h"
#include "main/host/CodeModule.h"
#include "main/host/HostCalls.h"
#include "platform_windows/text/LanguageText.h"

namespace main {

int32_t castServerEntry(int32_t modeArgument) {
  castsvr::installCastServerCrashHandler(getHost(), castsvr::crashPlaces());
  platform_windows::setLanguageModule(codeModule());
  platform_windows::LoadLanguage(AfxGetProfile().GetProfileString(CString(L"General"), CString(L"Language")).GetString());
  castsvr::CastServerParts parts;
  parts.host = getHost();
  return castsvr::runCastServer(modeArgument, parts);
}

}  // namespace main
