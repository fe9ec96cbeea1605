/*
 * Gathers the mode entries in one table and hands it out by reference. Small adapters fit the
 * entries to the table's signatures, taking an int32_t from the argument list where a mode needs
 * one.
 */
#include "main/modes/ModeStandIns.h"

#include "main/board/BoardMain.h"
#include "main/modes/CastClientEntry.h"
#include "main/modes/CastServerEntry.h"
#include "main/modes/CommandMode.h"
#include "main/modes/ReaderMode.h"
#include "main/modes/RecorderMode.h"
#include "main/modes/RemoteServerEntry.h"

namespace main {

namespace {

int32_t cast() { return castClientEntry(); }

int32_t castServer(va_list args) { return castServerEntry(va_arg(args, int32_t)); }

int32_t remoteServer(va_list args) { return remoteServerEntry(va_arg(args, int32_t)); }

int32_t command(int32_t callerMode, const wchar_t* commandLine) {
  runCommandMode(callerMode, commandLine);
  // runCommandMode returns nothing, so the result is a fixed 0.
  return 0;
}

const ModeEntries kStandIns = {xMain, readerMode, recorderMode, cast, castServer, remoteServer, command};

}  // namespace

const ModeEntries& standInModes() { return kStandIns; }

}  // namespace main
