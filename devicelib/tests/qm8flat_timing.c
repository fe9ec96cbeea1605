/* Figures of the device library's way from the sensor to a program: the test build's
   simulated sensor sends a touch report every millisecond for the given seconds (10 by
   default), each stamped with its send time on the performance counter, and this
   program's idle message loop takes the callbacks. Prints how many came and how long
   they took; judges nothing. */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "devicelib/exports/rules/Qm80Flat.h"

typedef void* Qm80Handle;

/* Delays in microseconds, in order of arrival until main sorts them. */
static uint32_t* g_latencies;
/* g_count goes on past g_capacity, so the printed number of callbacks is true even when not every
   delay was stored. */
static size_t g_count, g_capacity;

/* Whole seconds and the remainder are scaled apart, so that the large counter is never multiplied
   by a million. At 10 MHz, 25000000 ticks give 2000000 + 500000. Only the low 16 bits are kept, to
   match the report's tick. */
static uint16_t NowMicroseconds(void) {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return (uint16_t)(now.QuadPart / frequency.QuadPart * 1000000 +
                    now.QuadPart % frequency.QuadPart * 1000000 / frequency.QuadPart);
}

static void QM80_CDECL OnTpt(const Qm80DeviceInfo* info, uint16_t tick, int guess, const Qm80TouchPointList* list,
                             void* user) {
  (void)info, (void)guess, (void)list, (void)user;
  /* The cast makes the difference right across a wrap: sent at 65530 and received at 20 gives 26.
     This holds for delays below 65.536 ms, the full range of 16 bits. */
  if (g_count < g_capacity) g_latencies[g_count] = (uint16_t)(NowMicroseconds() - tick);
  ++g_count;
}

static void Find(HMODULE library, const char* name, void* slot) {
  /* A missing export leaves null in the slot, which main tests before the first call. */
  FARPROC function = GetProcAddress(library, name);
  memcpy(slot, &function, sizeof(function));
}

static int Compare(const void* a, const void* b) {
  uint32_t x = *(const uint32_t*)a, y = *(const uint32_t*)b;
  /* Compares instead of subtracting, since an unsigned difference would wrap when x is smaller. */
  return x < y ? -1 : x > y;
}

static void Beside(char* out, size_t size, const char* name) {
  char* slash;
  GetModuleFileNameA(NULL, out, (DWORD)size);
  slash = strrchr(out, '\\');
  if (slash) slash[1] = 0;
  lstrcatA(out, name);
}

int main(int argc, char** argv) {
  char script[MAX_PATH];
  Qm80DeviceCallbacks table;
  HMODULE library;
  Qm80Handle device;
  Qm80Handle(QM80_CDECL * create)(const Qm80DeviceCallbacks*);
  void(QM80_CDECL * destroy)(Qm80Handle);
  int(QM80_CDECL * open)(Qm80Handle, uint16_t, uint16_t);
  int(QM80_CDECL * reportTouch)(Qm80Handle, BOOL);
  int(QM80_CDECL * close)(Qm80Handle, BOOL);
  int seconds = argc > 1 ? atoi(argv[1]) : 10;
  size_t measured;
  DWORD start;

  /* atoi gives 0 for text that is no number, so such an argument means one second. */
  if (seconds < 1) seconds = 1;
  Beside(script, sizeof(script), "qm8flat_timing.sim");
  SetEnvironmentVariableA("QM8_SIM_DEVICES", "2200:3100:01");
  SetEnvironmentVariableA("QM8_SIM_SCRIPT", script);
  library = LoadLibraryA("MvtdQm802_x86.dll");
  if (!library) {
    printf("qm8flat_timing: cannot load MvtdQm802_x86.dll (error %lu)\n", GetLastError());
    return 1;
  }
  Find(library, "CreateQm80Device", &create);
  Find(library, "DestroyQm80Device", &destroy);
  Find(library, "Qm80Open", &open);
  Find(library, "Qm80SetReportTouchPoint", &reportTouch);
  Find(library, "Qm80Close", &close);
  if (!create || !destroy || !open || !reportTouch || !close) {
    printf("qm8flat_timing: exports missing\n");
    return 1;
  }
  /* Four times the expected number: 10 seconds give 40000 places for about 10000 reports. */
  g_capacity = (size_t)seconds * 4000;
  g_latencies = (uint32_t*)calloc(g_capacity, sizeof(uint32_t));
  memset(&table, 0, sizeof(table));
  table.TPT = OnTpt;
  device = create(&table);
  if (!device || open(device, 0x2200, 0x3100) != 1) {
    printf("qm8flat_timing: the simulated sensor did not open\n");
    return 1;
  }
  reportTouch(device, TRUE);
  start = GetTickCount();
  /* The unsigned difference stays right when the tick count wraps. The 50 ms limit on the wait
     below lets the loop end on time even if no message comes. */
  while (GetTickCount() - start < (DWORD)seconds * 1000) {
    MSG msg;
    MsgWaitForMultipleObjects(0, NULL, FALSE, 50, QS_ALLINPUT);
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  /* Reports are switched off before the closing, and nothing is pumped after this. */
  reportTouch(device, FALSE);
  close(device, FALSE);
  destroy(device);

  /* Only stored delays may be sorted and read. With 10000 of them the median is entry 5000, p99
     entry 9900 and the maximum entry 9999. */
  measured = g_count < g_capacity ? g_count : g_capacity;
  printf("qm8flat_timing: %d s at 1000 touch reports/s: %lu callbacks (%d sent)\n", seconds, (unsigned long)g_count,
         seconds * 1000);
  if (measured > 0) {
    qsort(g_latencies, measured, sizeof(uint32_t), Compare);
    printf("qm8flat_timing: report to callback: median %.2f ms, p99 %.2f ms, max %.2f ms\n",
           g_latencies[measured / 2] / 1000.0, g_latencies[measured * 99 / 100] / 1000.0,
           g_latencies[measured - 1] / 1000.0);
  }
  free(g_latencies);
  return 0;
}
