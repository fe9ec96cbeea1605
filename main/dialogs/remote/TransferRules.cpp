/*
 * Turns raw transfer values into decisions: the percent to show, whether a transfer is over,
 * whether a record or path is accepted, and whether progress has stopped. The free functions keep
 * no state; StallWatch guards its last value and the tick of that value's last change with one
 * mutex.
 */
#include "main/dialogs/remote/TransferRules.h"

#include <algorithm>

namespace main {
namespace dialogs {

int32_t syncPercent(int32_t base, int32_t transfer) {
  return (std::clamp(base, 0, 100) + std::clamp(transfer, 0, 100)) / 2;
}

bool backupDone(int32_t base, int32_t transfer) { return base + transfer > 199; }

bool downloadDone(int32_t progress) { return progress > 99; }

TransferRecord readTransferRecord(uintptr_t kind, const void* data, uint32_t size, int32_t& percent) {
  if (kind != kTransferRecordKind) return TransferRecord::kOtherKind;
  if (size != 4 || !data) return TransferRecord::kRefused;
  const auto* bytes = static_cast<const uint8_t*>(data);
  // Built byte by byte, so alignment and the host's byte order do not matter: 0x41, 0, 0, 0 gives
  // 65.
  const uint32_t raw = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                       (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
  const auto value = static_cast<int32_t>(raw);
  if (value < 0 || value > 100) return TransferRecord::kRefused;
  percent = value;
  return TransferRecord::kRead;
}

namespace {

CString folded(CString path) {
  path.Replace(u'/', u'\\');
  path.MakeLower();
  return path;
}

}  // namespace

bool isTransferFile(const CString& path, const CString& temporaryFolder) {
  CString folder = folded(temporaryFolder);
  const CString file = folded(path);
  if (folder.IsEmpty()) return false;
  // The closing backslash keeps C:\Temp from matching C:\Temp2\~bq1.tmp.
  if (folder.GetAt(folder.GetLength() - 1) != u'\\') folder += CString(L"\\");
  if (file.GetLength() <= folder.GetLength() || file.Left(folder.GetLength()) != folder) return false;
  const CString name = file.Mid(folder.GetLength());
  // The path is already lower case here, hence the small letters in the prefix.
  return name.Left(3) == CString(L"~bq") && name.Find(u'\\') < 0 && name.Find(CString(L"..")) < 0;
}

void StallWatch::arm(int32_t value, uint32_t now) {
  std::lock_guard<std::mutex> lock(mutex_);
  armed_ = true;
  last_ = value;
  since_ = now;
}

void StallWatch::disarm() {
  std::lock_guard<std::mutex> lock(mutex_);
  armed_ = false;
}

bool StallWatch::armed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return armed_;
}

void StallWatch::seen(int32_t value, uint32_t now) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An equal value must leave since_ alone, or repeated writes would hide a stall.
  if (value == last_) return;
  last_ = value;
  since_ = now;
}

bool StallWatch::stalled(int32_t value, uint32_t now) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!armed_) return false;
  if (value != last_) {
    last_ = value;
    since_ = now;
    return false;
  }
  // Unsigned subtraction survives the wrap: from 0xFFFFF000 to 0x1000 is 0x2000, or 8192 ms, so no
  // stall yet.
  return now - since_ > kStallMs;
}

}  // namespace dialogs
}  // namespace main
