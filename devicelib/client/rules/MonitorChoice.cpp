/*
 * Picks a monitor index by falling back from the wanted one to the primary, then to 0.
 */
#include "devicelib/client/rules/MonitorChoice.h"

namespace qm8_hid_library {

int32_t PrimaryOrFirst(int32_t primary) { return primary >= 0 ? primary : 0; }

int32_t ChooseTarget(int32_t index, int32_t count, int32_t primary) {
  if (index >= 0 && index < count) return index;
  return PrimaryOrFirst(primary);
}

}  // namespace qm8_hid_library
