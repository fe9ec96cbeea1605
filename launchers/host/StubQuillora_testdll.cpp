// A stand-in for Quillora.dll that the host program's test puts beside "Quillora.exe": its
// Quillora3 calls the host's codes and writes what it was given and each answer, one line
// each, into "stub.log" beside itself. The board mode answers 1 (the board ran). The cast
// and remote modes hand the host a window creator, as the real ones do, log the host
// messages their window gets, and run until it is closed.
#include <windows.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

#include "classlib/CString.h"
#include "launchers/host/ProcessTestSupport.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/host/SharedInterface.h"

namespace {

using host::testsupport::utf8;

// Set from inside the host's call of createStandIn, so a non-null value shows that the host used
// the creator it was given.
HWND standIn = nullptr;

// The cast and remote modes' windows are stand-ins: a bare window of a system class.
HWND createStandIn() {
  // Without WS_VISIBLE the window stays hidden, and as its class brings its own procedure, nothing
  // sent to it reaches the log.
  standIn = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"stand-in", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                            nullptr);
  return standIn;
}

// A mode's window: logs the host's messages 1524 to 1529 and WM_COPYDATA, and ends the
// mode's message loop when it is destroyed.
SharedInterface* modeHost = nullptr;

LRESULT CALLBACK modeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The test's stand-in for an app that connects to the remote server.
  if (message == WM_USER + 500 && wParam == 1) modeHost->remote(13, static_cast<int32_t>(0x40000000));
  // WM_USER is 1024, so this covers 1524 to 1529. A 1524 with wParam 1 has already called the host
  // above and is logged here as well.
  if (message >= WM_USER + 500 && message <= WM_USER + 505) {
    FILE* log = host::testsupport::openStubLog();
    fprintf(log, "message %u %u\n", message, static_cast<unsigned>(wParam));
    fclose(log);
    return 0;
  }
  if (message == WM_COPYDATA) {
    // The record is valid only while the message is handled; just its kind and size are logged,
    // not its data.
    const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    FILE* log = host::testsupport::openStubLog();
    fprintf(log, "copydata %u %u\n", static_cast<unsigned>(copy->dwData), static_cast<unsigned>(copy->cbData));
    fclose(log);
    return 1;
  }
  // The quit message makes GetMessageW return 0, which ends the loop in runMode; the destroy
  // message itself still goes on to the default procedure.
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(window, message, wParam, lParam);
}

// Filled when the host calls createModeWindow; runMode learns from it whether a window was made.
HWND modeWindow = nullptr;

HWND createModeWindow() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = modeProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"Quillora stub mode";
  RegisterClassW(&windowClass);
  modeWindow = CreateWindowExW(WS_EX_TOOLWINDOW, windowClass.lpszClassName, L"stub mode", WS_POPUP, 0, 0, 1, 1,
                               nullptr, nullptr, windowClass.hInstance, nullptr);
  return modeWindow;
}

// Runs one cast or remote mode from start to end: hands over the window creator, reports the
// start, pumps messages until the window is destroyed, then reports the end and withdraws the
// creator. Returns 1 after a full run and 0 when no window came about.
int32_t runMode(SharedInterface* host, int32_t mode, va_list args) {
  FILE* log = host::testsupport::openStubLog();
  const bool remote = mode == host::kModeRemoteServer;
  // The cast mode is taken to carry no further argument, so none is read and 0 is logged; reading
  // one that was not passed would be undefined.
  const int32_t argument = mode == host::kModeCast ? 0 : va_arg(args, int32_t);
  fprintf(log, "mode %d %d\n", mode, argument);
  modeHost = host;
  if (remote) {
    host->setRemoteWindowCreator(createModeWindow);
  } else {
    host->setCastWindowCreator(createModeWindow, mode == host::kModeCastServer ? 1 : 0, 0, argument);
  }
  fprintf(log, "window %s\n", modeWindow ? "made" : "none");
  // Closed before the loop, because modeProc opens the log itself for each message.
  fclose(log);
  // Without a window no WM_DESTROY would ever come, and the loop below would wait forever.
  if (!modeWindow) return 0;
  if (mode == host::kModeCast) host->notify(11, modeWindow);
  // The value does not fit a positive int32_t; the cast keeps its bits, with only the top one set.
  // modeProc later passes the next lower bit through the same operation.
  if (remote) host->remote(13, static_cast<int32_t>(0x80000000u));
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  if (mode == host::kModeCast) host->notify(11, static_cast<HWND>(nullptr));
  // The state goes back to 0 before the creator is withdrawn, the reverse of the order at the
  // start.
  if (remote) {
    host->remote(13, 0);
    host->setRemoteWindowCreator(nullptr);
  } else {
    host->setCastWindowCreator(nullptr, mode == host::kModeCastServer ? 1 : 0, 0, 0);
  }
  log = host::testsupport::openStubLog();
  fprintf(log, "mode %d ended\n", mode);
  fclose(log);
  return 1;
}

}  // namespace

