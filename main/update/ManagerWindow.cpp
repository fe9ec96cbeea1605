/*
 * Turns the messages of a popup window, created without WS_VISIBLE, into calls on the update
 * service, and gathers the settings that service starts from. create() hands the object's own
 * pointer to CreateWindowExW; proc stores it with the window at WM_NCCREATE and looks it up for
 * later messages. Timers run in a circle: the service asks for them through set() and kill(), and
 * they come back to it as WM_TIMER. The window belongs to the thread that called create() and has
 * to be destroyed there too.
 */
#include "main/update/ManagerWindow.h"

#include <shlobj.h>
#include <knownfolders.h>

#include <cstdio>
#include <ctime>

#include "main/host/CodeModule.h"
#include "main/host/HostCalls.h"
#include "platform/Log.h"
#include "platform/update/UpdateNames.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/text/LanguageText.h"

namespace main {

namespace {

const wchar_t kManagerClass[] = L"Quillora 3.0 : Manager";
// The recorder record in the host's state memory.
constexpr size_t kRecorderProcess = 2720;
constexpr size_t kRecorderWindow = 2728;

// Callers append names directly to the result, so exactly one separator is added when it is
// missing: "C:\Data" becomes "C:\Data\", while "C:\" stays as it is. A null or empty path gives
// "\".
quillora::os::Utf16String withBackslash(const wchar_t* path) {
  std::wstring text(path ? path : L"");
  if (text.empty() || text.back() != L'\\') text += L'\\';
  return quillora::os::wideToUtf16(text);
}

std::string osText() {
  OSVERSIONINFOEXW version{};
  // The size of the EX structure is what makes the call fill wSuiteMask and wProductType as well.
  version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version));
#pragma GCC diagnostic pop
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  char text[100];
  // Version 10.0 with suite mask 256, product type 1 and architecture 9 gives "w.10.0.256.1.9".
  std::snprintf(text, sizeof text, "w.%d.%d.%d.%d.%d", static_cast<int>(version.dwMajorVersion),
                static_cast<int>(version.dwMinorVersion), static_cast<int>(version.wSuiteMask),
                static_cast<int>(version.wProductType), static_cast<int>(system.wProcessorArchitecture));
  return text;
}

std::string language() {
  const LCID locale = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
  char name[10] = {};
  char country[10] = {};
  GetLocaleInfoA(locale, LOCALE_SISO639LANGNAME, name, sizeof name);
  GetLocaleInfoA(locale, LOCALE_SISO3166CTRYNAME, country, sizeof country);
  std::string text = std::string(name) + "_" + country;
  // Raises ASCII letters by hand, so the result does not depend on the C locale: "en" and "US"
  // become "EN_US".
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// mktime reads the UTC fields as if they were local time, so the difference is the zone's offset.
// At UTC+2, 12:00 UTC is read as 12:00 local, which is 10:00 UTC, and 7200 seconds give 2.0.
// gmtime_s leaves tm_isdst at 0, so daylight saving is not counted. Dividing as double keeps half
// hours such as 5.5.
double utcOffsetHours() {
  const time_t now = time(nullptr);
  struct tm utc {};
  gmtime_s(&utc, &now);
  return static_cast<double>(now - mktime(&utc)) / 60 / 60;
}

}  // namespace

quillora::update::UpdateConfig defaultUpdateConfig(CProfile& profile) {
  quillora::update::UpdateConfig config;
  quillora::update::readUpdateServer(profile.GetProfileString(L"Update", L"Server").toUtf8(), config.host,
                                     config.port);

  wchar_t path[MAX_PATH] = {};
  if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path))) {
    config.dataFolder = withBackslash(path) + quillora::os::wideToUtf16(L"Quillora3\\");
  }
  PWSTR downloads = nullptr;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Downloads, KF_FLAG_CREATE, nullptr, &downloads))) {
    config.downloadsFolder = withBackslash(downloads);
  }
  // Runs on both outcomes: the caller owns the buffer even after a failed call, and a null pointer
  // is ignored.
  CoTaskMemFree(downloads);
  config.facts.osText = osText();
  config.facts.language = language();
  config.facts.utcOffsetHours = utcOffsetHours();
  return config;
}

