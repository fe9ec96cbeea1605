/*
 * Wraps CQm8Handle and CHIDAdaptor in plain C functions that share one HidPort per process.
 * Qm8HidUsePort has to come first, since without a port no device is found or opened. A caller
 * then opens a handle, sets its callbacks, uses it and ends with Qm8HidClose. The device functions
 * first set the last error to 0, so Qm8HidGetLastError must be read before the next of them is
 * called.
 */
#include "devicelib/handle/Qm8Hid.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "devicelib/handle/Qm8HidErrors.h"

namespace qm8_hid_library {

namespace {
std::atomic<HidPort*> usedPort{nullptr};

// Guards each function that takes a handle: a null one leaves kQm80ErrorInvalidParameter as the
// last error, and the caller returns without using it.
bool Enter(const void* handle) {
  Qm8SetLastError(0);
  if (handle) return true;
  Qm8SetLastError(kQm80ErrorInvalidParameter);
  return false;
}
}  // namespace

void _Qm8HandleNotifyImpl::OnWait(const Qm8DeviceContext& context) {
  if (table_.onWait) table_.onWait(context.owner, table_.user);
}
void _Qm8HandleNotifyImpl::OnRemoved(const Qm8DeviceContext& context) {
  if (table_.onRemoved) table_.onRemoved(context.owner, table_.user);
}
bool _Qm8HandleNotifyImpl::OnRawReport(const Qm8DeviceContext& context, const uint8_t* report, uint32_t length) {
  // Just an answer of exactly 1 counts as true; a missing callback gives false.
  return table_.onRawReport && table_.onRawReport(context.owner, report, length, table_.user) == 1;
}
void _Qm8HandleNotifyImpl::OnFirmwareDownload(const Qm8DeviceContext& context, bool state) {
  if (table_.onFirmwareDownload) table_.onFirmwareDownload(context.owner, state ? 1 : 0, table_.user);
}
void _Qm8HandleNotifyImpl::OnPacket(const Qm8DeviceContext& context, const MmPacket& record, bool awaited) {
  if (table_.onPacket) table_.onPacket(context.owner, &record, awaited ? 1 : 0, table_.user);
}

void Qm8HidUsePort(HidPort* port) { usedPort.store(port); }
HidPort* Qm8HidUsedPort() { return usedPort.load(); }

extern "C" {

int Qm8HidEnumDevice(uint16_t vid, uint16_t pid, int32_t interfaceNumber) {
  Qm8SetLastError(0);
  HidPort* port = usedPort.load();
  if (!port) return 0;
  CHIDAdaptor adaptor(*port);
  return adaptor.Count(vid, pid, interfaceNumber);
}

CQm8Handle* Qm8HidOpen(uint16_t vid, uint16_t pid, int32_t interfaceNumber, int32_t index) {
  Qm8SetLastError(0);
  HidPort* port = usedPort.load();
  if (!port) {
    Qm8SetLastError(kQm80ErrorNoDeviceCode);
    return nullptr;
  }
  // Owned here until Open succeeds, so a failed open destroys the handle. After release the caller
  // owns it and gives it back through Qm8HidClose.
  auto handle = std::make_unique<CQm8Handle>(*port);
  if (!handle->Open(vid, pid, interfaceNumber, index)) return nullptr;
  return handle.release();
}

void Qm8HidSetNotify(CQm8Handle* handle, const Qm8HandleCallbacks* table) {
  if (!Enter(handle)) return;
  // The notify keeps its own copy of the table, so the caller's table may go away after this call;
  // what its user pointer refers to may not.
  if (table)
    handle->SetNotify(std::make_unique<_Qm8HandleNotifyImpl>(*table));
  else
    handle->SetNotify(nullptr);
}

void Qm8HidClose(CQm8Handle* handle) {
  if (!Enter(handle)) return;
  // The notify stays set until Close has returned, and is dropped before the handle is deleted.
  handle->Close();
  handle->SetNotify(nullptr);
  delete handle;
}

const Qm8DeviceInfo* Qm8HidGetDeviceInfo(uint16_t vid, uint16_t pid, int32_t interfaceNumber, int32_t index) {
  Qm8SetLastError(0);
  HidPort* port = usedPort.load();
  if (!port) return nullptr;
  static std::mutex lock;
  // The found info lives inside the local adaptor and dies with it, hence this copy. It is one per
  // process: the next successful call overwrites what an earlier pointer shows.
  static Qm8DeviceInfo copy;
  std::lock_guard<std::mutex> hold(lock);
  CHIDAdaptor adaptor(*port);
  const Qm8DeviceInfo* info = adaptor.FindPath(vid, pid, interfaceNumber, index);
  if (!info) return nullptr;
  copy = *info;
  return &copy;
}

const Qm8DeviceInfo* Qm8HidGetOpenedInfo(CQm8Handle* handle) {
  if (!Enter(handle)) return nullptr;
  return handle->OpenedInfo();
}

int Qm8HidSetInstantMode(CQm8Handle* handle, int32_t mask, uint16_t timeMs, int32_t extra) {
  if (!Enter(handle)) return 0;
  return handle->SetInstantMode(mask, timeMs, extra) != 0 ? 1 : 0;
}

int Qm8HidSendCommand(CQm8Handle* handle, const char* text, int async, uint16_t timeoutMs) {
  if (!Enter(handle)) return 0;
  // Flags count as set at exactly 1; a 2 is passed on as false.
  return handle->SendCommand(text, async == 1, timeoutMs);
}

int Qm8HidSendRaw(CQm8Handle* handle, const uint8_t* report, uint16_t length, int noWait, uint16_t timeoutMs) {
  if (!Enter(handle)) return 0;
  return handle->SendRaw(report, length, noWait == 1, timeoutMs) ? 1 : 0;
}

int Qm8HidQueryFirmwareVersion(CQm8Handle* handle, uint16_t partCode, uint16_t* kind, int async,
                               uint16_t timeoutMs) {
  if (!Enter(handle)) return 0;
  return handle->QueryFirmwareVersion(partCode, kind, async == 1, timeoutMs) ? 1 : 0;
}

int Qm8HidUseTopMostApplication(CQm8Handle* handle, int flag) {
  if (!Enter(handle)) return 0;
  return handle->UseTopMostApplication(flag == 1) ? 1 : 0;
}

int32_t Qm8HidGetLastError() { return Qm8LastError(); }

}  // extern "C"

}  // namespace qm8_hid_library
