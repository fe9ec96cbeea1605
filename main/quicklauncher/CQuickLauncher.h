// One quick-launcher bar's window: a layered, topmost tool window that never takes the
// focus, showing the bar composed by main/quicklauncher. Its behaviour is the portable
// LauncherBar; this class is the bar's Host (timer 1024, raising, keys, commands, the
// stored position). It takes no mouse messages of its own: the main window hands it the
// presses the mouse hook claimed for it and the presses nobody claimed. UI thread only.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "classlib/CProfile.h"
#include "classlib/wnd/CWnd.h"
#include "main/quicklauncher/LauncherBar.h"
#include "main/quicklauncher/LauncherPictures.h"
#include "platform_windows/gdi/CVkBitmap.h"

namespace main {

class CQuickLauncher : public CWnd, private quicklauncher::Host {
 public:
  static constexpr wchar_t kClassName[] = L"Quillora 3.0 : QuickLauncher";
  static constexpr DWORD kExStyle = WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  static constexpr UINT_PTR kTimerId = 1024;

  struct Parts {
    CProfile* profile = nullptr;          // not owned
    LauncherPictures* pictures = nullptr;  // not owned
    HWND commandTarget = nullptr;          // where commands are posted (the main window)
    // Seams for tests; empty: SendInput and the host's cast.
    std::function<UINT(UINT count, INPUT* inputs)> sendInput;
    // Pause (1), resume (0) or stop (2) the recording: the main window's, which knows its
    // recorder; empty, the record button does nothing.
    std::function<void(int32_t action)> controlRecorder;
    std::function<void(int32_t x, int32_t y, int32_t click)> castAt;
    // The bar's claim rectangle or state changed (the main window copies it for the hook).
    std::function<void()> changed;
  };

  explicit CQuickLauncher(int32_t side) : bar_(side, *this) {}
  ~CQuickLauncher() override;

  void setParts(const Parts& parts) { parts_ = parts; }
  // Makes the window (side 1 left edge, 0 right edge) knowing its sibling.
  BOOL create(int32_t side, CQuickLauncher* sibling);
  // Places the bar on a monitor, inside its work area, and shows it; null hides it.
  void setScreen(const RECT* screen, const std::wstring& deviceName, int32_t dpiX, int32_t dpiY);
  // A press the hook claimed for this bar, event by event.
  void onHookEvent(int32_t event, int32_t x, int32_t y);
  // A button down that no bar claimed.
  void onOtherPress(int32_t x, int32_t y);
  void setRecordingState(uint32_t state, bool onThisScreen);
  void setCastState(uint32_t state, bool onThisScreen);
  // The host's remote state word, for the remote settings icon.
  void setRemoteState(uint32_t state);
  uint32_t remoteState() const { return remoteState_; }
  // Compose and show.
  void updateBar();

  // Where the hook may claim presses for this bar: empty while hidden, not placed or
  // without a visible window.
  quicklauncher::Rect claimRect();
  quicklauncher::LauncherBar& bar() { return bar_; }
  // The last composed image (straight ARGB), null before the first.
  const quillora::bitmap::wBitmap32* composed() const { return composed_.get(); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override {}

 private:
  // Host
  void startTimer() override;
  void stopTimer() override;
  uint32_t tickCount() override { return GetTickCount(); }
  void raise() override;
  void reassertTopmost() override;
  void redraw() override { updateBar(); }
  bool windowAt(int32_t x, int32_t y) override;
  void postCommand(uint32_t command) override;
  void postMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  void sendKeys(const std::vector<quicklauncher::Key>& keys) override;
  void storePosition(uint32_t value) override;
  void controlRecorder(int32_t action) override;
  void castAt(int32_t x, int32_t y, int32_t click) override;

  int32_t readButtonFlags();

  Parts parts_;
  quicklauncher::LauncherBar bar_;
  CQuickLauncher* sibling_ = nullptr;
  RECT screen_ = {};
  bool hasScreen_ = false;
  std::wstring deviceName_;
  int32_t dpiX_ = 96, dpiY_ = 96;
  uint32_t remoteState_ = 0;  // the host's, for the remote settings icon
  quillora::Ptr<quillora::bitmap::wBitmap32> composed_;
  platform_windows::CVkBitmap dib_;
};

}  // namespace main
