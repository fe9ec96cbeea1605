#pragma once
// Hands one decoded record to the client operation of its kind.
#include "devicelib/client/rules/ITPDPNotify.h"

namespace qm8_hid_library {

// The record's own size bounds what is read: a record whose size is too small for its
// kind's fields gives no call. The name and texts are cut at their fields' ends.
void DispatchPacket(const MmPacket& record, const Qm8DeviceInfo* info, ITPDPNotify& notify);

}  // namespace qm8_hid_library
