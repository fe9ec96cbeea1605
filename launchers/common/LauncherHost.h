// The host object of a launcher process (the reader's or the recorder's): the host's
// state memory, the branding texts of the reader, and the relays to the board's windows.
// One per process, handed to Quillora3; any thread of the mode may call it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <mutex>
#include <string>

#include "launchers/args/LauncherIni.h"
#include "launchers/host/StateMemory.h"
#include "platform_windows/host/SharedInterface.h"

namespace launcher {

enum class LauncherKind { kReader, kRecorder };

// WM_USER + 500 and + 502 with their wParam codes.
constexpr UINT kInstantModeMessage = WM_USER + 500;
constexpr WPARAM kInstantModeCode = 34666;
constexpr UINT kRecorderEventMessage = WM_USER + 502;
constexpr WPARAM kRecorderStateCode = 25153;
constexpr WPARAM kRecorderEndedCode = 25154;
constexpr int32_t kIconResource = 128;

class LauncherHost : public SharedInterface {
 public:
  // ownFolder: the launcher's folder with its trailing backslash (the reporter is there).
  // stateName: the state memory's name (tests give their own).
  LauncherHost(LauncherKind kind, std::wstring ownFolder, const wchar_t* stateName = host::kStateMemoryName);

  // 1 once the host's state memory is mapped (it stays mapped), else 0.
  int attachStateMemory();
  bool attached() const;
  // The library path the host published, bounded to its field; null while not attached.
  const wchar_t* publishedLibraryPath() const;

  // Reader: the branding values read from "Quillora.ini" in iniFolder (no trailing
  // backslash).
  void setBranding(const LauncherIni& ini, const std::wstring& iniFolder);
  const std::wstring& homePage() const { return homePage_; }
  const std::wstring& iconImage() const { return iconImage_; }

  INT_PTR query(int32_t code, ...) override;
  void setMainWindows(HWND, HWND) override {}
  int32_t notify(int32_t code, ...) override;
  void setAdviceWindow(HWND) override {}
  int32_t box(int32_t type, ...) override;
  void setRecorderWindow(HWND window) override;
  int32_t recorder(int32_t code, ...) override;
  void setCastWindowCreator(WindowCreator, int32_t, int32_t, int32_t) override {}
  int32_t cast(int32_t, ...) override { return 0; }
  void setRemoteWindowCreator(WindowCreator) override {}
  int32_t remote(int32_t, ...) override { return 0; }

 private:
  const char* category() const { return kind_ == LauncherKind::kReader ? "RShared" : "Shared"; }
  int32_t reportCrash(const wchar_t* text);
  void sendToAdvice(const char* what, uint32_t kind, uint32_t first, uint32_t second, uint32_t third, uint32_t fourth,
                    const wchar_t* text);
  // The recorder record when its process id is process, else null. REQUIRES: mutex_ held.
  uint8_t* recordOf(int32_t process);
  int32_t recorderArguments(va_list args);
  int32_t recorderEvent(int32_t process, WPARAM code, bool storeState, int32_t state);

  const LauncherKind kind_;
  const std::wstring ownFolder_;
  const std::wstring stateName_;
  mutable std::mutex mutex_;  // every access to the state memory
  host::StateMemory memory_;
  bool attached_ = false;
  std::wstring homePage_;
  std::wstring iconImage_;
  LauncherIni ini_;
};

// The default home page: the maker's site.
extern const wchar_t kDefaultHomePage[];

}  // namespace launcher
