// The rules of the remote transfer windows, portable: the percent they show, the progress
// records the remote server sends them, and the watch that ends a transfer that stopped
// moving. The windows apply them; the rules know no window.
#pragma once

#include <cstdint>
#include <mutex>

#include "classlib/CString.h"

namespace main {
namespace dialogs {

// A backup's or restore's shown percent: the packing (or unpacking) fills one half, the
// transfer the other; each value held to 0..100.
int32_t syncPercent(int32_t base, int32_t transfer);

// A backup is over once both halves are full.
bool backupDone(int32_t base, int32_t transfer);

// A download is over once its file has arrived (the main window then sets 100).
bool downloadDone(int32_t progress);

// The remote server's progress record to the sync window: kind 1, one little-endian
// int32 of 0..100 and nothing else. Any process can send one, so anything else is refused.
enum class TransferRecord : int32_t {
  kOtherKind,  // not a progress record: left to the default processing
  kRefused,    // a progress record of the wrong size or out of range
  kRead,
};
constexpr uintptr_t kTransferRecordKind = 1;
TransferRecord readTransferRecord(uintptr_t kind, const void* data, uint32_t size, int32_t& percent);

// Whether the path names a transfer file of the remote server's: directly in the
// temporary folder (as GetTempPath gives it, ending in its backslash), its name starting
// with "~BQ" (GetTempFileName's prefix). Only such a file is deleted after its transfer:
// a record from any process may name any file. Compared ignoring case, "/" taken for
// "\"; a path that climbs with ".." is none.
bool isTransferFile(const CString& path, const CString& temporaryFolder);

// Ends a transfer whose value has not changed for more than kStallMs. It counts only
// while armed: a backup is armed once its packing returned, a restore is disarmed once
// its file arrived, so that neither the packing nor the unpacking (on the UI thread,
// however long they take) nor the user's answer to the restore question is taken for a
// stalled network. Ticks wrap as GetTickCount's do. Armed and disarmed on the UI thread,
// asked on the painting thread.
class StallWatch {
 public:
  static constexpr uint32_t kStallMs = 10000;

  // Counting starts now, from the value as it is now.
  void arm(int32_t value, uint32_t now);
  void disarm();
  bool armed() const;
  // The value as its writer sets it: a change counts from now, whenever the painting
  // thread comes to see it.
  void seen(int32_t value, uint32_t now);
  // After a painting: whether the value seen now has not changed for more than kStallMs
  // since the arming or its last change.
  bool stalled(int32_t value, uint32_t now);

 private:
  mutable std::mutex mutex_;
  bool armed_ = false;
  int32_t last_ = 0;
  uint32_t since_ = 0;
};

}  // namespace dialogs
}  // namespace main
