/*
 * Answers the windows' questions about time, DPI, metrics, pointer and frame bounds from the
 * running system. Functions that older systems lack are looked up once at run time and kept in a
 * shared table, and a null entry sends the caller to its fallback or to a FALSE result.
 */
#include "platform_windows/gui/GuiEnvironment.h"

namespace platform_windows {

namespace {

// The entry points newer systems have, looked up once.
struct EntryPoints {
  using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
  using DwmGetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, void*, DWORD);

  GetDpiForMonitorFn getDpiForMonitor = nullptr;
  GetSystemMetricsForDpiFn getSystemMetricsForDpi = nullptr;
  DwmGetWindowAttributeFn dwmGetWindowAttribute = nullptr;

  EntryPoints() {
    // Kept loaded for the process's life.
    if (HMODULE shcore = LoadLibraryW(L"shcore.dll")) {
      getDpiForMonitor =
          reinterpret_cast<GetDpiForMonitorFn>(reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
    }
    // Every process with windows already has user32 loaded, so a handle without a new reference is
    // enough.
    if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
      getSystemMetricsForDpi = reinterpret_cast<GetSystemMetricsForDpiFn>(
          reinterpret_cast<void*>(GetProcAddress(user32, "GetSystemMetricsForDpi")));
    }
    if (HMODULE dwm = LoadLibraryW(L"dwmapi.dll")) {
      dwmGetWindowAttribute = reinterpret_cast<DwmGetWindowAttributeFn>(
          reinterpret_cast<void*>(GetProcAddress(dwm, "DwmGetWindowAttribute")));
    }
  }
};

const EntryPoints& entryPoints() {
  // Built on the first call, so the libraries load only when one of these functions is first
  // needed.
  static const EntryPoints points;
  return points;
}

constexpr int kEffectiveDpi = 0;           // MDT_EFFECTIVE_DPI
constexpr DWORD kExtendedFrameBounds = 9;  // DWMWA_EXTENDED_FRAME_BOUNDS

}  // namespace

// Wraps to zero after about 49.7 days; elapsed time stays right as an unsigned difference, as 0x10
// - 0xFFFFFFF0 is 32 ms.
uint32_t GuiEnvironment::now() { return GetTickCount(); }

void GuiEnvironment::monitorDpi(HMONITOR monitor, UINT* dpiX, UINT* dpiY) {
  // A zero DPI counts as failure too, so the fallback then overwrites both values.
  if (entryPoints().getDpiForMonitor && SUCCEEDED(entryPoints().getDpiForMonitor(monitor, kEffectiveDpi, dpiX, dpiY)) &&
      *dpiX && *dpiY) {
    return;
  }
  HDC screen = GetDC(nullptr);
  *dpiX = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
  *dpiY = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(nullptr, screen);
}

int GuiEnvironment::systemMetricForDpi(int index, UINT dpi, UINT baseDpi) {
  if (entryPoints().getSystemMetricsForDpi) return entryPoints().getSystemMetricsForDpi(index, dpi);
  // Without a base DPI the metric is returned unscaled, which avoids dividing by zero.
  if (baseDpi == 0) return GetSystemMetrics(index);
  // Multiplies before dividing to keep the ratio: 17 at 144 over 96 gives 25, while 144 / 96 first
  // would give 1.
  return static_cast<int>(static_cast<UINT>(GetSystemMetrics(index)) * dpi / baseDpi);
}

POINT GuiEnvironment::cursorPos() {
  POINT p = {0, 0};
  GetCursorPos(&p);
  return p;
}

// The high bit means down now; the low bit, a press since an earlier call, is masked out.
bool GuiEnvironment::leftButtonDown() { return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; }

BOOL GuiEnvironment::frameBounds(HWND window, RECT* bounds) {
  if (!entryPoints().dwmGetWindowAttribute) return FALSE;
  return SUCCEEDED(entryPoints().dwmGetWindowAttribute(window, kExtendedFrameBounds, bounds, sizeof(RECT)));
}

GuiEnvironment& GuiEnvironment::system() {
  static GuiEnvironment environment;
  return environment;
}

}  // namespace platform_windows
