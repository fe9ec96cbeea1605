#pragma once
// What one opened sensor reports to its client, one operation per record kind, in the
// order of the client's table of operations. The client overrides what it wants; every
// call comes on the thread that opened the device.
#include <cstdint>

#include "devicelib/hid/Qm8DeviceInfo.h"
#include "devicelib/wire/MmPacket.h"

namespace qm8_hid_library {

class ITPDPNotify {
 public:
  virtual ~ITPDPNotify() = default;
  // info is null once the device is no longer open.
  virtual void OnOpen(const Qm8DeviceInfo* /*info*/) {}
  virtual void OnClose(const Qm8DeviceInfo* /*info*/) {}
  virtual void OnFirmwareDownload(const Qm8DeviceInfo* /*info*/, int /*state*/) {}
  virtual void OnMSG(const Qm8DeviceInfo* /*info*/, uint16_t /*tick*/, const char* /*name*/, const char* /*text*/) {}
  virtual void OnOBJ(const Qm8DeviceInfo* /*info*/, uint16_t /*tick*/, const char* /*name*/, int /*camera*/,
                     const float* /*start*/, const float* /*end*/, int /*count*/) {}
  virtual void OnOBC(const Qm8DeviceInfo* /*info*/, uint16_t /*tick*/, const char* /*name*/, int /*camera*/,
                     const float* /*start*/, const float* /*end*/, int /*count*/) {}
  virtual void OnDTC(const Qm8DeviceInfo* /*info*/, uint16_t /*tick*/, const char* /*name*/, int /*camera*/,
                     const int32_t* /*start*/, const int32_t* /*end*/, int /*count*/) {}
  virtual void OnIRD(const Qm8DeviceInfo* /*info*/, uint16_t /*tick*/, const char* /*name*/, int16_t /*lineLength*/,
                     int16_t /*offset*/, const uint8_t* /*data*/, int16_t /*dataLength*/) {}
  virtual void OnITD(const Qm8DeviceInfo* /*info*/, uint16_t /*tick*/, const char* /*name*/, int16_t /*lineLength*/,
                     int16_t /*offset*/, const uint8_t* /*data*/, int16_t /*dataLength*/) {}
  virtual void OnPRV(const Qm8DeviceInfo* /*info*/, uint16_t /*tick*/, const char* /*name*/, int16_t /*height*/,
                     int16_t /*row*/, const uint8_t* /*pixels*/, int16_t /*width*/) {}
  virtual void OnReserved1() {}
  virtual void OnReserved2() {}
  virtual void OnCMD(const Qm8DeviceInfo* /*info*/, uint16_t /*tick*/, const char* /*name*/, int /*packetId*/,
                     const char* /*text*/) {}
  virtual void OnRSP(const Qm8DeviceInfo* /*info*/, uint16_t /*tick*/, const char* /*name*/, int /*packetId*/,
                     uint8_t /*final*/, const char* /*text*/) {}
  virtual void OnSTT(const Qm8DeviceInfo* /*info*/, uint16_t /*tick*/, const char* /*name*/, const char* /*text*/) {}
  virtual void OnDVC(const Qm8DeviceInfo* /*info*/, uint16_t /*tick*/, const char* /*name*/,
                     const Qm80DevicePacket* /*packet*/) {}
  virtual void OnTPT(const Qm8DeviceInfo* /*info*/, uint16_t /*tick*/, const char* /*name*/, int16_t /*count*/,
                     int16_t /*guessObjCount*/, const uint8_t* /*points*/) {}
  virtual void OnGST(const Qm8DeviceInfo* /*info*/, uint16_t /*tick*/, const char* /*name*/, uint8_t /*groupId*/,
                     uint8_t /*type*/, uint16_t /*feasibleGestureMask*/, uint16_t /*x*/, uint16_t /*y*/,
                     uint16_t /*width*/, uint16_t /*height*/, uint32_t /*zoomBits*/, const char* /*message*/) {}
  virtual void OnVER(const Qm8DeviceInfo* /*info*/, uint16_t /*tick*/, const char* /*name*/,
                     const uint8_t* /*version27*/) {}
};

}  // namespace qm8_hid_library
