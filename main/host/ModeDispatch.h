// The dispatch of Quillora3: the host check and the table of mode entries. A mode's
// whole life runs inside its entry.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "platform_windows/host/HostCodes.h"
#include "platform_windows/host/SharedInterface.h"

namespace main {

enum ModeCode : int32_t {
  kModeBoard = host::kModeBoard,
  kModeReader = host::kModeReader,
  kModeRecorder = host::kModeRecorder,
  kModeCast = host::kModeCast,
  kModeCastServer = host::kModeCastServer,
  kModeRemoteServer = host::kModeRemoteServer,
  kModeCommand = host::kModeCommand,
};

// Entries that read their arguments from the first variable argument of Quillora3 on.
using ModeEntry = int32_t (*)(va_list args);

struct ModeEntries {
  ModeEntry board;
  ModeEntry reader;
  ModeEntry recorder;
  int32_t (*cast)();
  ModeEntry castServer;
  ModeEntry remoteServer;
  int32_t (*command)(int32_t callerMode, const wchar_t* commandLine);
};

// Version 0, or any version whose top byte is 0x0C.
bool hostVersionFits(uint32_t version);

// Keeps the host process-wide, refuses a host of another version (query 14, result
// 0), keeps the host's base address (query 30), then runs the mode's entry and returns
// what it returns; 0 for the command mode and for an unknown mode code.
int32_t enterMode(SharedInterface* host, int32_t mode, va_list args, const ModeEntries& entries);

// The address inside the host that crash texts are measured from; 0 until a host entered.
INT_PTR hostBaseAddress();

}  // namespace main
