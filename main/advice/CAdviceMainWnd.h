// The advice window "AdviceManager": every process of the system hands it notices,
// questions and the start splash as WM_COPYDATA records; it owns the popups, stacks them
// below the top-right corner of the target area and animates them on one 50-ms timer.
// Advice thread only (other threads and processes reach it by SendMessage).
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "main/advice/AdviceLayout.h"
#include "main/advice/AdviceRecord.h"
#include "platform/gui/AnimationClock.h"
#include "platform_windows/video/CameraSeams.h"

class CProfile;

namespace main {

class CAdviceBox;

// What message 14507's wParam points to; sent by sendInProcess (main/process/InProcessSend.h).
struct AdviceTarget {
  const RECT* rect;  // screen coordinates; null clears the target
  UINT dpiX;
  UINT dpiY;
};

constexpr UINT kAdviceSetTarget = 14507;
// At most this many notices and questions stand on the screen at once: records beyond
// wait in their order, at most kAdviceMaxWaiting of them, repeats merged; the rest are
// dropped and traced, so that a flood from another process makes no flood of windows.
constexpr size_t kAdviceMaxShown = 4;
constexpr size_t kAdviceMaxWaiting = 16;
constexpr UINT_PTR kAdviceTimer = 210;
// Asked of the main window before the camera box opens; non-zero: the settings are open.
constexpr UINT kAskCameraAllowed = 15024;

class CAdviceMainWnd {
 public:
  // The board's main window, which receives the popups' commands; null when none.
  using MainWindowFinder = HWND (*)();

  CAdviceMainWnd(quillora::gui::AnimationClock& clock, MainWindowFinder mainWindow);
  ~CAdviceMainWnd();  // destroys the window and every popup
  CAdviceMainWnd(const CAdviceMainWnd&) = delete;
  CAdviceMainWnd& operator=(const CAdviceMainWnd&) = delete;

  // The hidden tool window "AdviceManager"; FALSE when it cannot be made.
  BOOL createWindow();
  HWND window() const { return window_; }

  void showAdvice(uint32_t key, std::u16string text, int32_t kind, int32_t duration, int32_t delay);
  void showConfirm(std::u16string text, int32_t yesCommand, int32_t closeCommand, QuestionTag tag = {});
  void showNotice(std::u16string text, int32_t command);
  void showSplash();
  // Opens the camera box, or closes the one open; a box that cannot open leaves a notice.
  void toggleCameraBox(bool show, int32_t move);
  // The capture devices the camera box asks for and the profile it reads and writes
  // (null: the process's); tests put their own in.
  void setCamera(platform_windows::CameraSeams seams, CProfile* profile) {
    cameras_ = std::move(seams);
    cameraProfile_ = profile;
  }
  // Destroys the popup's window, deletes it and takes it out of the list.
  void removeBox(CAdviceBox* box);
  void setTarget(const RECT* rect, UINT dpiY, HWND parent);
  // One animation tick.
  void tick();

  // The object is deleted after the window's WM_NCDESTROY.
  void deleteWithWindow() { deleteWithWindow_ = true; }

  const std::vector<CAdviceBox*>& popups() const { return popups_; }
  // Records waiting for a place on the screen, oldest first; records dropped so far.
  const std::deque<std::pair<ULONG_PTR, AdviceRecord>>& waiting() const { return waiting_; }
  size_t dropped() const { return dropped_; }
  quillora::gui::AnimationClock& clock() { return clock_; }
  HWND mainWindow() const { return mainWindow_ ? mainWindow_() : nullptr; }
  HWND parent() const { return parent_; }
  bool animating() const { return timer_ != 0; }
  float scale() const { return scale_; }

 private:
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void onCopyData(const COPYDATASTRUCT* data);
  // A record shown, or waiting while the screen holds kAdviceMaxShown.
  void handle(ULONG_PTR kind, AdviceRecord record);
  void show(ULONG_PTR kind, AdviceRecord record);
  void wait(ULONG_PTR kind, AdviceRecord record);
  // Shows waiting records while there is room.
  void showWaiting();
  // The notices and questions on the screen.
  size_t shownCount() const;
  // Puts a new popup after the last notification and starts the timer.
  void insert(std::unique_ptr<CAdviceBox> box);
  void append(std::unique_ptr<CAdviceBox> box);
  void startTimer();
  // The shown windows the popups' parent (a mode's group) owns, but for the popups: its
  // bars, which the notices keep clear of.
  std::vector<AdviceRect> parentBars() const;
  // Removes the start splash and the user splash.
  void dropSplashes();
  void destroyPopups();

  bool deleteWithWindow_ = false;
  quillora::gui::AnimationClock& clock_;  // not owned
  MainWindowFinder mainWindow_;
  platform_windows::CameraSeams cameras_;
  CProfile* cameraProfile_ = nullptr;  // not owned
  HWND window_ = nullptr;
  std::vector<CAdviceBox*> popups_;  // owned, each; the last is drawn on top
  UINT_PTR timer_ = 0;
  AdviceRect target_;
  float scale_ = 1.0f;
  HWND parent_ = nullptr;  // not owned
  // Records that come in while a tick walks the list (the splash's version notice comes
  // back through the host on this thread): inserted after the walk.
  bool ticking_ = false;
  std::vector<std::pair<ULONG_PTR, AdviceRecord>> pending_;
  std::deque<std::pair<ULONG_PTR, AdviceRecord>> waiting_;
  size_t dropped_ = 0;
};

// Makes the board's advice window on the calling thread (the advice thread), with the
// system's clock and the board's main window; the object deletes itself after the
// window's last message (WM_NCDESTROY).
HWND makeAdviceWindow();
// After the thread's last advice window and popup are gone: the module may be unloaded.
void unregisterAdviceClasses();

}  // namespace main
