#pragma once
// The plain functions through which the per-client layer uses a device handle, and the
// callback table that stands for a notify.
#include <cstdint>

#include "devicelib/handle/CQm8Handle.h"
#include "devicelib/hid/HidPort.h"

#ifdef _WIN32
#define QM8_WINAPI __stdcall
#else
#define QM8_WINAPI
#endif

namespace qm8_hid_library {

struct Qm8HandleCallbacks {
  void* user;
  void(QM8_WINAPI* onWait)(CQm8Handle* handle, void* user);
  void(QM8_WINAPI* onRemoved)(CQm8Handle* handle, void* user);
  int(QM8_WINAPI* onRawReport)(CQm8Handle* handle, const uint8_t* report, uint32_t length, void* user);
  void(QM8_WINAPI* onFirmwareDownload)(CQm8Handle* handle, int state, void* user);
  void(QM8_WINAPI* onPacket)(CQm8Handle* handle, const MmPacket* record, int awaited, void* user);
};

// A notify made of a callback table; a null entry does nothing.
class _Qm8HandleNotifyImpl : public CQm8Handle::IQm8HandleNotify {
 public:
  explicit _Qm8HandleNotifyImpl(const Qm8HandleCallbacks& table) : table_(table) {}
  void OnWait(const Qm8DeviceContext& context) override;
  void OnRemoved(const Qm8DeviceContext& context) override;
  bool OnRawReport(const Qm8DeviceContext& context, const uint8_t* report, uint32_t length) override;
  void OnFirmwareDownload(const Qm8DeviceContext& context, bool state) override;
  void OnPacket(const Qm8DeviceContext& context, const MmPacket& record, bool awaited) override;

 private:
  Qm8HandleCallbacks table_;
};

// The HID port every plain function works on; set once by the library's owner.
void Qm8HidUsePort(HidPort* port);
// That port (null before it is set), for a transport of the caller's own.
HidPort* Qm8HidUsedPort();

extern "C" {
int Qm8HidEnumDevice(uint16_t vid, uint16_t pid, int32_t interfaceNumber);
CQm8Handle* Qm8HidOpen(uint16_t vid, uint16_t pid, int32_t interfaceNumber, int32_t index);
void Qm8HidSetNotify(CQm8Handle* handle, const Qm8HandleCallbacks* table);
void Qm8HidClose(CQm8Handle* handle);
const Qm8DeviceInfo* Qm8HidGetDeviceInfo(uint16_t vid, uint16_t pid, int32_t interfaceNumber, int32_t index);
const Qm8DeviceInfo* Qm8HidGetOpenedInfo(CQm8Handle* handle);
int Qm8HidSetInstantMode(CQm8Handle* handle, int32_t mask, uint16_t timeMs, int32_t extra);
int Qm8HidSendCommand(CQm8Handle* handle, const char* text, int async, uint16_t timeoutMs);
int Qm8HidSendRaw(CQm8Handle* handle, const uint8_t* report, uint16_t length, int noWait, uint16_t timeoutMs);
int Qm8HidQueryFirmwareVersion(CQm8Handle* handle, uint16_t partCode, uint16_t* kind, int async,
                               uint16_t timeoutMs);
int Qm8HidUseTopMostApplication(CQm8Handle* handle, int flag);
int32_t Qm8HidGetLastError();
}

}  // namespace qm8_hid_library