// What follows mode depends on its value: nothing is read for cast, one integer for the cast
// server and remote server, an integer and a text for the command mode, and for the board a flag
// with a text only when the flag is 1. Reading them in another order or type would be undefined.
extern "C" __declspec(dllexport) int32_t Quillora3(SharedInterface* host, int32_t mode, ...) {
  FILE* log = host::testsupport::openStubLog();
  va_list args;
  va_start(args, mode);
  if (mode == host::kModeCast || mode == host::kModeCastServer || mode == host::kModeRemoteServer) {
    // runMode opens the log for itself, so this handle is closed first.
    fclose(log);
    const int32_t result = runMode(host, mode, args);
    va_end(args);
    return result;
  }
  if (mode == host::kModeCommand) {
    // Read in a statement of its own: the order in which a call's arguments are evaluated is
    // unspecified, so two va_arg reads in one call could swap.
    const int32_t caller = va_arg(args, int32_t);
    fprintf(log, "command %d %s\n", caller, utf8(va_arg(args, const wchar_t*)).c_str());
    // Opened and not created, so that looking for the memory cannot make it.
    HANDLE state = OpenFileMappingW(FILE_MAP_READ, FALSE, L"Quillora::3::state");
    fprintf(log, "state memory %s\n", state ? "present" : "absent");
    fprintf(log, "query 4 = %lld\n", static_cast<long long>(host->query(host::kQueryStateMemory)));
    va_end(args);
    fclose(log);
    return 1;
  }
  const int32_t flag = va_arg(args, int32_t);
  fprintf(log, "board %d %s\n", flag, flag == 1 ? utf8(va_arg(args, const wchar_t*)).c_str() : "");
  va_end(args);

  fprintf(log, "query 1 = %llx\n", static_cast<unsigned long long>(host->query(host::kQueryVersion)));
  // The answer is an address in this process carried as an integer; the checks below read the
  // memory directly through it.
  const auto* memory = reinterpret_cast<const uint8_t*>(host->query(host::kQueryStateMemory));
  fprintf(log, "query 4 %s\n", memory ? "set" : "null");
  // Everything after this reads through the pointer, so a null one ends the run with 0.
  if (!memory) {
    fclose(log);
    return 0;
  }
  // The plain offsets 8, 2064, 2712 and 2716 are kLibraryPath, kReferenceAddress, kMainWindow and
  // kAdviceWindow of StateLayout.h; a change there has to be made here by hand.
  fprintf(log, "library %s\n", utf8(reinterpret_cast<const wchar_t*>(memory + 8)).c_str());
  const auto reference = static_cast<uint32_t>(host->query(host::kQueryBaseAddress, 0));
  // Zero on both sides does not count as a match.
  fprintf(log, "query 30 %s\n", reference && reference == *reinterpret_cast<const uint32_t*>(memory + 2064)
                                    ? "the stored address"
                                    : "wrong");
  // Preset so that the log shows "built in" if the host leaves the text untouched.
  CString text(L"built in");
  const INT_PTR handled = host->query(host::kQueryHostString, host::kStringTrayIcon, &text);
  fprintf(log, "query 41 = %lld %s\n", static_cast<long long>(handled), text.toUtf8().c_str());
  HICON icon = nullptr;
  const INT_PTR iconAnswer = host->query(host::kQueryAppIcon, 0, &icon);
  // The program's own icon resource, not the stock one.
  const bool own = FindResourceW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14)) != nullptr;
  fprintf(log, "query 51 = %lld %s\n", static_cast<long long>(iconAnswer), icon ? (own ? "own icon" : "icon") : "none");
  // The desktop window serves as a known, existing handle, so no window has to be made for the
  // check.
  HWND desktop = GetDesktopWindow();
  host->setMainWindows(desktop, nullptr);
  host->setAdviceWindow(desktop);
  const auto desktopWord = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(desktop));
  fprintf(log, "main window %s\n", *reinterpret_cast<const uint32_t*>(memory + 2712) == desktopWord ? "stored" : "lost");
  fprintf(log, "advice window %s\n", *reinterpret_cast<const uint32_t*>(memory + 2716) == desktopWord ? "stored" : "lost");
  // Cleared again so that the desktop is not left recorded as the board's window.
  host->setMainWindows(nullptr, nullptr);
  host->setAdviceWindow(nullptr);
  fprintf(log, "notify 12 = %d\n", host->notify(12));
  fprintf(log, "recorder 1 = %d\n", host->recorder(host::kRecorderStart, 0, 0, 10, 10, L"C:\\r.mp4"));
  fprintf(log, "recorder 6 = %d\n", host->recorder(host::kRecorderState, 1234));
  fprintf(log, "cast 6 = %d\n", host->cast(6, 0, nullptr, nullptr));
  fprintf(log, "remote 12 = %d\n", host->remote(12));
  host->setRemoteWindowCreator(createStandIn);
  fprintf(log, "remote creator %s\n", standIn ? "called" : "not called");
  fprintf(log, "remote 2 = %d\n", host->remote(2, standIn));
  host->setRemoteWindowCreator(nullptr);
  // IsWindow is false for a null handle too, so "closed" tells something only when the creator
  // line before it says "called".
  fprintf(log, "remote window %s\n", IsWindow(standIn) ? "left" : "closed");
  // Reset so that the cast check below cannot pass on the remote window's old handle.
  standIn = nullptr;
  host->setCastWindowCreator(createStandIn, 0, 0, 0);
  fprintf(log, "cast creator %s\n", standIn ? "called" : "not called");
  host->setCastWindowCreator(nullptr, 0, 0, 0);
  fprintf(log, "cast window %s\n", IsWindow(standIn) ? "left" : "closed");
  fclose(log);
  return 1;
}
