/*
 * Loads the device library from the running program's folder and resolves its exports into one
 * process-wide record, which callers reach through deviceLibrary(). The first load stores its
 * outcome, good or bad, and later calls return it until unloadDeviceLibrary resets the record. A
 * static object does the same unloading when the program ends.
 */
#include "main/qm8/Qm80DeviceLibrary.h"

#include <cstring>

#include "platform/Log.h"

namespace qm8 {

// The order must match the fields of Qm80Exports, because the addresses are copied over by
// position; a name out of place would be called through another export's signature.
const char* const kQm80ExportNames[kQm80ExportCount] = {
    "CreateQm80Device",         "DestroyQm80Device",          "Qm80IsOpen",
    "Qm80Open",                 "Qm80OpenWithDevPath",        "Qm80Close",
    "Qm80GetLastError",         "Qm80EnumDevice",             "Qm80GetDevPath",
    "Qm80GetVersion",           "Qm80SetDeviceData",          "Qm80QueryFirmwareVersion",
    "Qm80SendCommand",          "Qm80EnableTouch",            "Qm80EnableMouse",
    "Qm80SetCamMode",           "Qm80UseTopMostApplication",  "Qm80GetFeasibleGestureMask",
    "Qm80SetFeasibleGestureMask", "Qm80GetTargetMonitor",     "Qm80SetTargetMonitor",
    "Qm80GetReportMessage",     "Qm80SetReportMessage",       "Qm80GetReportCommand",
    "Qm80SetReportCommand",     "Qm80GetReportView",          "Qm80SetReportView",
    "Qm80GetReportObject",      "Qm80SetReportObject",        "Qm80GetReportTouchPoint",
    "Qm80SetReportTouchPoint",  "Qm80GetReportGesture",       "Qm80SetReportGesture",
    "Qm80GetReportDevice",      "Qm80SetReportDevice",        "Qm80GetExpirationTime",
    "Qm80SetExpirationTime",    "Qm80GetMsgWndHandle",        "Qm80SetTouchReportCoordinate"};

namespace {

const char kCategory[] = "QM8";

// Constant-initialised and trivially destroyed, so the clean-up below may still read it.
DeviceLibrary globals;

// The static clean-up of the main library.
struct UnloadAtExit {
  ~UnloadAtExit() { unloadDeviceLibrary(); }
} unloadAtExit;

}  // namespace

DeviceLibrary& deviceLibrary() { return globals; }

bool loadDeviceLibrary() {
  DeviceLibrary& library = deviceLibrary();
  if (library.attempted) return library.usable;
  library.attempted = true;
  library.usable = false;
  wchar_t path[MAX_PATH + 1] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // GetModuleFileNameW returns 0 on failure and the buffer size when it had to cut the path, so a
  // length of MAX_PATH means an incomplete path.
  if (length == 0 || length >= MAX_PATH) {
    quillora::logError(QX_HERE, kCategory, "program path not known");
    return false;
  }
  wchar_t* slash = wcsrchr(path, L'\\');
  const size_t folder = slash ? static_cast<size_t>(slash - path) + 1 : 0;
  if (folder + wcslen(kDeviceLibraryName) > MAX_PATH) return false;
  wcscpy(path + folder, kDeviceLibraryName);
  library.module = LoadLibraryW(path);
  if (!library.module) {
    quillora::logInfo(QX_HERE, kCategory, "no device library (%lu)", GetLastError());
    return false;
  }
  FARPROC found[kQm80ExportCount] = {};
  int resolved = 0;
  // Stops at the first missing name, leaving resolved as its index for the log line below; with
  // only the last name missing that is 38.
  while (resolved < kQm80ExportCount && (found[resolved] = GetProcAddress(library.module, kQm80ExportNames[resolved]))) {
    ++resolved;
  }
  static_assert(sizeof(found) == sizeof(library.exports), "the names fill the table slot by slot");
  std::memcpy(&library.exports, found, sizeof(found));
  if (resolved < kQm80ExportCount) {
    quillora::logError(QX_HERE, kCategory, "device library lacks %s", kQm80ExportNames[resolved]);
    return false;
  }
  library.usable = true;
  return true;
}

void unloadDeviceLibrary() {
  DeviceLibrary& library = deviceLibrary();
  library.usable = false;
  library.attempted = false;
  library.exports = {};
  // Also releases a library that loaded but lacked a name, since the failed load leaves module
  // set.
  if (library.module && !library.device) FreeLibrary(library.module);
  library.module = nullptr;
}

}  // namespace qm8
