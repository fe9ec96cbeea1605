// A stand-in device library for the binding's tests: the 39 flat exports over a list of
// present sensors, writing every call to a log the test reads back, and firing each
// callback of the table it was given on request. Built three ways: whole, without the
// last export, and with a CreateQm80Device that fails.
#include <windows.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "main/qm8/Qm80FlatTypes.h"

using namespace qm8;

namespace {

// What the opaque handle points to. The callback table is held by value, so the caller's own table
// is not needed after creation.
struct StubDevice {
  Qm80DeviceCallbacks table;
  bool open = false;
  Qm8DeviceInfo info = {};
};

// This and the variables below live in the loaded library, so they start afresh whenever it is
// unloaded and loaded again.
std::string calls;
std::vector<std::pair<uint16_t, uint16_t>> present;  // vid, pid
std::vector<std::pair<uint16_t, uint16_t>> refused;  // present but failing to open
// Paths found by the latest Qm80EnumDevice; Qm80GetDevPath indexes into this list.
std::vector<std::string> enumerated;
// Owns the text that Qm80GetDevPath returns, which therefore holds only until the next call of it.
std::string pathBuffer;
// The test's controls take no handle, so they act on the device created last.
StubDevice* lastDevice = nullptr;
int32_t created = 0;

// Appends one entry, with ';' between entries, so two calls read "EnumDevice 2200:3000;GetDevPath
// 0". vsnprintf cuts an entry at 255 characters and still ends it with a zero.
void log(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  if (!calls.empty()) calls += ';';
  calls += line;
}

std::string pathOf(uint16_t vid, uint16_t pid) {
  char path[96];
  snprintf(path, sizeof(path), "\\\\?\\hid#vid_%04x&pid_%04x&mi_01#stub", vid, pid);
  return path;
}

StubDevice* deviceOf(void* handle) { return static_cast<StubDevice*>(handle); }

// Paths are not parsed: the path of each present sensor is built again and compared with the one
// asked for. An unknown path and a refused sensor both give 0 and leave the device as it was.
int32_t openPath(StubDevice* device, const std::string& path) {
  for (const auto& id : present) {
    if (pathOf(id.first, id.second) != path) continue;
    for (const auto& bad : refused) {
      if (bad == id) return 0;
    }
    // The state and the record are filled in before the callback, which is handed this same
    // record. Clearing the record first also leaves a closing zero behind a path that fills the
    // copied length.
    device->open = true;
    device->info = {};
    strncpy(device->info.path, path.c_str(), sizeof(device->info.path) - 1);
    device->info.vid = id.first;
    device->info.pid = id.second;
    device->info.interfaceNumber = 1;
    // Like the library: Open is called inside the opening call.
    if (device->table.Open) device->table.Open(&device->info, device->table.user);
    return 0x101;  // only the low byte is the result
  }
  return 0;
}

}  // namespace

