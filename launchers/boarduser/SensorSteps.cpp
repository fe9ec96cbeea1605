// The board driving the touch sensor: the simulated sensor's wire log (QM8_SIM_LOG, set by
// scripts/run with the simulated device library beside Quillora.exe) shows the commands
// the board's instant-mode rules send, in order: at the start, for the annotation, back
// at idle, for another process, and after the sensor was unplugged and came back.
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <fstream>
#include <string>
#include <vector>

#include "launchers/boarduser/ScriptedUser.h"
#include "launchers/boarduser/Steps.h"
#include "os/AwaitTestSupport.h"
#include "platform_windows/input/SystemInputTestSupport.h"

namespace boarduser {

namespace {

constexpr char kIdle[] = "\"instant_mode=C,1000,0x00000000\"";
constexpr char kAnnotation[] = "\"instant_mode=C,1000,0x00000001\"";
constexpr char kOpened[] = "\"instant_mode=C,5000,0x00000000\"";
constexpr UINT kHostCommand = WM_USER + 500;
constexpr char kCalibrationMode[] = "\"instant_mode=MC,1000,0x00000000\"";
constexpr char kMarginQuery[] = "\"calibration_screen_margin=?\"";
constexpr char kCalibrationStart[] = "\"calibration_mode=8\"";
constexpr char kCalibrationStop[] = "\"calibration_mode=0\"";
constexpr uint32_t kMarginGrey = 0xCCCCCC;

HWND calibrationWindow = nullptr;  // the window the settings page's button opened

size_t seen = 0;  // the commands the earlier steps looked at

std::string environment(const char* name) {
  char value[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableA(name, value, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::string(value, length) : std::string();
}

std::string logPath() { return environment("QM8_SIM_LOG"); }

// Asks the simulated sensor for an event its script leaves to the run: a file of the
// event's name in QM8_SIM_REQUESTS, which the simulated library looks for while in use.
bool askSensor(const char* event) {
  const std::string folder = environment("QM8_SIM_REQUESTS");
  if (folder.empty()) return false;
  const HANDLE file = CreateFileA((folder + "\\" + event).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

// Whether the wire log holds a line of the simulated device's own.
bool logged(const char* line) {
  std::ifstream in(logPath());
  std::string read;
  while (std::getline(in, read)) {
    if (read == line) return true;
  }
  return false;
}

// The host's commands on the wire so far, as `id=N "text"`.
std::vector<std::string> wireCommands() {
  std::vector<std::string> found;
  std::ifstream in(logPath());
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("host CMD ", 0) == 0) found.push_back(line.substr(9));
  }
  return found;
}

bool endsWith(const std::string& command, const char* text) {
  const std::string tail(text);
  return command.size() >= tail.size() && command.compare(command.size() - tail.size(), tail.size(), tail) == 0;
}

// Awaits `count` commands after the ones seen, each ending with its text, in order (other
// commands between them are let pass); moves past them.
bool awaitCommands(std::initializer_list<const char*> texts,
                   std::chrono::milliseconds patience = quillora::testsupport::kPatience) {
  size_t end = seen;
  const bool found = quillora::testsupport::awaitTrue(
      [&] {
        const std::vector<std::string> commands = wireCommands();
        size_t at = seen;
        for (const char* text : texts) {
          while (at < commands.size() && !endsWith(commands[at], text)) ++at;
          if (at == commands.size()) return false;
          ++at;
        }
        end = at;
        return true;
      },
      patience);
  if (found) seen = end;
  return found;
}

bool describe(bool ok, const wchar_t* why) {
  if (!ok) {
    failed(why);
    const std::vector<std::string> commands = wireCommands();
    for (size_t i = commands.size() > 12 ? commands.size() - 12 : 0; i < commands.size(); ++i) {
      fprintf(stderr, "  wire: %s\n", commands[i].c_str());
    }
  }
  return ok;
}

struct Search {
  DWORD process;
  HWND found;
};

// The board's visible top-most popup without a caption over the whole primary screen.
BOOL CALLBACK findCalibration(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<Search*>(context);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  RECT r = {};
  GetWindowRect(window, &r);
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  const LONG_PTR extended = GetWindowLongPtrW(window, GWL_EXSTYLE);
  if (process == search->process && IsWindowVisible(window) && (style & WS_POPUP) && !(style & WS_CAPTION) &&
      (extended & WS_EX_TOPMOST) && GetWindowTextLengthW(window) == 0 && r.left == 0 && r.top == 0 &&
      r.right == GetSystemMetrics(SM_CXSCREEN) && r.bottom == GetSystemMetrics(SM_CYSCREEN)) {
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    // The board's view groups cover the screen too; the calibration window is a tool
    // window of a class of the window layer that only redraws on resizing.
    if (wcsncmp(name, L"QuilloraWnd:", 12) == 0 && (extended & WS_EX_TOOLWINDOW) &&
        GetClassLongPtrW(window, GCL_STYLE) == (CS_HREDRAW | CS_VREDRAW)) {
      search->found = window;
      return FALSE;
    }
  }
  return TRUE;
}

HWND findCalibrationWindow(HWND board) {
  Search search = {0, nullptr};
  GetWindowThreadProcessId(board, &search.process);
  EnumWindows(findCalibration, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

// At the start the sensor opens (its answers wanted: the library's default time of 5000 ms,
// id 2) and the idle screen switches the instant mode off (id 3), renewed from then on.
bool sensorAtStart(Run&) {
  if (logPath().empty()) return failed(L"no QM8_SIM_LOG: the board runs without the simulated sensor");
  const bool started = quillora::testsupport::awaitTrue([] {
    const std::vector<std::string> commands = wireCommands();
    return commands.size() >= 2;
  });
  const std::vector<std::string> commands = wireCommands();
  if (!describe(started && commands[0] == std::string("id=2 ") + kOpened && commands[1] == std::string("id=3 ") + kIdle,
                L"the start's commands are not the open's and the idle's"))
    return false;
  seen = 2;
  return describe(awaitCommands({kIdle, kIdle}), L"the idle instant mode is not renewed");
}

// The annotation's hot key: the view needs the instant mode, renewed while it is open.
bool sensorForAnnotation(Run& run) {
  // The splash's annotation left its own commands on the wire: only newer ones count.
  seen = wireCommands().size();
  if (!openAnnotation(run)) return failed(L"the annotation did not open");
  return describe(awaitCommands({kAnnotation, kAnnotation}), L"the annotation's instant mode is not sent and renewed");
}

// Escape ends the annotation: the idle screen switches the mode off again.
bool sensorAfterEscape(Run& run) {
  // The first Escape after the hot key is still lost at times here, with the group in
  // front; each lost press is said, and pressed again as a user would.
  bool closed = false;
  for (int press = 1; press <= 4 && !closed; ++press) {
    platform_windows::testsupport::pressKeys({VK_ESCAPE});
    closed = quillora::testsupport::awaitTrue([&] { return !IsWindow(run.group); }, std::chrono::seconds(8));
    if (!closed) {
      const HWND front = GetForegroundWindow();
      wchar_t name[64] = L"";
      GetClassNameW(front, name, 64);
      fwprintf(stdout, L"  Escape %d left the annotation open; in front: %ls%ls\n", press, name,
               GetAncestor(front, GA_ROOT) == run.group ? L" (the group)" : L"");
    }
  }
  run.group = nullptr;
  if (!closed) return failed(L"Escape did not end the annotation");
  return describe(awaitCommands({kIdle}), L"the idle screen did not switch the instant mode off");
}

// Another process (as the reader does) needs the mode and then no longer.
bool sensorForAnotherProcess(Run& run) {
  SendMessageW(run.board, kHostCommand, 34666, 0);
  if (!describe(awaitCommands({kAnnotation}), L"another process's need is not on the wire")) return false;
  SendMessageW(run.board, kHostCommand, 34666, 1);
  return describe(awaitCommands({kIdle}), L"another process's end is not on the wire");
}

// The sensor is unplugged (the script leaves it to the run) and the board's reading hears
// of it; plugged in again, the next view's start opens it again and sends the view's
// mode. The re-open's own command comes first, as the first of a new client table (id 2);
// it keeps the instant-mode time the board last gave the device (1000 ms).
bool sensorReopened(Run& run) {
  if (!askSensor("unplug")) return failed(L"cannot ask the simulated sensor to unplug (QM8_SIM_REQUESTS)");
  if (!quillora::testsupport::awaitTrue([] { return logged("sim read refused: unplugged"); }))
    return describe(false, L"the board's reading did not hear of the unplug");
  seen = wireCommands().size();
  if (!askSensor("replug")) return failed(L"cannot ask the simulated sensor to plug in again");
  if (!openAnnotation(run)) return failed(L"the annotation did not open after the unplug");
  const size_t replugged = seen;
  if (!describe(awaitCommands({kIdle, kAnnotation}), L"the sensor was not opened again by the view's start")) return false;
  const std::vector<std::string> commands = wireCommands();
  return describe(replugged < commands.size() && commands[replugged] == std::string("id=2 ") + kIdle,
                  L"the re-open's command is not the first of a new client table");
}

// The touch-sensor page's Start Calibration, clicked: the settings window closes and the
// calibration window covers the screen, on top; it asks the sensor for its margin and,
// once painted with the answer (5: grey lines 5 % in from the edges), starts it.
bool startCalibration(Run& run) {
  constexpr int kCalibrate = 2161;
  const HWND settings = openSettingsWindow();
  if (!settings) return failed(L"no settings window");
  HWND button = nullptr;
  quillora::testsupport::awaitTrue([&] {
    for (HWND page = FindWindowExW(GetDlgItem(settings, 2000), nullptr, L"#32770", nullptr); page && !button;
         page = FindWindowExW(GetDlgItem(settings, 2000), page, L"#32770", nullptr)) {
      if (IsWindowVisible(page) && GetDlgItem(page, kCalibrate)) button = GetDlgItem(page, kCalibrate);
    }
    return button != nullptr;
  });
  if (!button) return failed(L"the touch-sensor page's Start Calibration is not shown");
  RECT r = {};
  GetWindowRect(button, &r);
  platform_windows::testsupport::clickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  if (!quillora::testsupport::awaitTrue([&] { return (calibrationWindow = findCalibrationWindow(run.board)) != nullptr; }))
    return failed(L"the calibration window did not open");
  if (!quillora::testsupport::awaitTrue([&] { return !IsWindow(settings); })) return failed(L"the settings window stays");
  if (!describe(awaitCommands({kCalibrationMode, kMarginQuery, kCalibrationMode, kCalibrationStart}),
                L"the calibration's commands are not on the wire"))
    return false;
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  const int mx = width * 5 / 100, my = height * 5 / 100;
  return quillora::testsupport::awaitTrue([&] {
    platform_windows::ReadPixels screen;
    return onTop(calibrationWindow) && platform_windows::readScreenPixels(screen) &&
           screenPixel(screen, mx - 1, height / 3) == kMarginGrey &&
           screenPixel(screen, width - mx - 1, height / 3) == kMarginGrey &&
           screenPixel(screen, width / 3, my - 1) == kMarginGrey &&
           screenPixel(screen, width / 3, height - my - 1) == kMarginGrey &&
           screenPixel(screen, width / 2, height / 2) == 0xFFFFFF && screenPixel(screen, mx, height / 3) == 0xFFFFFF;
  });
}

// Escape closes it: what was under it is on top again, and as self mode never began no
// stop goes to the sensor.
bool escapeCalibration(Run&) {
  if (!calibrationWindow) return failed(L"no calibration window");
  const HWND closing = calibrationWindow;
  calibrationWindow = nullptr;
  bool closed = false;
  for (int press = 1; press <= 3 && !closed; ++press) {
    platform_windows::testsupport::pressKeys({VK_ESCAPE});
    closed = quillora::testsupport::awaitTrue([&] { return !IsWindow(closing); }, std::chrono::seconds(5));
    if (closed && press > 1) fprintf(stdout, "  Escape closed the calibration at press %d\n", press);
  }
  if (!closed) return failed(L"Escape did not close the calibration window");
  const HWND shown = WindowFromPoint(POINT{GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2});
  if (shown && GetAncestor(shown, GA_ROOT) == closing) return failed(L"the calibration window is still what is seen");
  Sleep(500);
  const std::vector<std::string> commands = wireCommands();
  for (size_t i = seen; i < commands.size(); ++i) {
    if (endsWith(commands[i], kCalibrationStop)) return describe(false, L"a stop went out without self mode");
  }
  return true;
}

}  // namespace boarduser
