#include "devicelib/handle/CQm8ClientTable.h"

#include <algorithm>
#include <cstring>

namespace qm8_hid_library {

namespace {
constexpr int32_t kErrorSyncObjOverflow = -4;
constexpr int32_t kErrorUnknown = -20;

bool InRange(int32_t slot) { return slot >= 0 && slot < kClientSlots; }

void Initialise(Qm80ClientTable& t) {
  std::memset(&t, 0, sizeof(t));
  t.clientCount = 0;  // the creator is counted when it takes its slot
  t.resetWord = 0;
  t.topMostSlot = 0;
  t.extra = -1;
  t.packetId = 1;
  for (uint16_t& mask : t.slotMask) mask = kFreeSlotMask;
}

// After a client died holding the lock: whatever it was changing may be half done. The
// count is taken again from the slots, a used slot without a process is freed (no sweep
// would ever find it dead) and an out-of-range top-most slot becomes none. The dead
// client's own slot goes at the next sweep.
void Repair(Qm80ClientTable& t) {
  int32_t used = 0;
  for (int i = 0; i < kClientSlots; ++i) {
    if (t.slotMask[i] == kFreeSlotMask) continue;
    if (t.processId[i] == 0) {
      t.slotMask[i] = kFreeSlotMask;
      t.topMostFlag[i] = 0;
      continue;
    }
    ++used;
  }
  t.clientCount = used;
  if (t.topMostSlot != -1 && !InRange(t.topMostSlot)) t.topMostSlot = -1;
}

}  // namespace

bool CQm8ClientTable::Entered(const Qm8SectionLock& hold) {
  if (!hold.Held()) return false;
  if (hold.Abandoned()) Repair(Table());
  return true;
}

int32_t CQm8ClientTable::TopMostSlot() {
  Qm80ClientTable& t = Table();
  if (t.topMostSlot != -1 && !InRange(t.topMostSlot)) t.topMostSlot = -1;
  return t.topMostSlot;
}

int32_t CQm8ClientTable::ClientCount() {
  Qm80ClientTable& t = Table();
  if (t.clientCount < 0 || t.clientCount > kClientSlots) {
    int32_t used = 0;
    for (uint16_t mask : t.slotMask)
      if (mask != kFreeSlotMask) ++used;
    t.clientCount = used;
  }
  return t.clientCount;
}

bool CQm8ClientTable::Register(const std::string& lockName, const std::string& memoryName, uint16_t mask,
                               uint32_t processId, int32_t& error) {
  Unregister();
  bool created = false;
  // A new table is initialised in the same hold of the lock that created it: a client
  // coming in between would find every slot taken (all zero) and be refused as full.
  const auto setup = [](uint8_t* bytes, bool isNew, bool abandoned) {
    Qm80ClientTable& t = *reinterpret_cast<Qm80ClientTable*>(bytes);
    if (isNew)
      Initialise(t);
    else if (abandoned)
      Repair(t);
  };
  if (!section_.Open(lockName, memoryName, kSharedSectionBytes, created, setup)) {
    error = kErrorUnknown;
    return false;
  }
  int slot = -1;
  bool entered = false;
  {
    Qm8SectionLock hold(section_);
    entered = Entered(hold);
    Qm80ClientTable& t = Table();
    // The count grows only once a free slot is certain, so a refusal leaves the table
    // exactly as it was.
    if (entered && ClientCount() < kClientsMax) {
      for (int i = 0; i < kClientSlots && slot < 0; ++i)
        if (t.slotMask[i] == kFreeSlotMask) slot = i;
    }
    if (slot >= 0) {
      t.clientCount += 1;
      t.slotMask[slot] = mask;
      t.processId[slot] = static_cast<int32_t>(processId);
      t.topMostFlag[slot] = 0;
    }
  }
  if (slot < 0) {
    section_.Close();
    error = entered ? kErrorSyncObjOverflow : kErrorUnknown;
    return false;
  }
  slot_ = slot;
  return true;
}

void CQm8ClientTable::Unregister() {
  if (!section_.IsOpen()) return;
  if (InRange(slot_)) {
    Qm8SectionLock hold(section_);
    // A wait that ran out leaves the slot to the first sweep after this process ends.
    if (Entered(hold)) {
      Qm80ClientTable& t = Table();
      uint16_t others = 0;
      for (int i = 0; i < kClientSlots; ++i)
        if (i != slot_ && t.slotMask[i] != kFreeSlotMask) others |= t.slotMask[i];
      t.slotMask[slot_] = kFreeSlotMask;
      t.processId[slot_] = 0;
      t.topMostFlag[slot_] = 0;
      t.clientCount = std::max(0, ClientCount() - 1);
      t.unionMask = others;
      t.extra = -1;
      t.topMostSlot = -1;
    }
  }
  section_.Close();
  slot_ = -1;
}

CQm8ClientTable::Combined CQm8ClientTable::CombineMasks(uint16_t mask, int32_t extra, bool useTopMost, bool& force) {
  Combined out{mask, 0};
  if (!section_.IsOpen() || !InRange(slot_)) return out;
  Qm8SectionLock hold(section_);
  if (!Entered(hold)) return out;
  Qm80ClientTable& t = Table();
  t.slotMask[slot_] = mask;
  if (useTopMost) t.topMostExtra = extra;
  uint16_t all = mask;
  bool anyTopMost = false;
  for (int i = 0; i < kClientSlots; ++i) {
    if (t.slotMask[i] != kFreeSlotMask) all |= t.slotMask[i];
    if (t.topMostFlag[i] != 0) anyTopMost = true;
  }
  t.unionMask = all;
  out.unionMask = all;
  if (t.extra == -1) {
    if (extra != -1) t.extra = extra;
    out.extra = extra != -1 ? extra : 0;
  } else {
    out.extra = t.extra;
  }
  if (force) {
    t.extra = extra;
    out.extra = extra != -1 ? extra : 0;
    force = false;
  }
  if (anyTopMost) out.extra = t.topMostExtra;
  return out;
}

bool CQm8ClientTable::ClaimTopMost() {
  if (!section_.IsOpen() || !InRange(slot_)) return false;
  Qm8SectionLock hold(section_);
  if (!Entered(hold)) return false;
  Qm80ClientTable& t = Table();
  if (ClientCount() == 1) t.topMostSlot = slot_;
  if (TopMostSlot() == -1) {
    t.topMostSlot = slot_;
    return true;
  }
  return t.topMostSlot == slot_;
}

bool CQm8ClientTable::SetTopMostFlag(bool flag) {
  if (!section_.IsOpen() || !InRange(slot_)) return false;
  Qm8SectionLock hold(section_);
  if (!Entered(hold)) return false;
  Table().topMostFlag[slot_] = flag ? 1 : 0;
  return true;
}

bool CQm8ClientTable::TrackForeground(uint32_t foregroundProcessId, bool& changed) {
  changed = false;
  if (!section_.IsOpen() || foregroundProcessId == 0) return false;
  Qm8SectionLock hold(section_);
  if (!Entered(hold)) return false;
  Qm80ClientTable& t = Table();
  int found = -1;
  for (int i = 0; i < kClientSlots && found < 0; ++i)
    if (t.slotMask[i] != kFreeSlotMask && t.processId[i] == static_cast<int32_t>(foregroundProcessId)) found = i;
  if (found < 0) return false;
  changed = found != TopMostSlot();
  t.topMostSlot = found;
  return true;
}

int CQm8ClientTable::SweepDeadClients(const std::vector<uint32_t>& runningIds) {
  if (!section_.IsOpen() || runningIds.empty()) return 0;
  Qm8SectionLock hold(section_);
  if (!Entered(hold)) return 0;
  Qm80ClientTable& t = Table();
  int freed = 0;
  int32_t count = ClientCount();
  for (int i = 0; i < kClientSlots; ++i) {
    if (t.slotMask[i] == kFreeSlotMask || i == slot_) continue;
    const uint32_t id = static_cast<uint32_t>(t.processId[i]);
    if (std::find(runningIds.begin(), runningIds.end(), id) != runningIds.end()) continue;
    t.slotMask[i] = kFreeSlotMask;
    t.processId[i] = 0;
    t.topMostFlag[i] = 0;
    count = std::max(0, count - 1);
    ++freed;
  }
  if (freed > 0) {
    t.clientCount = count;
    t.extra = -1;
    t.topMostSlot = -1;
  }
  return freed;
}

uint8_t CQm8ClientTable::NextPacketId() {
  if (!section_.IsOpen()) return 1;
  Qm8SectionLock hold(section_);
  if (!Entered(hold)) return 1;
  Qm80ClientTable& t = Table();
  t.packetId = t.packetId >= 255 ? 1 : static_cast<uint8_t>(t.packetId + 1);
  return t.packetId;
}

bool CQm8DownloadFlag::Open() {
  bool created = false;
  return section_.Open(kDownloadLockName, kDownloadMemoryName, kSharedSectionBytes, created,
                       [](uint8_t* bytes, bool isNew, bool) {
                         if (isNew) std::memset(bytes, 0, sizeof(int32_t));
                       });
}

bool CQm8DownloadFlag::IsSet() {
  if (!section_.IsOpen()) return false;
  int32_t value = 0;
  {
    Qm8SectionLock hold(section_);
    if (hold.Held()) {
      std::memcpy(&value, section_.Bytes(), sizeof(value));
      return value != 0;
    }
  }
  // A semaphore its holder died with stays taken: the word is read without it (one
  // aligned word, which the tool writes whole), so sends keep seeing a download.
  value = __atomic_load_n(reinterpret_cast<int32_t*>(section_.Bytes()), __ATOMIC_ACQUIRE);
  return value != 0;
}

}  // namespace qm8_hid_library
