#include "main/modes/RemoteServerEntry.h"

#include "castsvr/CastServerCrash.h"
#include "classlib/CProfile.h"
#include "classlib/CString.h"
#include "main/host/CodeModule.h"
#include "main/host/HostCalls.h"
#include "platform_windows/text/LanguageText.h"
#include "remote/window/RemoteServerMode.h"

namespace main {

int32_t remoteServerEntry(int32_t modeArgument) {
  castsvr::installCastServerCrashHandler(getHost(), castsvr::crashPlaces());
  platform_windows::setLanguageModule(codeModule());
  platform_windows::LoadLanguage(AfxGetProfile().GetProfileString(CString(L"General"), CString(L"Language")).GetString());
  remotesvr::RemoteServerParts parts;
  parts.host = getHost();
  return remotesvr::runRemoteServer(modeArgument, parts);
}

}  // namespace main