// The seams object fills four of the service's places, one for each interface it implements, and
// this window is the fifth, as its timers.
ManagerWindow::ManagerWindow(quillora::update::UpdateConfig config, quillora::update::UpdateFetch& fetch,
                             HostUpdateSeams& seams, quillora::os::FileSystem& files)
    : service_(std::move(config), seams, seams, *this, fetch, seams, seams, files) {}

// DestroyWindow sends WM_DESTROY before it returns, so the service's onDestroy runs while service_
// still exists. The window has to go first, because a class with a live window cannot be
// unregistered.
ManagerWindow::~ManagerWindow() {
  if (window_ && IsWindow(window_)) DestroyWindow(window_);
  // The class's procedure lives in this module, which may be unloaded next.
  UnregisterClassW(kManagerClass, codeModule());
}

HWND ManagerWindow::create() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  // A second window in the same module finds the class already registered and reuses it.
  if (!GetClassInfoExW(codeModule(), kManagerClass, &windowClass)) {
    windowClass = WNDCLASSEXW{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = proc;
    windowClass.hInstance = codeModule();
    windowClass.lpszClassName = kManagerClass;
    RegisterClassExW(&windowClass);
  }
  // WM_NCCREATE and WM_CREATE are handled inside this call, so window_ is set and the service has
  // started before it returns.
  window_ = CreateWindowExW(0, kManagerClass, L"Quillora Manager", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 320, 120,
                            nullptr, nullptr, codeModule(), this);
  return window_;
}

// Without a timer procedure the tick arrives in proc as WM_TIMER with this id. Setting an id that
// is already running replaces that timer.
void ManagerWindow::set(uint32_t id, uint32_t milliseconds) { SetTimer(window_, id, milliseconds, nullptr); }
void ManagerWindow::kill(uint32_t id) { KillTimer(window_, id); }

// Detects a recorder that went away without clearing its record: the process id is still there but
// its window no longer exists. A zero id or a zero handle means there is nothing to judge yet.
void ManagerWindow::checkRecorderWindow() {
  SharedInterface* host = getHost();
  auto* state = host ? reinterpret_cast<uint8_t*>(host->query(host::kQueryStateMemory)) : nullptr;
  if (!state) return;
  auto* process = reinterpret_cast<volatile LONG*>(state + kRecorderProcess);
  const LONG id = *process;
  const auto window = reinterpret_cast<HWND>(static_cast<uintptr_t>(*reinterpret_cast<volatile uint32_t*>(state + kRecorderWindow)));
  if (id == 0 || !window || IsWindow(window)) return;
  // Uses the copy of the id, since the field is zeroed next. Clearing it before the notice makes
  // later ticks return early, so the loss is reported once.
  setRecorderState(id, 0);
  // The recorder process reads the record too: one whole store of the 32-bit field.
  InterlockedExchange(process, 0);
  showNoticeBox(platform_windows::GetText(L"Record", L"RCD_RETRY"), 0);
}

LRESULT CALLBACK ManagerWindow::proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<ManagerWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->window_ = window;
  }
  auto* self = reinterpret_cast<ManagerWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages that come before WM_NCCREATE or after WM_DESTROY find no object and get the default
  // handling.
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      self->service_.onCreate();
      SetTimer(window, kRecorderTimer, 5000, nullptr);
      return 0;
    case WM_TIMER:
      // The service sees a tick first; the recorder timer is handled here only when the service
      // does not claim its id.
      if (self->service_.onTimer(static_cast<uint32_t>(wParam))) return 0;
      if (wParam == kRecorderTimer) {
        self->checkRecorderWindow();
        return 0;
      }
      break;
    case kManagerHostCommand:
      self->service_.onHostCommand(static_cast<int32_t>(wParam));
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // The empty paint marks the window as drawn; otherwise Windows would keep sending WM_PAINT.
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_DESTROY:
      // The service stops first, while window_ is still valid for its kill() calls. The stored
      // pointer is cleared afterwards, so the messages that follow cannot reach an object that may
      // be gone.
      self->service_.onDestroy();
      KillTimer(window, kRecorderTimer);
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      self->window_ = nullptr;
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace main
