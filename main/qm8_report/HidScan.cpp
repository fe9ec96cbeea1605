/*
 * Reduces a list of HID interfaces to one result for each kind of collection. appendHidPairs drops
 * interfaces whose ids are not in the table, lets kindOf sort the rest by usage page and usage,
 * and notes a result in the slot of that kind. The pairs are written only after the whole list is
 * read, so their order does not depend on the interfaces.
 */
#include "main/qm8_report/HidScan.h"

namespace main::qm8_report {

namespace {

struct SensorId {
  uint16_t vendorId;
  uint16_t productId;
  int interfaceNumber;  // not compared
  const char* model;
};

const SensorId kSensorIds[] = {
    {0xFFFF, 0x0000, 1, "Qm8A0"}, {0x2200, 0x3000, 1, "Qm8A0"}, {0x2200, 0x3100, 1, "Qm8B0"},
    {0x2200, 0x3200, 1, "Qm8C0"}, {0x2200, 0x3300, 1, "Qm8D0"}, {0x2200, 0x3440, 1, "Qm8E4"},
    {0x2200, 0x3500, 1, "Qm8Fx"}, {0x2200, 0x3600, 1, "Qm8Gx"}, {0x2200, 0x3900, 1, "Qm8J0"},
};

enum Kind { kMouse, kVendorDefined, kKeyboard, kConsumerControl, kDigitizer, kKinds, kNone = kKinds };

// Indexed by Kind, like results in appendHidPairs: a new kind needs an entry at the same position
// in both.
const char* const kKeys[kKinds] = {"HID Mouse", "HID VendorDefined", "HID Keyboard", "HID ConsumerControl",
                                   "HID Digitizer"};

Kind kindOf(uint16_t page, uint16_t usage) {
  if (page == 0x01 && usage == 0x02) return kMouse;
  if (page == 0x01 && usage == 0x06) return kKeyboard;
  if (page == 0x0C && usage == 0x01) return kConsumerControl;
  if (page == 0x0D && usage == 0x04) return kDigitizer;
  if ((page == 0x8C || page == 0xFF || page == 0xFF00) && usage == 0x01) return kVendorDefined;
  return kNone;
}

}  // namespace

bool isSensorId(uint16_t vendorId, uint16_t productId) {
  for (const SensorId& id : kSensorIds) {
    if (id.vendorId == vendorId && id.productId == productId) return true;
  }
  return false;
}

void appendHidPairs(const std::vector<HidInterfaceFacts>& interfaces, std::vector<_PairRSP>& pairs) {
  const char* results[kKinds] = {"Not Found", "Not Found", "Not Found", "Not Found", "Not Found"};
  for (const HidInterfaceFacts& facts : interfaces) {
    if (!isSensorId(facts.vendorId, facts.productId)) continue;
    const Kind kind = kindOf(facts.usagePage, facts.usage);
    if (kind == kNone) continue;
    // A state that could not be read counts as "NG", even though installState is then 0 by
    // default.
    const bool installed = facts.installStateRead && (facts.installState == 0 || facts.installState == 3);
    results[kind] = installed ? "OK" : "NG";
  }
  for (int k = 0; k < kKinds; ++k) pairs.push_back(_PairRSP{CString(kKeys[k]), CString(results[k])});
}

}  // namespace main::qm8_report
