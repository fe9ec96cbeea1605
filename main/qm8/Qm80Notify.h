// The device's events as one sink hears them: the binding's head sink and everything that
// borrows it. Portable: it names only the library's plain records.
#pragma once

#include <cstdint>

#include "main/qm8/Qm80FlatTypes.h"

namespace qm8 {

// Every operation does nothing unless overridden.
class IQm80Notify {
 public:
  virtual void OnOpen(const Qm8DeviceInfo* /*dev*/) {}
  virtual void OnClose(const Qm8DeviceInfo* /*dev*/) {}
  virtual void OnFirmwareDownload(const Qm8DeviceInfo* /*dev*/, int32_t /*state*/) {}
  virtual void OnTPT(const Qm8DeviceInfo* /*dev*/, uint16_t /*tick*/, int32_t /*GuessObjCount*/,
                     const Qm80TouchPointList* /*points*/) {}
  virtual void OnPRV(const Qm8DeviceInfo* /*dev*/, uint16_t /*tick*/, const char* /*name*/, int32_t /*width*/,
                     int32_t /*height*/, int32_t /*bitsPerPixel*/, const uint32_t* /*pixels*/) {}
  virtual void OnMSG(const Qm8DeviceInfo* /*dev*/, uint16_t /*tick*/, const char* /*name*/, const char* /*text*/) {}
  virtual void OnRSP(const Qm8DeviceInfo* /*dev*/, uint16_t /*tick*/, const char* /*name*/, int32_t /*packetId*/,
                     int32_t /*final*/, const char* /*text*/) {}
  virtual void OnCMD(const Qm8DeviceInfo* /*dev*/, uint16_t /*tick*/, const char* /*name*/, int32_t /*packetId*/,
                     const char* /*text*/) {}
  virtual void OnIRD(const Qm8DeviceInfo* /*dev*/, uint16_t /*tick*/, const char* /*name*/, int32_t /*camera*/,
                     int16_t /*length*/, const uint8_t* /*data*/) {}
  virtual void OnITD(const Qm8DeviceInfo* /*dev*/, uint16_t /*tick*/, const char* /*name*/, int32_t /*camera*/,
                     int16_t /*length*/, const uint8_t* /*data*/) {}
  virtual void OnDTC(const Qm8DeviceInfo* /*dev*/, uint16_t /*tick*/, const char* /*name*/, int32_t /*camera*/,
                     const Qm80RangeI* /*ranges*/, int32_t /*count*/) {}
  virtual void OnOBJ(const Qm8DeviceInfo* /*dev*/, uint16_t /*tick*/, const char* /*name*/, int32_t /*camera*/,
                     const Qm80RangeF* /*ranges*/, int32_t /*count*/) {}
  virtual void OnOBC(const Qm8DeviceInfo* /*dev*/, uint16_t /*tick*/, const char* /*name*/, int32_t /*camera*/,
                     const Qm80RangeF* /*ranges*/, int32_t /*count*/) {}
  virtual void OnGST(const Qm8DeviceInfo* /*dev*/, uint16_t /*tick*/, const Qm80GestureRecord* /*gesture*/) {}
  virtual void OnVER(const Qm8DeviceInfo* /*dev*/, uint16_t /*tick*/, const char* /*name*/,
                     const Qm80VersionRecord* /*version*/) {}
  // Never called: the binding registers no device-packet callback.
  virtual void OnDVC(const Qm8DeviceInfo* /*dev*/, uint16_t /*tick*/, const char* /*name*/, int32_t /*type*/,
                     const Qm80DevicePacket* /*packet*/) {}
  virtual ~IQm80Notify() = default;
};

}  // namespace qm8
