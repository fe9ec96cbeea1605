// The host object that "Quillora.exe" hands to the main library: answers from the state
// memory, named values in the user's registry, and relays to the board's windows (the
// advice window's records, the manager window's update messages). Any thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "launchers/host/DiscoveryEvent.h"
#include "launchers/host/ModeProcesses.h"
#include "launchers/host/ModeWindows.h"
#include "launchers/host/StateMemory.h"
#include "platform_windows/base/ScopedHandle.h"
#include "platform_windows/host/SharedInterface.h"

namespace host {

// Messages to the board's windows (WM_USER + 500 ...).
constexpr UINT kHostCommandMessage = WM_USER + 500;
constexpr UINT kUpdateMessage = WM_USER + 501;
constexpr UINT kRecorderEventMessage = WM_USER + 502;
constexpr WPARAM kUpgradeInstaller = 70543;
constexpr WPARAM kCheckUpdates = 25145;
constexpr WPARAM kRecorderStateEvent = 25153;
constexpr WPARAM kRecorderFailedEvent = 25154;
constexpr WPARAM kInstantMode = 34666;
constexpr UINT kCastEventMessage = WM_USER + 503;
constexpr WPARAM kCastStateChanged = 27343;
constexpr WPARAM kCastButtonAgain = 32692;
// The recorder program beside the board's, which runs one recording.
constexpr wchar_t kRecorderProgramName[] = L"QuilloraRecorder.exe";
// The recorder window's commands (message 1526): stop and close, pause, resume.
constexpr UINT kRecorderControlMessage = WM_USER + 502;
constexpr WPARAM kRecorderStop = 2590;
constexpr WPARAM kRecorderPause = 979;
constexpr WPARAM kRecorderResume = 25145;
// The cast host program beside the board's, which runs the cast and remote modes.
constexpr wchar_t kCastProgramName[] = L"QuilloraCast.exe";
// The program's icon resource (icon/host_icon.rc), the answer to query 51.
constexpr int kHostIconResource = 1;

class BoardHost : public SharedInterface {
 public:
  // memory: the mapped state memory, or null (then queries of it answer 0 and boxes trace).
  // reporter: the program run for a crash text, with " /report".
  BoardHost(StateMemory* memory, const wchar_t* reporter);
  ~BoardHost();

  INT_PTR query(int32_t code, ...) override;
  void setMainWindows(HWND main, HWND manager) override;
  int32_t notify(int32_t code, ...) override;
  void setAdviceWindow(HWND advice) override;
  int32_t box(int32_t type, ...) override;
  void setRecorderWindow(HWND recorder) override;
  int32_t recorder(int32_t code, ...) override;
  void setCastWindowCreator(WindowCreator creator, int32_t server, int32_t first, int32_t second) override;
  // 6: the cast state and centres; 7: the quick launcher's cast click; 8 (run): starts
  // "/castsvr 1" or closes the running server's window, non-zero when done.
  int32_t cast(int32_t code, ...) override;
  void setRemoteWindowCreator(WindowCreator creator) override;
  int32_t remote(int32_t code, ...) override;

 protected:
  StateMemory* memory_;
  ModeWindows modeWindows_;

 private:
  // The mode processes this host starts, made at the first need; null without memory.
  ModeProcesses* modeProcesses();
  void modeEnded(ModeWindows::Mode mode);
  int32_t runReporter(const wchar_t* text);
  int32_t sendToAdvice(const char* what, uint32_t kind, uint32_t first, uint32_t fourth, const wchar_t* text,
                       uint32_t second = 0, uint32_t third = 0);
  // The recorder record when it belongs to that process, else null (under mutex_).
  uint8_t* recorderRecord(int32_t process);
  // Recorder code 1: starts QuilloraRecorder.exe for the rectangle (left, top, width,
  // height) and path; its process id, or 0. REQUIRES: mutex_ held.
  int32_t startRecorder(int32_t left, int32_t top, int32_t width, int32_t height, const wchar_t* path);
  // Whether the recorder process of that id still runs. REQUIRES: mutex_ held.
  bool recorderRunning(int32_t process);
  // The program's big icon; null (traced) when the program has none.
  static HICON programIcon();

  std::wstring reporter_;
  std::mutex mutex_;
  HWND manager_ = nullptr;
  uint8_t updateState_ = 0;
  int8_t updatePercent_ = 0;
  // The last recorder process this host started, and its id.
  platform_windows::ScopedHandle recorderProcess_;
  int32_t recorderId_ = 0;
  std::mutex modesMutex_;
  std::unique_ptr<ModeProcesses> modes_;
  DiscoveryEvents discovery_;
};

}  // namespace host
