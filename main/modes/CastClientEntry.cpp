/*
 * Sets up the process for the cast client and runs it. The crash handler goes in first, so that it
 * also covers loading the language, which is read from the profile; the mode's result is returned
 * as it is.
 */
#include "main/modes/CastClientEntry.h"

#include "cast/client/CastClientMode.h"
#include "castsvr/CastServerCrash.h"
#include "classlib/CProfile.h"
#include "classlib/CString.h"
#include "main/host/CodeModule.h"
#include "main/host/HostCalls.h"
#include "platform_windows/text/LanguageText.h"

namespace main {

int32_t castClientEntry() {
  castsvr::installCastServerCrashHandler(getHost(), castsvr::crashPlaces());
  platform_windows::setLanguageModule(codeModule());
  platform_windows::LoadLanguage(
      AfxGetProfile().GetProfileString(CString(L"General"), CString(L"Language")).GetString());
  cast::CastClientParts parts;
  parts.host = getHost();
  return cast::runCastClient(parts);
}

}  // namespace main
