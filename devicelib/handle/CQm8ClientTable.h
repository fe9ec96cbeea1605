#pragma once
// This process's place in the client table: registration, the union of the clients'
// instant-mode masks, the top-most arbitration, the shared packet ids and the sweep of
// dead clients. Every access holds the table's named lock, and gives up (doing nothing)
// when the wait for it runs out. The table is memory that other processes write, so
// every index read from it is checked before use.
#include <cstdint>
#include <string>
#include <vector>

#include "devicelib/handle/Qm80ClientTable.h"
#include "devicelib/sys/Qm8NamedSection.h"

namespace qm8_hid_library {

class CQm8ClientTable {
 public:
  struct Combined {
    uint16_t unionMask;
    int32_t extra;  // what the sensor gets
  };

  CQm8ClientTable() = default;
  ~CQm8ClientTable() { Unregister(); }
  CQm8ClientTable(const CQm8ClientTable&) = delete;
  CQm8ClientTable& operator=(const CQm8ClientTable&) = delete;

  // Opens the section and takes the first free slot with this mask and process id.
  // False with error -20 (no section, or the lock's wait ran out), -4 (table full) or -4
  // (no free slot).
  bool Register(const std::string& lockName, const std::string& memoryName, uint16_t mask, uint32_t processId,
                int32_t& error);
  // Frees the slot and closes the section; nothing when not registered.
  void Unregister();
  bool Registered() const { return section_.IsOpen(); }
  int Slot() const { return slot_; }

  // Publishes this client's mask and computes the union and the extra value to send;
  // force (cleared here) makes this client's own extra value win.
  Combined CombineMasks(uint16_t mask, int32_t extra, bool useTopMost, bool& force);
  bool ClaimTopMost();
  // Sets this slot's top-most flag; false when not registered.
  bool SetTopMostFlag(bool flag);
  // The slot of the foreground process becomes top-most; changed when that moved it.
  bool TrackForeground(uint32_t foregroundProcessId, bool& changed);
  // Frees every used slot whose process is not among the running ones.
  int SweepDeadClients(const std::vector<uint32_t>& runningIds);
  // The next packet id, 1..255, shared by every client.
  uint8_t NextPacketId();

 private:
  Qm80ClientTable& Table() const { return *reinterpret_cast<Qm80ClientTable*>(section_.Bytes()); }
  // The top-most slot, repaired to -1 when another process left it out of range.
  int32_t TopMostSlot();
  // The client count, recounted from the slots when it is out of range.
  int32_t ClientCount();
  // Whether the hold has the lock; when its last holder died with it, the table is
  // checked and repaired first.
  bool Entered(const Qm8SectionLock& hold);

  Qm8NamedSection section_;
  int slot_ = -1;
};

// The firmware-download flag that an outside firmware tool sets while it writes the
// sensor's firmware. The library only reads it.
class CQm8DownloadFlag {
 public:
  bool Open();
  void Close() { section_.Close(); }
  bool IsSet();

 private:
  // The tool's own lock is a semaphore; a tool that died holding it must not hold every
  // send up for long.
  static constexpr uint32_t kWaitLimitMs = 100;
  Qm8NamedSection section_{Qm8LockKind::Semaphore, kWaitLimitMs};
};

}  // namespace qm8_hid_library
