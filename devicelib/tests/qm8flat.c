/* The device library as any program uses it: loaded with LoadLibrary, its 39 plain
   exports found by name, callbacks received on this thread's message loop. It runs the
   test build of the library beside it, whose simulated sensor follows qm8flat.sim
   (also beside it). Prints each failed check; exit code 0 when all passed. */
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "devicelib/exports/rules/Qm80Flat.h"

/* The program only passes the handle back to the library and never looks behind it. */
typedef void* Qm80Handle;

/* Counts failures over the whole run. CHECK carries on after a failure, so one run can show
   several, and main turns the count into the exit code. */
static int failures;

#define CHECK(condition)                                              \
  do {                                                                \
    if (!(condition)) {                                               \
      printf("qm8flat.c:%d: check failed: %s\n", __LINE__, #condition); \
      ++failures;                                                     \
    }                                                                 \
  } while (0)

/* The exports, by name. */
static Qm80Handle(QM80_CDECL* CreateQm80Device)(const Qm80DeviceCallbacks*);
/* These pointers carry the same names as the exports because FIND uses one word for both. They
   stay null until main has filled them. */
static void(QM80_CDECL* DestroyQm80Device)(Qm80Handle);
static int(QM80_CDECL* Qm80IsOpen)(Qm80Handle);
static int(QM80_CDECL* Qm80Open)(Qm80Handle, uint16_t, uint16_t);
static int(QM80_CDECL* Qm80OpenWithDevPath)(Qm80Handle, const char*);
static int(QM80_CDECL* Qm80Close)(Qm80Handle, BOOL);
static int(QM80_CDECL* Qm80GetLastError)(Qm80Handle);
static int(QM80_CDECL* Qm80EnumDevice)(uint16_t, uint16_t);
static const char*(QM80_CDECL* Qm80GetDevPath)(int);
/* The empty parentheses leave the parameters unspecified in C, which suits a call that main also
   makes with extra arguments. */
static int(QM80_CDECL* Qm80GetVersion)();
static int(QM80_CDECL* Qm80QueryFirmwareVersion)(Qm80Handle, int);
static int(QM80_CDECL* Qm80SendCommand)(Qm80Handle, const char*, BOOL, int);
static int(QM80_CDECL* Qm80SetCamMode)(Qm80Handle, int, BOOL, int);
static int(QM80_CDECL* Qm80GetTargetMonitor)(Qm80Handle);
static int(QM80_CDECL* Qm80SetTargetMonitor)(Qm80Handle, int);
static int(QM80_CDECL* Qm80GetExpirationTime)(Qm80Handle);
static int(QM80_CDECL* Qm80SetReportMessage)(Qm80Handle, BOOL);
static int(QM80_CDECL* Qm80SetReportCommand)(Qm80Handle, BOOL);
static int(QM80_CDECL* Qm80SetReportView)(Qm80Handle, BOOL);
static int(QM80_CDECL* Qm80GetReportView)(Qm80Handle);
static int(QM80_CDECL* Qm80SetReportObject)(Qm80Handle, BOOL);
static int(QM80_CDECL* Qm80GetReportObject)(Qm80Handle);
static int(QM80_CDECL* Qm80SetReportTouchPoint)(Qm80Handle, BOOL);
static int(QM80_CDECL* Qm80SetReportGesture)(Qm80Handle, BOOL);
static int(QM80_CDECL* Qm80SetExpirationTime)(Qm80Handle, uint16_t);
static HWND(QM80_CDECL* Qm80GetMsgWndHandle)(Qm80Handle);
static int(QM80_CDECL* Qm80SetTouchReportCoordinate)(Qm80Handle, int);
static int(QM80_CDECL* Qm80GetFeasibleGestureMask)(Qm80Handle);
static int(QM80_CDECL* Qm80SetFeasibleGestureMask)(Qm80Handle, int);

/* The order matters: the name at index i must be the export with ordinal i + 1. So
   CreateQm80Device is ordinal 1 and Qm80SetTouchReportCoordinate is ordinal 39. */
static const char* const kExports[39] = {
    "CreateQm80Device", "DestroyQm80Device", "Qm80IsOpen", "Qm80Open", "Qm80OpenWithDevPath", "Qm80Close",
    "Qm80GetLastError", "Qm80EnumDevice", "Qm80GetDevPath", "Qm80GetVersion", "Qm80SetDeviceData",
    "Qm80QueryFirmwareVersion", "Qm80SendCommand", "Qm80EnableTouch", "Qm80EnableMouse", "Qm80SetCamMode",
    "Qm80UseTopMostApplication", "Qm80GetFeasibleGestureMask", "Qm80SetFeasibleGestureMask",
    "Qm80GetTargetMonitor", "Qm80SetTargetMonitor", "Qm80GetReportMessage", "Qm80SetReportMessage",
    "Qm80GetReportCommand", "Qm80SetReportCommand", "Qm80GetReportView", "Qm80SetReportView",
    "Qm80GetReportObject", "Qm80SetReportObject", "Qm80GetReportTouchPoint", "Qm80SetReportTouchPoint",
    "Qm80GetReportGesture", "Qm80SetReportGesture", "Qm80GetReportDevice", "Qm80SetReportDevice",
    "Qm80GetExpirationTime", "Qm80SetExpirationTime", "Qm80GetMsgWndHandle", "Qm80SetTouchReportCoordinate"};

/* What the callbacks saw. */
static struct {
  /* The counters run over the whole test and are not reset between openings, so later checks
     expect totals. strangerCalls must stay 0: it counts Open calls that arrive with the wrong user
     pointer or through the function put into the table after creation. */
  int opens, closes, openWhileClosing, strangerCalls;
  uint16_t openVid, openPid;
  int rsps;
  char rspText[512];
  int tpts;
  Qm80TouchPoint points[8];
  int pointCount;
  /* One counter for each camera, though only camera 0's line is kept. */
  int irds[2];
  uint8_t line[1024];
  uint16_t lineLength;
  int prvs;
  int prvWidth, prvHeight;
  /* Room for the one picture expected, 4 by 5 pixels. */
  uint32_t pixels[20];
  char prvName[16];
  int vers;
  Qm80VersionRecord version;
  int gsts;
  Qm80GestureRecord gesture;
  int msgs;
  char msgName[16], msgText[64];
} seen;

/* OnClose gets no handle as an argument, so it takes the device from here. */
static Qm80Handle g_device;

/* The user pointer shows whether the library still uses the table as it was at creation, because
   main clears the caller's copy afterwards. */
static void QM80_CDECL OnOpen(const Qm80DeviceInfo* info, void* user) {
  if (user != &seen) ++seen.strangerCalls;
  ++seen.opens;
  if (info) {
    seen.openVid = info->vid;
    seen.openPid = info->pid;
  }
}

/* Stands in the caller's table only after the device was created, so any call here means that the
   library reads that table again. */
static void QM80_CDECL OnStrangerOpen(const Qm80DeviceInfo* info, void* user) {
  (void)info;
  (void)user;
  ++seen.strangerCalls;
}

/* Asks from inside the callback whether the device is still open, which shows that the callback
   comes before the closing itself. */
static void QM80_CDECL OnClose(const Qm80DeviceInfo* info, void* user) {
  (void)info;
  (void)user;
  ++seen.closes;
  if (Qm80IsOpen(g_device)) ++seen.openWhileClosing;
}

static void QM80_CDECL OnRsp(const Qm80DeviceInfo* info, uint16_t tick, const char* name, int id, uint8_t final,
                             const char* text, void* user) {
  (void)info, (void)tick, (void)name, (void)id, (void)final, (void)user;
  ++seen.rsps;
  /* The copy is cut to the buffer and always ends with a zero, so a long answer cannot run over. */
  lstrcpynA(seen.rspText, text, sizeof(seen.rspText));
}

static void QM80_CDECL OnTpt(const Qm80DeviceInfo* info, uint16_t tick, int guess, const Qm80TouchPointList* list,
                             void* user) {
  (void)info, (void)tick, (void)guess, (void)user;
  ++seen.tpts;
  /* The count is recorded even when the list is too long to copy, so that the check on it can
     still fail. */
  seen.pointCount = list->count;
  if (list->count <= 8) memcpy(seen.points, list->points, list->count * sizeof(Qm80TouchPoint));
}

static void QM80_CDECL OnIrd(const Qm80DeviceInfo* info, uint16_t tick, const char* name, uint8_t camera,
                             uint16_t length, const uint8_t* line, void* user) {
  (void)info, (void)tick, (void)name, (void)user;
  /* Guards the index into irds, which has two entries. */
  if (camera > 1) return;
  ++seen.irds[camera];
  /* A longer line still counts in irds but leaves the buffer and lineLength as they were. */
  if (camera == 0 && length <= sizeof(seen.line)) {
    memcpy(seen.line, line, length);
    seen.lineLength = length;
  }
}

static void QM80_CDECL OnPrv(const Qm80DeviceInfo* info, uint16_t tick, const char* name, int width, int height,
                             uint16_t bits, const uint32_t* pixels, void* user) {
  (void)info, (void)tick, (void)user, (void)bits;
  ++seen.prvs;
  seen.prvWidth = width;
  seen.prvHeight = height;
  lstrcpynA(seen.prvName, name, sizeof(seen.prvName));
  /* Each pixel takes 4 bytes. A larger picture is only counted and measured, not copied. */
  if (width * height <= 20) memcpy(seen.pixels, pixels, (size_t)(width * height) * 4);
}

static void QM80_CDECL OnVer(const Qm80DeviceInfo* info, uint16_t tick, const char* name,
                             const Qm80VersionRecord* version, void* user) {
  (void)info, (void)tick, (void)name, (void)user;
  ++seen.vers;
  /* A copy of the whole record, as main looks at it only after the callback has returned. */
  seen.version = *version;
}

static void QM80_CDECL OnGst(const Qm80DeviceInfo* info, uint16_t tick, const Qm80GestureRecord* gesture, void* user) {
  (void)info, (void)tick, (void)user;
  ++seen.gsts;
  seen.gesture = *gesture;
}

static void QM80_CDECL OnMsg(const Qm80DeviceInfo* info, uint16_t tick, const char* name, const char* text,
                             void* user) {
  (void)info, (void)tick, (void)user;
  ++seen.msgs;
  lstrcpynA(seen.msgName, name, sizeof(seen.msgName));
  lstrcpynA(seen.msgText, text, sizeof(seen.msgText));
}

/* Runs this thread's message loop until the condition holds or the time is up. */
#define PUMP_UNTIL(condition, ms)                                             \
  do {                                                                        \
    DWORD until_ = GetTickCount() + (ms);                                     \
    while (!(condition) && (LONG)(GetTickCount() - until_) < 0) {             \
      MSG msg_;                                                               \
      MsgWaitForMultipleObjects(0, NULL, FALSE, 10, QS_ALLINPUT);             \
      while (PeekMessageA(&msg_, NULL, 0, 0, PM_REMOVE)) DispatchMessageA(&msg_); \
    }                                                                         \
  } while (0)

/* Takes the folder from the program's own path, so the test finds its files whatever the current
   directory is. For C:\t\qm8flat.exe and "qm8flat.sim" the result is C:\t\qm8flat.sim. */
static void Beside(char* out, size_t size, const char* name) {
  char* slash;
  GetModuleFileNameA(NULL, out, (DWORD)size);
  slash = strrchr(out, '\\');
  if (slash) slash[1] = 0;
  lstrcatA(out, name);
}

/* An export into a typed function pointer. */
static void Find(HMODULE library, const char* name, void* slot) {
  /* The pointer's bytes are copied because slot stands for function pointers of many types. It
     must be the address of such a pointer, and a missing export leaves null in it. */
  FARPROC function = GetProcAddress(library, name);
  memcpy(slot, &function, sizeof(function));
}
/* Variable and export share one spelling, so a misspelt name does not compile. */
#define FIND(name) Find(library, #name, &name)

int main(void) {
  char script[MAX_PATH], log[MAX_PATH], path[512], upper[512];
  Qm80DeviceCallbacks table, copy;
  HMODULE library;
  Qm80Handle device;
  int i;

  Beside(script, sizeof(script), "qm8flat.sim");
  Beside(log, sizeof(log), "qm8flat.log");
  /* The environment is set before the library is loaded, so the values are in place however early
     it reads them. The same three numbers come back in the device path checked below. */
  SetEnvironmentVariableA("QM8_SIM_DEVICES", "2200:3100:01");
  SetEnvironmentVariableA("QM8_SIM_SCRIPT", script);
  SetEnvironmentVariableA("QM8_SIM_LOG", log);
  /* Removes what an earlier run may have left, so that the log cannot mix two runs. */
  DeleteFileA(log);

  library = LoadLibraryA("MvtdQm802_x86.dll");
  if (!library) {
    printf("qm8flat: cannot load MvtdQm802_x86.dll (error %lu)\n", GetLastError());
    return 1;
  }
  /* Goes through the whole list before giving up, so that one run names every missing export. */
  for (i = 0; i < 39; ++i)
    if (!GetProcAddress(library, kExports[i])) {
      printf("qm8flat: no export %s\n", kExports[i]);
      ++failures;
    }
  /* GetProcAddress takes an ordinal in place of the name pointer when only the low 16 bits are
     set. Programs linked by ordinal depend on these numbers, so a changed order counts as a
     failure. */
  for (i = 1; i <= 39; ++i)
    CHECK(GetProcAddress(library, (LPCSTR)(ULONG_PTR)i) == GetProcAddress(library, kExports[i - 1]));
  /* Without the full set, later calls could go through null pointers. */
  if (failures) return 1;
  FIND(CreateQm80Device);
  FIND(DestroyQm80Device);
  FIND(Qm80IsOpen);
  FIND(Qm80Open);
  FIND(Qm80OpenWithDevPath);
  FIND(Qm80Close);
  FIND(Qm80GetLastError);
  FIND(Qm80EnumDevice);
  FIND(Qm80GetDevPath);
  FIND(Qm80GetVersion);
  FIND(Qm80QueryFirmwareVersion);
  FIND(Qm80SendCommand);
  FIND(Qm80SetCamMode);
  FIND(Qm80GetTargetMonitor);
  FIND(Qm80SetTargetMonitor);
  FIND(Qm80GetExpirationTime);
  FIND(Qm80SetReportMessage);
  FIND(Qm80SetReportCommand);
  FIND(Qm80SetReportView);
  FIND(Qm80GetReportView);
  FIND(Qm80SetReportObject);
  FIND(Qm80GetReportObject);
  FIND(Qm80SetReportTouchPoint);
  FIND(Qm80SetReportGesture);
  FIND(Qm80SetExpirationTime);
  FIND(Qm80GetMsgWndHandle);
  FIND(Qm80SetTouchReportCoordinate);
  FIND(Qm80GetFeasibleGestureMask);
  FIND(Qm80SetFeasibleGestureMask);

  /* The version, whatever the arguments. */
  CHECK(Qm80GetVersion() == 0x2200);
  /* Under cdecl the caller removes its own arguments, so extra ones do no harm to the function
     called. */
  CHECK(((int(QM80_CDECL*)(int, const char*, double))Qm80GetVersion)(7, "x", 2.5) == 0x2200);

  /* Enumeration and paths. */
  CHECK(Qm80EnumDevice(0x2200, 0x3100) == 1);
  /* Kept in a buffer of its own, because the opening by path needs it after further Qm80GetDevPath
     calls. */
  lstrcpynA(path, Qm80GetDevPath(0), sizeof(path));
  CHECK(strcmp(path, "\\\\?\\hid#vid_2200&pid_3100&mi_01#7&1&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}") == 0);
  /* An index outside the list must give an empty string and not null, which strcmp could not take. */
  CHECK(strcmp(Qm80GetDevPath(5), "") == 0);
  CHECK(strcmp(Qm80GetDevPath(-1), "") == 0);

  /* The table is copied: what the caller changes afterwards changes nothing. */
  memset(&table, 0, sizeof(table));
  table.user = &seen;
  table.Open = OnOpen;
  table.Close = OnClose;
  table.RSP = OnRsp;
  table.TPT = OnTpt;
  table.IRD = OnIrd;
  table.PRV = OnPrv;
  table.VER = OnVer;
  table.GST = OnGst;
  table.MSG = OnMsg;
  copy = table;
  device = g_device = CreateQm80Device(&table);
  CHECK(device != NULL);
  /* From here on the caller's table would lead to the stranger. The check after the first opening
     shows whether the library noticed. */
  table.Open = OnStrangerOpen;
  table.user = NULL;

  /* Null handles: nothing happens, and the error says why. */
  DestroyQm80Device(NULL);
  CHECK(Qm80Open(NULL, 0x2200, 0x3100) == 0);
  /* The failed call had no handle, yet its error must be readable through a valid one. */
  CHECK(Qm80GetLastError(device) == Qm80ErrorInvalidParameter);
  CHECK(Qm80IsOpen(NULL) == 0);
  CHECK(Qm80GetLastError(NULL) == Qm80ErrorUnknown);
  CHECK(Qm80GetMsgWndHandle(NULL) == NULL);

  /* Opening by path, in any letter case; closing with the Close callback first. */
  CharUpperA(lstrcpynA(upper, path, sizeof(upper)));
  /* This path differs in the instance part, 0001 in place of 0000, so it must not match the
     simulated device. */
  CHECK(Qm80OpenWithDevPath(device, "\\\\?\\hid#vid_2200&pid_3100&mi_01#7&1&0&0001#{x}") == 0);
  CHECK(Qm80OpenWithDevPath(device, upper) == 1);
  CHECK(Qm80IsOpen(device) == 1);
  /* No messages are pumped in between, so the Open callback must have run before the opening call
     returned. */
  CHECK(seen.opens == 1 && seen.strangerCalls == 0);
  CHECK(Qm80GetMsgWndHandle(device) != NULL);
  CHECK(Qm80Close(device, TRUE) == 1);
  /* The Close callback, too, must be over when Qm80Close returns, and must have found the device
     still open. */
  CHECK(seen.closes == 1 && seen.openWhileClosing == 1);
  CHECK(Qm80IsOpen(device) == 0);

  /* Opening by ids: the Open callback tells which. */
  seen.openVid = seen.openPid = 0;
  CHECK(Qm80Open(device, 0x2200, 0x3100) == 1);
  CHECK(seen.opens == 2 && seen.openVid == 0x2200 && seen.openPid == 0x3100);
  CHECK(seen.strangerCalls == 0);

  /* The kinds of report this program takes; a switch is on only for 1. */
  Qm80SetReportMessage(device, TRUE);
  Qm80SetReportCommand(device, TRUE);
  Qm80SetReportTouchPoint(device, TRUE);
  Qm80SetReportGesture(device, TRUE);
  Qm80SetReportView(device, TRUE);
  CHECK(Qm80GetReportView(device) == 1);
  /* 2 is true in C but is not 1, so the switch must stay off. */
  Qm80SetReportObject(device, 2);
  CHECK(Qm80GetReportObject(device) == 0);

  /* A synchronous command's answer comes before the call returns. */
  CHECK(Qm80SendCommand(device, "calibration_screen_margin=?", FALSE, 1000) == 1);
  /* Again nothing is pumped between call and check: the callback has to run inside the command
     call. */
  CHECK(seen.rsps >= 1 && strcmp(seen.rspText, "calibration_screen_margin=5") == 0);

  /* The second monitor, from the script's list. */
  CHECK(Qm80GetTargetMonitor(device) == 0);
  /* The choice of monitor 1 also decides the screen coordinates expected for touches and gestures
     further down. */
  CHECK(Qm80SetTargetMonitor(device, 1) == 1);
  CHECK(Qm80GetTargetMonitor(device) == 1);

  /* A time of more than 32767 ms is refused, not sent negative. */
  CHECK(Qm80SetExpirationTime(device, 40000) == 0);
  CHECK(Qm80GetLastError(device) == Qm80ErrorInvalidParameter);
  /* The refused value must leave the former time in place. */
  CHECK(Qm80GetExpirationTime(device) == 5000);
  Qm80SetExpirationTime(device, 2000);
  CHECK(Qm80GetExpirationTime(device) == 2000);
  CHECK(Qm80SetFeasibleGestureMask(device, 0x3F) == 1 && Qm80GetFeasibleGestureMask(device) == 0x3F);
  /* A value that is not accepted gives 0, as with the camera mode 7 below. */
  CHECK(Qm80SetTouchReportCoordinate(device, 7) == 0);

  /* Cam1's sub-camera chosen: its rows make the preview. */
  CHECK(Qm80SetCamMode(device, cmSideViewCam1_1, FALSE, 300) == 1);
  CHECK(Qm80SetCamMode(device, 7, FALSE, 300) == 0);

  /* The version through its callback: major and minor in the record's order. */
  CHECK(Qm80QueryFirmwareVersion(device, 0) == 1);
  /* This answer may arrive after the query has returned, so the message loop has to run for it. */
  PUMP_UNTIL(seen.vers > 0, 3000);
  CHECK(seen.vers == 1);
  CHECK(seen.version.nvVersion == 7 && seen.version.major == 4 && seen.version.minor == 3);
  /* Compared by length, so the check does not count on a closing zero in these fields. */
  CHECK(memcmp(seen.version.date, "Dec 16 2026", 11) == 0 && memcmp(seen.version.time, "21:59:00", 8) == 0);

  /* The script's reports, from 0.6 s after the opening. */
  PUMP_UNTIL(seen.tpts > 0 && seen.irds[0] > 0 && seen.prvs > 0 && seen.gsts > 0 && seen.msgs > 0, 8000);
  /* The condition 0 never holds, so this pumps for the full time. A report delivered twice would
     then break the checks for exactly one. */
  PUMP_UNTIL(0, 300); /* nothing more may come */

  /* Touch points: contact 0 takes the largest status of the others. */
  CHECK(seen.tpts == 1 && seen.pointCount == 5);
  /* Of contacts 1 to 4 only number 3 is down, and contact 0 must follow it. */
  CHECK(seen.points[0].Flag == tfDown && seen.points[3].Flag == tfDown);
  CHECK(seen.points[1].Flag == tfUp && seen.points[2].Flag == tfUp && seen.points[4].Flag == tfUp);
  /* 2880 is 1920 + 960, half way across a 1920-pixel monitor that begins at 1920, and 540 is half
     of 1080. */
  CHECK(seen.points[3].X == 2880 && seen.points[3].Y == 540);
  CHECK(seen.points[3].Width == 191 && seen.points[3].Height == 53);
  /* Integer division drops the fraction: 192000 / 32768 gives 5, so X is 1925, and 108000 / 32768
     gives 3 for Y. */
  CHECK(seen.points[0].X == 1920 + 100 * 1920 / 32768 && seen.points[0].Y == 100 * 1080 / 32768);

  /* One whole line after its last chunk; camera 2's bad lines give nothing. */
  CHECK(seen.irds[0] == 1 && seen.lineLength == 1024);
  /* The expected bytes count up and wrap at 256, so byte 300 must be 44. A chunk lost or put in
     the wrong place would usually break the pattern. */
  for (i = 0; i < 1024; ++i)
    if (seen.line[i] != (uint8_t)i) {
      /* Repeats the failed comparison through CHECK to report it once, then leaves the loop so
         that one shift does not print a thousand lines. */
      CHECK(seen.line[i] == (uint8_t)i);
      break;
    }
  CHECK(seen.irds[1] == 0);

  /* The sub-camera's picture, once, bottom row first. */
  CHECK(seen.prvs == 1 && seen.prvWidth == 4 && seen.prvHeight == 5);
  CHECK(strcmp(seen.prvName, "PRV1-1") == 0);
  /* The first pixel of each row: i = 0 gives 80, so 0x505050, and i = 4 gives 16, so 0x101010. The
     brightness falls because the rows arrive from the bottom up. */
  for (i = 0; i < 5; ++i) CHECK(seen.pixels[i * 4] == (uint32_t)(16 * (5 - i)) * 0x010101u);
  /* The last pixel of all shows that the final row is filled to its end. */
  CHECK(seen.pixels[19] == 16u * 0x010101u);

  /* The gesture in screen coordinates, its message cut to 99 characters. */
  CHECK(seen.gsts == 1);
  CHECK(seen.gesture.GroupId == 1 && seen.gesture.Gesture == 1 && seen.gesture.IsZoom == 1);
  /* 63 equals the 0x3F set earlier, and 1.5 has an exact binary form, so comparing with == is
     sound. */
  CHECK(seen.gesture.FeasibleGestureMask == 63 && seen.gesture.Zoom == 1.5f);
  /* The same place and size as touch contact 3, so both kinds of report must be scaled alike. */
  CHECK(seen.gesture.X == 2880 && seen.gesture.Y == 540 && seen.gesture.Width == 191 && seen.gesture.Height == 53);
  /* Index 98 is the last character kept, so the cut must fall right after it. */
  CHECK(strlen(seen.gesture.Message) == 99 && seen.gesture.Message[98] == '8');

  CHECK(seen.msgs == 1 && strcmp(seen.msgName, "CAL") == 0 && strcmp(seen.msgText, "CAL_AXIS_OK:") == 0);

  CHECK(Qm80Close(device, TRUE) == 1);
  /* One Close callback for each of the two openings. */
  CHECK(seen.closes == 2);
  DestroyQm80Device(device);
  (void)copy;
  printf("qm8flat: %d checks failed\n", failures);
  return failures ? 1 : 0;
}