extern "C" {

__declspec(dllexport) void* __cdecl CreateQm80Device(const Qm80DeviceCallbacks* table) {
  // Counted and logged before the variants part, so the build that returns null still shows that
  // it was asked.
  ++created;
  log("CreateQm80Device");
#ifdef QM8_STUB_NULL_DEVICE
  (void)table;
  return nullptr;
#else
  auto* device = new StubDevice;
  device->table = *table;
  lastDevice = device;
  return device;
#endif
}

__declspec(dllexport) void __cdecl DestroyQm80Device(void* handle) {
  log("DestroyQm80Device");
  // Forgotten before the delete, so that a later control finds no device and not a deleted one.
  if (lastDevice == handle) lastDevice = nullptr;
  delete deviceOf(handle);
}

__declspec(dllexport) int32_t __cdecl Qm80IsOpen(void* handle) {
  // The closed answer is 0x100, not zero, with a low byte of 0: a caller that tested the whole
  // value would take a closed device for an open one.
  return handle && deviceOf(handle)->open ? 0x101 : 0x100;
}

__declspec(dllexport) int32_t __cdecl Qm80Open(void* handle, uint16_t vid, uint16_t pid) {
  log("Open %04x:%04x", vid, pid);
  return openPath(deviceOf(handle), pathOf(vid, pid));
}

__declspec(dllexport) int32_t __cdecl Qm80OpenWithDevPath(void* handle, const char* path) {
  log("OpenWithDevPath %s", path);
  return openPath(deviceOf(handle), path);
}

__declspec(dllexport) int32_t __cdecl Qm80Close(void* handle, int32_t notify) {
  log("Close %d", notify);
  StubDevice* device = deviceOf(handle);
  // The callback runs while the device still counts as open, and only when notify is set. Nothing
  // checks that it was open, so closing twice with notify reports twice.
  if (notify && device->table.Close) device->table.Close(&device->info, device->table.user);
  device->open = false;
  return 0x201;
}

__declspec(dllexport) int32_t __cdecl Qm80GetLastError(void*) { return -7; }

// Each call replaces the earlier list, so a path has to be fetched before the next probe. Both
// numbers must match exactly; ffff:0000 is no wildcard here and finds nothing unless such a sensor
// was listed.
__declspec(dllexport) int32_t __cdecl Qm80EnumDevice(uint16_t vid, uint16_t pid) {
  log("EnumDevice %04x:%04x", vid, pid);
  enumerated.clear();
  for (const auto& id : present) {
    if (id.first == vid && id.second == pid) enumerated.push_back(pathOf(vid, pid));
  }
  return static_cast<int32_t>(enumerated.size());
}

__declspec(dllexport) const char* __cdecl Qm80GetDevPath(int32_t index) {
  log("GetDevPath %d", index);
  // An index outside the list gives an empty text, never a null pointer.
  pathBuffer = index >= 0 && index < static_cast<int32_t>(enumerated.size()) ? enumerated[index] : "";
  return pathBuffer.c_str();
}

__declspec(dllexport) int32_t __cdecl Qm80GetVersion(void*) { return 0x2200; }

__declspec(dllexport) void __cdecl Qm80SetDeviceData(void*, int32_t id, int32_t extra) {
  log("SetDeviceData %d %d", id, extra);
}

__declspec(dllexport) int32_t __cdecl Qm80QueryFirmwareVersion(void*, int32_t part) {
  log("QueryFirmwareVersion %d", part);
  return 1;
}

__declspec(dllexport) int32_t __cdecl Qm80SendCommand(void*, const char* text, int32_t async, int32_t timeout) {
  log("SendCommand %s %d %d", text, async, timeout);
  return 1;
}

__declspec(dllexport) int32_t __cdecl Qm80EnableTouch(void*, int32_t enable, int32_t async, int32_t timeout) {
  log("EnableTouch %d %d %d", enable, async, timeout);
  return 1;
}

__declspec(dllexport) int32_t __cdecl Qm80EnableMouse(void*, int32_t enable, int32_t async, int32_t timeout) {
  log("EnableMouse %d %d %d", enable, async, timeout);
  return 1;
}

__declspec(dllexport) int32_t __cdecl Qm80SetCamMode(void*, int32_t mode, int32_t async, int32_t timeout) {
  log("SetCamMode %d %d %d", mode, async, timeout);
  return 1;
}

__declspec(dllexport) int32_t __cdecl Qm80UseTopMostApplication(void*, int32_t use) {
  log("UseTopMostApplication %d", use);
  return 1;
}

// The getters return fixed values and write no log entry, so setting a mask does not change what
// is read back.
__declspec(dllexport) int32_t __cdecl Qm80GetFeasibleGestureMask(void*) { return 0x3F; }
__declspec(dllexport) int32_t __cdecl Qm80SetFeasibleGestureMask(void*, int32_t mask) {
  log("SetFeasibleGestureMask %d", mask);
  return 1;
}
__declspec(dllexport) int32_t __cdecl Qm80GetTargetMonitor(void*) { return 2; }
__declspec(dllexport) int32_t __cdecl Qm80SetTargetMonitor(void*, int32_t index) {
  log("SetTargetMonitor %d", index);
  return 1;
}

// Makes one getter and one setter per name: Device gives Qm80GetReportDevice, which returns 1, and
// Qm80SetReportDevice, which logs "SetReportDevice 0" when passed 0.
#define STUB_REPORT_BIT(Name)                                                   \
  __declspec(dllexport) int32_t __cdecl Qm80GetReport##Name(void*) { return 1; } \
  __declspec(dllexport) int32_t __cdecl Qm80SetReport##Name(void*, int32_t on) { \
    log("SetReport" #Name " %d", on);                                           \
    return 1;                                                                   \
  }
STUB_REPORT_BIT(Message)
STUB_REPORT_BIT(Command)
STUB_REPORT_BIT(View)
STUB_REPORT_BIT(Object)
STUB_REPORT_BIT(TouchPoint)
STUB_REPORT_BIT(Gesture)
STUB_REPORT_BIT(Device)
#undef STUB_REPORT_BIT

__declspec(dllexport) int32_t __cdecl Qm80GetExpirationTime(void*) { return 0x11388; }  // cut: 5000
__declspec(dllexport) int32_t __cdecl Qm80SetExpirationTime(void*, uint16_t ms) {
  log("SetExpirationTime %u", ms);
  return 1;
}
__declspec(dllexport) HWND __cdecl Qm80GetMsgWndHandle(void*) { return nullptr; }

#ifndef QM8_STUB_MISSING_EXPORT
// This is the last name the binding looks up, so a build without it lets the other 38 resolve
// first.
__declspec(dllexport) int32_t __cdecl Qm80SetTouchReportCoordinate(void*, int32_t mode) {
  log("SetTouchReportCoordinate %d", mode);
  return 1;
}
#endif

// The test's controls.

// Present sensors as "vid:pid,vid:pid" in hex; a "!" before one makes its open fail.
__declspec(dllexport) void __cdecl Qm80StubSetSensors(const char* list) {
  present.clear();
  refused.clear();
  // For "!2200:3000,2200:3600" both sensors become present and only the first is refused. A null
  // or empty list leaves none, and an entry that does not parse ends the reading but keeps those
  // before it.
  for (const char* at = list; at && *at;) {
    const bool refuse = *at == '!';
    if (refuse) ++at;
    unsigned vid = 0, pid = 0;
    if (sscanf(at, "%x:%x", &vid, &pid) != 2) break;
    present.emplace_back(static_cast<uint16_t>(vid), static_cast<uint16_t>(pid));
    if (refuse) refused.push_back(present.back());
    at = strchr(at, ',');
    if (at) ++at;
  }
}

// The sensors present from the start: QM8_STUB_SENSORS in the list's form.
struct SensorsFromEnvironment {
  // Must stand below the lists it fills, since statics of one file are constructed from top to
  // bottom. An unset variable leaves the text empty and so no sensors; one too long returns the
  // size it needs, fails the comparison and is skipped.
  SensorsFromEnvironment() {
    char list[256] = {};
    if (GetEnvironmentVariableA("QM8_STUB_SENSORS", list, sizeof(list)) < sizeof(list)) Qm80StubSetSensors(list);
  }
} sensorsFromEnvironment;

// The calls so far, "; "-joined, and forgets them.
__declspec(dllexport) const char* __cdecl Qm80StubTakeCalls() {
  // Static so that the returned pointer outlives the call; the next take overwrites the text.
  static std::string taken;
  taken = calls;
  calls.clear();
  return taken.c_str();
}

__declspec(dllexport) int32_t __cdecl Qm80StubCreated() { return created; }

// Whether the last device's table has a device-packet entry.
__declspec(dllexport) int32_t __cdecl Qm80StubHasDvc() { return lastDevice && lastDevice->table.DVC ? 1 : 0; }

// Calls every entry of the last device's table once, DVC too when present, like a
// removal would call Close.
__declspec(dllexport) void __cdecl Qm80StubFireAll() {
  StubDevice* device = lastDevice;
  if (!device) return;
  const Qm80DeviceCallbacks& t = device->table;
  void* user = t.user;
  const Qm8DeviceInfo* info = &device->info;
  // The values differ from entry to entry so that a swapped argument or a wrong index shows in the
  // recorded text.
  Qm80TouchPoint points[2] = {{1, 2, 3, 4, tfDown}, {5, 6, 7, 8, tfMove}};
  Qm80TouchPointList list = {2, points};
  uint32_t pixels[4] = {0x010101, 0x020202, 0x030303, 0x040404};
  const uint8_t line[3] = {0x01, 0xAB, 0xFF};
  Qm80RangeI rangesI[1] = {{10, 20}};
  Qm80RangeF rangesF[1] = {{1.5f, 2.5f}};
  Qm80GestureRecord gesture = {};
  gesture.Gesture = 1;
  Qm80VersionRecord version = {};
  version.major = 3;
  if (t.Open) t.Open(info, user);
  if (t.FirmwareDownload) t.FirmwareDownload(info, 1, user);
  if (t.TPT) t.TPT(info, 11, 2, &list, user);
  if (t.PRV) t.PRV(info, 12, "PRV1", 2, 2, 32, pixels, user);
  if (t.MSG) t.MSG(info, 13, "CAL", "CAL_AXIS_OK:", user);
  if (t.RSP) t.RSP(info, 14, "main", 7, 1, "k=v", user);
  if (t.CMD) t.CMD(info, 15, "main", 8, "x", user);
  // Only three bytes stand behind the length 0xFFFF, which is there to test the signed 16-bit
  // value; a sink must not read that far.
  if (t.IRD) t.IRD(info, 16, "IRD2", 1, 0xFFFF, line, user);
  if (t.ITD) t.ITD(info, 17, "ITD1", 0, 3, line, user);
  if (t.DTC) t.DTC(info, 18, "DTC1", 0, rangesI, 1, user);
  if (t.OBJ) t.OBJ(info, 19, "OBJ1", 0, rangesF, 1, user);
  if (t.OBC) t.OBC(info, 20, "OBC2", 1, rangesF, 1, user);
  if (t.GST) t.GST(info, 21, &gesture, user);
  if (t.VER) t.VER(info, 22, "VER2", &version, user);
  if (t.DVC) t.DVC(info, 23, "DVC", 1, nullptr, user);
  // Only the callback is called: the open flag stays as it was, so the round can be fired again.
  if (t.Close) t.Close(info, user);
}

// A removal: the device closes and the Close callback follows.
__declspec(dllexport) void __cdecl Qm80StubUnplug() {
  StubDevice* device = lastDevice;
  if (!device || !device->open) return;
  // Cleared before the callback, the other way round from Qm80Close, so the device already counts
  // as closed when the event arrives. A second removal then does nothing.
  device->open = false;
  if (device->table.Close) device->table.Close(&device->info, device->table.user);
}

}  // extern "C"
