/*
 * Turns the device library's flat callbacks into calls on a sink object, and method calls into
 * calls of the library's exports. On the way in, the library hands back the user pointer that
 * Create stored, and the callback looks up that object's headSink anew for the event. On the way
 * out, a method asks device() for the handle and, when there is none, does nothing or answers a
 * fixed value. Handle and exports live in one shared DeviceLibrary, so a device made through one
 * object serves the others too; created_ only records which object made it.
 */
#include "main/qm8/CQm80DeviceCtrlDll.h"

#include "main/qm8/Qm80DeviceLibrary.h"
#include "main/qm8/SensorIds.h"
#include "platform/Log.h"

namespace qm8 {

namespace {

using Notify = CQm80DeviceCtrlDll::IQm80Notify;

// The sink at the moment of the call: a borrower may have swapped it since the device
// was created.
Notify* head(void* user) { return user ? static_cast<CQm80DeviceCtrlDll*>(user)->headSink : nullptr; }

// This and the callbacks below pass the library's arguments on without copying what the pointers
// refer to. When the user pointer or the head sink is null, the event is dropped.
void __cdecl onOpen(const Qm8DeviceInfo* info, void* user) {
  if (Notify* sink = head(user)) sink->OnOpen(info);
}
void __cdecl onClose(const Qm8DeviceInfo* info, void* user) {
  if (Notify* sink = head(user)) sink->OnClose(info);
}
void __cdecl onFirmwareDownload(const Qm8DeviceInfo* info, uint8_t state, void* user) {
  if (Notify* sink = head(user)) sink->OnFirmwareDownload(info, state);
}
void __cdecl onTpt(const Qm8DeviceInfo* info, uint16_t tick, int32_t guess, const Qm80TouchPointList* points,
                   void* user) {
  if (Notify* sink = head(user)) sink->OnTPT(info, tick, guess, points);
}
void __cdecl onPrv(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int32_t width, int32_t height,
                   uint16_t bits, const uint32_t* pixels, void* user) {
  if (Notify* sink = head(user)) sink->OnPRV(info, tick, name, width, height, bits, pixels);
}
void __cdecl onMsg(const Qm8DeviceInfo* info, uint16_t tick, const char* name, const char* text, void* user) {
  if (Notify* sink = head(user)) sink->OnMSG(info, tick, name, text);
}
void __cdecl onRsp(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int32_t id, uint8_t final,
                   const char* text, void* user) {
  if (Notify* sink = head(user)) sink->OnRSP(info, tick, name, id, final, text);
}
void __cdecl onCmd(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int32_t id, const char* text,
                   void* user) {
  if (Notify* sink = head(user)) sink->OnCMD(info, tick, name, id, text);
}
void __cdecl onIrd(const Qm8DeviceInfo* info, uint16_t tick, const char* name, uint8_t camera, uint16_t length,
                   const uint8_t* data, void* user) {
  if (Notify* sink = head(user)) sink->OnIRD(info, tick, name, camera, static_cast<int16_t>(length), data);
}
void __cdecl onItd(const Qm8DeviceInfo* info, uint16_t tick, const char* name, uint8_t camera, uint16_t length,
                   const uint8_t* data, void* user) {
  if (Notify* sink = head(user)) sink->OnITD(info, tick, name, camera, static_cast<int16_t>(length), data);
}
void __cdecl onDtc(const Qm8DeviceInfo* info, uint16_t tick, const char* name, uint8_t camera,
                   const Qm80RangeI* ranges, uint16_t count, void* user) {
  if (Notify* sink = head(user)) sink->OnDTC(info, tick, name, camera, ranges, count);
}
void __cdecl onObj(const Qm8DeviceInfo* info, uint16_t tick, const char* name, uint8_t camera,
                   const Qm80RangeF* ranges, uint16_t count, void* user) {
  if (Notify* sink = head(user)) sink->OnOBJ(info, tick, name, camera, ranges, count);
}
void __cdecl onObc(const Qm8DeviceInfo* info, uint16_t tick, const char* name, uint8_t camera,
                   const Qm80RangeF* ranges, uint16_t count, void* user) {
  if (Notify* sink = head(user)) sink->OnOBC(info, tick, name, camera, ranges, count);
}
void __cdecl onGst(const Qm8DeviceInfo* info, uint16_t tick, const Qm80GestureRecord* gesture, void* user) {
  if (Notify* sink = head(user)) sink->OnGST(info, tick, gesture);
}
void __cdecl onVer(const Qm8DeviceInfo* info, uint16_t tick, const char* name, const Qm80VersionRecord* version,
                   void* user) {
  if (Notify* sink = head(user)) sink->OnVER(info, tick, name, version);
}

// The exports, or null while the library is not usable.
const Qm80Exports* exports() {
  const DeviceLibrary& library = deviceLibrary();
  return library.usable ? &library.exports : nullptr;
}

// The device handle when the library is usable and a device exists.
Qm80Handle device() {
  const DeviceLibrary& library = deviceLibrary();
  // Both helpers test usable, so a non-null device() means that exports() is non-null too. The
  // methods below rely on this when they test device() alone and then dereference exports().
  return library.usable ? library.device : nullptr;
}

// Only bits 0 to 7 of the library's answer count: 0x12345601 gives 1, and 0x100 gives 0, which the
// callers take as failure.
int32_t lowByte(int32_t value) { return value & 0xFF; }
// Any non-zero BOOL goes out as exactly 1, so 2 becomes 1.
int32_t flag(BOOL value) { return value ? 1 : 0; }

}  // namespace

int32_t CQm80DeviceCtrlDll::Create(IQm80Notify* sink) {
  // A repeated call leaves headSink alone: the sink passed then is not taken, and a borrower's
  // sink stays in place.
  if (created_) return 1;
  headSink = sink;
  Qm80DeviceCallbacks table = {};
  // The callbacks cast this pointer back to the object, so the object must stay alive and in place
  // as long as its device exists; its destructor does not destroy the device.
  table.user = this;
  table.Open = onOpen;
  table.Close = onClose;
  table.FirmwareDownload = onFirmwareDownload;
  table.TPT = onTpt;
  table.PRV = onPrv;
  table.MSG = onMsg;
  table.RSP = onRsp;
  table.CMD = onCmd;
  table.IRD = onIrd;
  table.ITD = onItd;
  table.DTC = onDtc;
  table.OBJ = onObj;
  table.OBC = onObc;
  table.GST = onGst;
  table.VER = onVer;
  table.DVC = nullptr;
  DeviceLibrary& library = deviceLibrary();
  const bool usable = loadDeviceLibrary();
  // Another object's device is the process's one: a second would leak the first and
  // leave its callbacks pointing at that object.
  if (usable && library.device) {
    quillora::logError(QX_HERE, "QM8", "the process has a device already");
    // Returns here and not through Destroy below, which would destroy the other object's device.
    return 0;
  }
  if (usable) {
    if (Qm80Handle made = library.exports.CreateQm80Device(&table)) {
      library.device = made;
      created_ = true;
      return 1;
    }
    quillora::logError(QX_HERE, "QM8", "no device made");
  }
  // No device exists at this point, so Destroy only leaves created_ false; the library is not
  // called.
  Destroy();
  return 0;
}

// Acts on the process's device, whichever object made it, so a call on one object takes the device
// away from the others too. The result is 0 in every case and says nothing about success. headSink
// keeps its value. Clearing the shared handle makes device() answer null, so the other methods
// stop calling the library with the destroyed handle.
int32_t CQm80DeviceCtrlDll::Destroy() {
  DeviceLibrary& library = deviceLibrary();
  created_ = false;
  if (!device()) return 0;
  library.exports.DestroyQm80Device(library.device);
  library.device = nullptr;
  return 0;
}

int32_t CQm80DeviceCtrlDll::IsOpen() { return device() ? lowByte(exports()->Qm80IsOpen(device())) : 0; }

int32_t CQm80DeviceCtrlDll::OpenFirstDevice() {
  const Qm80Exports* names = exports();
  if (!names) return 0;
  // Only the first path of an id is tried. An id with no sensor, no path or a failed open passes
  // the search on to the next one, and the first non-zero low byte ends it. Without a device the
  // loop runs through the ids, opens nothing and the method returns 0.
  for (const SensorId& id : kOpenFirstDeviceOrder) {
    if (names->Qm80EnumDevice(id.vid, id.pid) < 1) continue;
    const char* path = names->Qm80GetDevPath(0);
    if (!path || !device()) continue;
    if (const int32_t opened = lowByte(names->Qm80OpenWithDevPath(device(), path))) return opened;
  }
  return 0;
}

int32_t CQm80DeviceCtrlDll::OpenWithDevPath(const char* path) {
  return device() ? lowByte(exports()->Qm80OpenWithDevPath(device(), path)) : 0;
}

int32_t CQm80DeviceCtrlDll::Open(uint16_t vid, uint16_t pid) {
  return device() ? lowByte(exports()->Qm80Open(device(), vid, pid)) : 0;
}

int32_t CQm80DeviceCtrlDll::Close(BOOL notify) {
  return device() ? lowByte(exports()->Qm80Close(device(), flag(notify))) : 0;
}

// A missing device gives -1 here, not the 0 that GetVersion gives. Inside this class an
// unqualified GetLastError() means this method; the Win32 function needs a leading ::.
int32_t CQm80DeviceCtrlDll::GetLastError() { return device() ? exports()->Qm80GetLastError(device()) : -1; }

int32_t CQm80DeviceCtrlDll::GetVersion() { return device() ? exports()->Qm80GetVersion(device()) : 0; }

void CQm80DeviceCtrlDll::SetDeviceData(int32_t id, int32_t extra) {
  if (device()) exports()->Qm80SetDeviceData(device(), id, extra);
}

int32_t CQm80DeviceCtrlDll::QueryFirmwareVersion(int32_t part) {
  return device() ? exports()->Qm80QueryFirmwareVersion(device(), part) : 0;
}

int32_t CQm80DeviceCtrlDll::SendCommand(const char* text, BOOL async, int32_t timeoutMs) {
  // Without a device an async call answers -1 and a synchronous one 0; EnableTouch, EnableMouse
  // and SetCamMode keep the same convention. With a device the library's answer is returned whole,
  // not cut to its low byte.
  if (!device()) return async ? -1 : 0;
  return exports()->Qm80SendCommand(device(), text, flag(async), timeoutMs);
}

int32_t CQm80DeviceCtrlDll::EnableTouch(BOOL enable, BOOL async, int32_t timeoutMs) {
  if (!device()) return async ? -1 : 0;
  return exports()->Qm80EnableTouch(device(), flag(enable), flag(async), timeoutMs);
}

int32_t CQm80DeviceCtrlDll::EnableMouse(BOOL enable, BOOL async, int32_t timeoutMs) {
  if (!device()) return async ? -1 : 0;
  return exports()->Qm80EnableMouse(device(), flag(enable), flag(async), timeoutMs);
}

int32_t CQm80DeviceCtrlDll::SetCamMode(CameraMode mode, BOOL async, int32_t timeoutMs) {
  if (!device()) return async ? -1 : 0;
  return exports()->Qm80SetCamMode(device(), mode, flag(async), timeoutMs);
}

int32_t CQm80DeviceCtrlDll::UseTopMostApplication(BOOL use) {
  return device() ? exports()->Qm80UseTopMostApplication(device(), flag(use)) : 0;
}

int32_t CQm80DeviceCtrlDll::GetFeasibleGestureMask() {
  return device() ? exports()->Qm80GetFeasibleGestureMask(device()) : 0;
}

int32_t CQm80DeviceCtrlDll::SetFeasibleGestureMask(int32_t mask) {
  return device() ? exports()->Qm80SetFeasibleGestureMask(device(), mask) : 0;
}

int32_t CQm80DeviceCtrlDll::GetTargetMonitor() { return device() ? exports()->Qm80GetTargetMonitor(device()) : 0; }

int32_t CQm80DeviceCtrlDll::SetTargetMonitor(int32_t index) {
  return device() ? exports()->Qm80SetTargetMonitor(device(), index) : 0;
}

// Defines the getter and setter of one report switch by pasting Name into the method and export
// names: Gesture gives GetReportGesture, which calls Qm80GetReportGesture. In the getter && binds
// tighter than ?:, so a missing device gives FALSE and any non-zero answer becomes TRUE. A new
// switch also needs its two declarations in the class and its two exports in Qm80Exports.
#define QM8_REPORT_BIT(Name)                                                                     \
  BOOL CQm80DeviceCtrlDll::GetReport##Name() {                                                   \
    return device() && exports()->Qm80GetReport##Name(device()) ? TRUE : FALSE;                  \
  }                                                                                              \
  int32_t CQm80DeviceCtrlDll::SetReport##Name(BOOL on) {                                         \
    return device() ? exports()->Qm80SetReport##Name(device(), flag(on)) : 0;                    \
  }

QM8_REPORT_BIT(Message)
QM8_REPORT_BIT(Command)
QM8_REPORT_BIT(View)
QM8_REPORT_BIT(Object)
QM8_REPORT_BIT(TouchPoint)
QM8_REPORT_BIT(Gesture)
QM8_REPORT_BIT(Device)

#undef QM8_REPORT_BIT

uint16_t CQm80DeviceCtrlDll::GetExpirationTime() {
  // 0 also stands for a missing device, so a caller cannot tell that from an expiration time of 0.
  return device() ? static_cast<uint16_t>(exports()->Qm80GetExpirationTime(device())) : 0;
}

int32_t CQm80DeviceCtrlDll::SetExpirationTime(uint16_t ms) {
  return device() ? exports()->Qm80SetExpirationTime(device(), ms) : 0;
}

int32_t CQm80DeviceCtrlDll::SetTouchReportCoordinate(int32_t mode) {
  return device() ? exports()->Qm80SetTouchReportCoordinate(device(), mode) : 0;
}

}  // namespace qm8
