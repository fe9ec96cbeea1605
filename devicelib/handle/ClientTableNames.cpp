/*
 * Picks the one sensor id that counts as primary and builds the object names that depend on that
 * choice.
 */
#include "devicelib/handle/ClientTableNames.h"

namespace qm8_hid_library {

const SensorId kPrimarySearchOrder[7] = {
    {0xFFFF, 0x0000, 1}, {0x2200, 0x3000, 1}, {0x2200, 0x3100, 1}, {0x2200, 0x3200, 1},
    {0x2200, 0x3500, 1}, {0x2200, 0x3900, 1}, {0x2200, 0xFF02, 0},
};

bool FindPrimaryId(const std::function<int(const SensorId&)>& count, SensorId& primary) {
  // Order decides, not the count: the first id present wins.
  for (const SensorId& id : kPrimarySearchOrder) {
    if (count(id) > 0) {
      primary = id;
      return true;
    }
  }
  return false;
}

std::string ClientObjectName(const char* base, const std::string& devicePath, bool primary) {
  std::string name = base;
  // Base "T" with path "\\?\a" becomes "T@%%?%a".
  if (!primary) name += "@" + devicePath;
  for (char& c : name)
    if (c == '\\') c = '%';
  return name;
}

}  // namespace qm8_hid_library
