// What the remote transfer windows need of the main window beyond every dialog's needs:
// the packing and unpacking of the notes for the phone app, the host told of a transfer
// that ended, board commands, and the clock the stall watch reads. UI thread only.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>

#include "classlib/CString.h"
#include "main/dialogs/DialogOwner.h"

namespace main {
namespace dialogs {

class RemoteTransferOwner : public DialogOwner {
 public:
  // Backup: packs the notes into archivePath and, when the archive reads back whole,
  // hands it to the remote server, which reports its sending to progressWindow; FALSE
  // when no whole archive was made (the host is told). Restore: unpacks the received
  // archive and tells the user the result; the archive is deleted when it is the remote
  // server's upload. progress goes 0..100 meanwhile, read by the painting thread.
  virtual BOOL remoteBackupOrRestoreNotes(BOOL backup, const CString& archivePath, std::atomic<int32_t>* progress,
                                          HWND progressWindow) = 0;
  // The host hears that a transfer window closed on a stalled network.
  virtual void remoteTransferEnded() = 0;
  // Posts a board command to the main window.
  virtual void postCommand(uint32_t command) = 0;
  // The stall watch's clock: empty for GetTickCount.
  virtual std::function<uint32_t()> transferClock() = 0;
};

}  // namespace dialogs
}  // namespace main
