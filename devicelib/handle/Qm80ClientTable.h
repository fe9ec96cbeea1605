/*
 * Fixes the byte layout of a record that several processes map at once, and the names under which
 * they find it and its lock. Slots are parallel arrays: one index picks the same client in
 * slotMask, processId and topMostFlag.
 */
#pragma once
// The client table every process that uses one sensor shares in named memory, and the
// names of the named objects. Little-endian, the same in 32 and 64 bits.
#include <cstddef>
#include <cstdint>

namespace qm8_hid_library {

constexpr int kClientSlots = 256;
constexpr int32_t kClientsMax = 254;
constexpr uint16_t kFreeSlotMask = 0xFFFF;
constexpr size_t kSharedSectionBytes = 2056;

#pragma pack(push, 1)
// Packing matters because topMostFlag starts at the odd offset 1557. Its 256 bytes end at 1813,
// and three filler bytes bring topMostExtra to 1816.
struct Qm80ClientTable {
  uint16_t unionMask;
  uint8_t unused2[2];
  int32_t resetWord;
  int32_t clientCount;
  uint16_t slotMask[kClientSlots];
  int32_t extra;
  int32_t processId[kClientSlots];
  int32_t topMostSlot;
  uint8_t packetId;
  uint8_t topMostFlag[kClientSlots];
  uint8_t unused1813[3];
  int32_t topMostExtra;
  uint8_t reserved[236];
};
#pragma pack(pop)

// A changed field size or order stops the build here, before processes could disagree about
// offsets. For example, slotMask starts at 12 and takes 512 bytes, so extra must be at 524.
static_assert(offsetof(Qm80ClientTable, clientCount) == 8, "client table layout");
static_assert(offsetof(Qm80ClientTable, slotMask) == 12, "client table layout");
static_assert(offsetof(Qm80ClientTable, extra) == 524, "client table layout");
static_assert(offsetof(Qm80ClientTable, processId) == 528, "client table layout");
static_assert(offsetof(Qm80ClientTable, topMostSlot) == 1552, "client table layout");
static_assert(offsetof(Qm80ClientTable, packetId) == 1556, "client table layout");
static_assert(offsetof(Qm80ClientTable, topMostFlag) == 1557, "client table layout");
static_assert(offsetof(Qm80ClientTable, topMostExtra) == 1816, "client table layout");
static_assert(sizeof(Qm80ClientTable) == kSharedSectionBytes, "client table is 2056 bytes");

constexpr const char* kClientTableLockName = "Qm80Handle@SYNC_OBJECT";
constexpr const char* kClientTableMemoryName = "Qm80Handle@SHARED_MEMORY";
constexpr const char* kDownloadLockName = "Qm80DownloadCheck@SYNC_OBJECT";
constexpr const char* kDownloadMemoryName = "Qm80DownloadCheck@SHARED_MEMORY";

}  // namespace qm8_hid_library
