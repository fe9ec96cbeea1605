#include "main/modes/RemoteServerEntry.h"

#include "castsvr/CastServerCrash.h"
#include "classlib/CProfile.h"
#include "classlib/CString.h"
#include "main/host/CodeModule.h"
#include "main/host/HostCalls.h"
#include "platform_windows/text/LanguageText.h"
#include "remote/window/RemoteServerMode.h"

namespace main {

namespace {

// Where the phone's server listens: every address on Remote\SvrPort (22000); with
// Remote\SvrLoopback non-zero only this machine's 127.0.0.1, where no phone can reach it
// (the scripted phones of the tests).
quillora::os::SocketAddress listenAddress(CProfile& profile) {
  const UINT port = profile.GetProfileInt(CString(L"Remote"), CString(L"SvrPort"),
                                          quillora::remote::RemoteServerSocketContainer::kPort);
  const uint16_t p = port >= 1 && port <= 65535 ? static_cast<uint16_t>(port)
                                                : quillora::remote::RemoteServerSocketContainer::kPort;
  const bool loopback = profile.GetProfileInt(CString(L"Remote"), CString(L"SvrLoopback"), 0) != 0;
  return quillora::os::SocketAddress::ipv4(loopback ? 0x7F000001u : 0u, p);
}

}  // namespace

int32_t remoteServerEntry(int32_t modeArgument) {
  castsvr::installCastServerCrashHandler(getHost(), castsvr::crashPlaces());
  platform_windows::setLanguageModule(codeModule());
  platform_windows::LoadLanguage(AfxGetProfile().GetProfileString(CString(L"General"), CString(L"Language")).GetString());
  remotesvr::RemoteServerParts parts;
  parts.host = getHost();
  parts.listenOn = listenAddress(AfxGetProfile());
  return remotesvr::runRemoteServer(modeArgument, parts);
}

}  // namespace main
