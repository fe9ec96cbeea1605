/*
 * Admits a host, keeps it and its base address for the process, and runs the entry for the
 * requested mode. The order matters: setHost comes first, the version is checked before the base
 * address is asked for, and no entry runs for a refused host.
 */
#include "main/host/ModeDispatch.h"

#include <atomic>

#include "main/host/HostCalls.h"
#include "platform_windows/host/HostCodes.h"

namespace main {

namespace {

std::atomic<INT_PTR> processHostBase{0};

}  // namespace

// 0x0C000000 through 0x0CFFFFFF pass, as does 0; 0x0D000000 does not.
bool hostVersionFits(uint32_t version) { return version == 0 || (version >> 24) == 0x0C; }

int32_t enterMode(SharedInterface* host, int32_t mode, va_list args, const ModeEntries& entries) {
  setHost(host);
  // The version is a 32-bit number whatever the width of the answer.
  const auto version = static_cast<uint32_t>(host->query(host::kQueryVersion));
  if (!hostVersionFits(version)) {
    host->query(host::kQueryRefused);
    return 0;
  }
  processHostBase.store(host->query(host::kQueryBaseAddress, 0));
  switch (mode) {
    case kModeBoard:
      return entries.board(args);
    case kModeReader:
      return entries.reader(args);
    case kModeRecorder:
      return entries.recorder(args);
    case kModeCast:
      return entries.cast();
    case kModeCastServer:
      return entries.castServer(args);
    case kModeRemoteServer:
      return entries.remoteServer(args);
    case kModeCommand: {
      // The two reads must keep this order and these types, matching what the caller passed.
      const int32_t callerMode = va_arg(args, int32_t);
      const wchar_t* commandLine = va_arg(args, const wchar_t*);
      entries.command(callerMode, commandLine);
      return 0;
    }
    default:
      return 0;
  }
}

INT_PTR hostBaseAddress() { return processHostBase.load(); }

}  // namespace main
