// Helpers of the view tests under Wine: a main window that hands out a real channel over
// a real memory store and notes every other call (FakeMainWnd, whose sensor is absent: a
// command answers -1), the per-user values of an in-memory profile, a dispatcher window
// pumped by the test, and mouse input sent through the system's queue. Test code only.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "classlib/CProfile.h"
#include "classlib/MemoryProfileStore.h"
#include "main/userinfo/ProfileUserInfo.h"
#include "main/view/CViewGroup.h"
#include "main/view/MainWndServices.h"
#include "platform/dataspace/DirectBinaryIO.h"
#include "platform/dataspace/StorageMemory.h"
#include "platform/stroke/Pens.h"
#include "platform_windows/gdi/CVkBitmap.h"
#include "platform_windows/gdi/ScreenPictureTestSupport.h"
#include "platform_windows/gui/CDispatcherWnd.h"
#include "platform_windows/input/SystemInputTestSupport.h"

namespace main {
namespace view {
namespace testsupport {

// The main window's side for the views: one screen (the primary monitor), a note store in
// memory behind every channel it hands out (or the files store when one is set), and a
// line per call ("destroyed", "hotkeys 24", "command 32846", "sensor instant_mode=...",
// "advice 1 text", "confirm 32779", "recorder start", "recorder 7 1").
class FakeMainWnd : public MainWndServices {
 public:
  FakeMainWnd() : store(new quillora::dataspace::StorageMemory(nullptr, 297.0f, 210.0f, 6.4646463f, 0, 0, 0, 0, 1, 0)) {
    setMainWnd(this);
  }
  ~FakeMainWnd() { setMainWnd(nullptr); }
  FakeMainWnd(const FakeMainWnd&) = delete;
  FakeMainWnd& operator=(const FakeMainWnd&) = delete;

  int32_t screenCount() override { return 1; }
  ScreenInfo screen(int32_t) override {
    ScreenInfo info{};
    info.rect = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    info.dpiX = info.dpiY = 96;
    info.group = group;
    info.recorderId = recorderId;
    return info;
  }
  quillora::Ptr<quillora::dataspace::DirectBinaryIO> getDirectBinaryIO(BOOL force) override {
    note(std::string("channel ") + (force ? "forced" : "plain"));
    if ((busy || refuse) && !force) return nullptr;
    if (fileStore) return new quillora::dataspace::DirectBinaryIO(fileStore);
    return new quillora::dataspace::DirectBinaryIO(store);
  }
  void enterDocumentMode(CViewGroup* g) override { note(g == group ? "document mode" : "document mode other"); }
  void onViewGroupDestroyed(CViewGroup* g) override {
    note(g == group ? "destroyed" : "destroyed other");
    if (g == group) group = nullptr;
  }
  int32_t getScreenRecorder(CViewGroup*) override { return recorderId; }
  int32_t setScreenRecorder(int32_t id, CViewGroup*) override {
    recorderId = id;
    return 0;
  }
  CString makeRecordingFileName() override { return CString(L"C:\\rec.mp4"); }
  uint32_t getRecordingState() override { return 0; }
  int32_t startRecorder(int32_t, int32_t, int32_t, int32_t, const CString&) override {
    note("recorder start");
    return 7;
  }
  void controlRecorder(int32_t id, int32_t op) override {
    note("recorder " + std::to_string(id) + " " + std::to_string(op));
  }
  void showNotice(const CString& text, int32_t kind) override {
    std::string ascii;
    for (const wchar_t* c = text.GetString(); *c; ++c) ascii.push_back(static_cast<char>(*c));
    note("advice " + std::to_string(kind) + " " + ascii);
  }
  void askToConfirm(const CString&, uint32_t yesCommand) override { note("confirm " + std::to_string(yesCommand)); }
  void showSettingDialog(const RECT*) override { note("settings"); }
  void openNoteProperties(quillora::view::controlbar::ControlBar*, CWnd*) override { note("note properties"); }
  void openRemoteSettings(quillora::view::controlbar::ControlBar*, CWnd*) override { note("remote settings"); }
  void showNotePrintDialog(const RECT*, BOOL print) override { note(print ? "print" : "export"); }
  void showDatabaseDialog(const RECT*) override { note("database"); }
  void applyCropResult(quillora::stroke::StrokePictureParam*) override { note("crop result"); }
  void setHotkeys(const Hotkey*, int32_t count) override { note("hotkeys " + std::to_string(count)); }
  void postCommand(uint32_t command) override { note("command " + std::to_string(command)); }
  // No sensor unless a test sets sensorPresent: every command fails.
  int32_t deviceControl(const char* command, BOOL async, int32_t timeoutMs) override {
    note(std::string("sensor ") + command + (async ? " async " : " sync ") + std::to_string(timeoutMs));
    return sensorPresent ? 0 : -1;
  }
  uint32_t& sensorStateWord() override { return sensorWord; }
  BOOL cameraShown() override { return FALSE; }
  BOOL openSensor() override { return sensorPresent ? TRUE : FALSE; }

  bool saw(const std::string& line) const {
    for (const std::string& call : calls) {
      if (call == line) return true;
    }
    return false;
  }

  quillora::Ptr<quillora::dataspace::StorageMemory> store;
  quillora::Ptr<quillora::dataspace::BinaryIO> fileStore;  // when set, behind every channel
  bool refuse = false;  // no channel, without the busy advice's reason
  CViewGroup* group = nullptr;  // not owned; the group on the one screen
  bool busy = false;
  int32_t recorderId = 0;
  uint32_t sensorWord = 0;
  bool sensorPresent = false;  // a sensor opens and takes commands
  std::vector<std::string> calls;

 private:
  void note(std::string line) { calls.push_back(std::move(line)); }
};

// The board's per-user values over a profile in memory.
struct MemoryUserInfo {
  MemoryProfileStore store;
  CProfile profile{&store};
  main::ProfileUserInfo user{profile};
};

// The UI thread of a view test: a real dispatcher window, the pens installed.
struct ViewThread {
  ViewThread() {
    quillora::stroke::installPens();
    created = dispatcher.Create() != FALSE;
  }
  platform_windows::CDispatcherWnd dispatcher;
  bool created = false;
};

// Runs this thread's messages until done() or the limit.
inline bool pumpUntil(const std::function<bool()>& done, DWORD limitMs = 10000) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > limitMs) return false;
    MSG msg;
    // Bounded too: a stream of messages that never runs dry must not hold the test.
    while (GetTickCount() - start <= limitMs && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (done()) return true;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
  return true;
}

// Runs this thread's messages for ms.
inline void pumpFor(DWORD ms) {
  const DWORD start = GetTickCount();
  pumpUntil([&] { return GetTickCount() - start >= ms; }, ms + 1000);
}

// Mouse input through the system's queue at screen pixels.
inline INPUT mouseInput(int x, int y, DWORD flags, ULONG_PTR extraInfo = 0) {
  INPUT input = platform_windows::testsupport::mouseAt(x, y, flags);
  input.mi.dwExtraInfo = extraInfo;
  return input;
}

inline bool sendMouse(std::vector<INPUT> inputs) {
  return platform_windows::testsupport::sendInputs(std::move(inputs));
}

// A mouse stroke in moves of about kStep pixels, each one taken from the queue before
// the next is sent: moves sent together are merged into one by the system, and the pen's
// smoothing then ends the line half the merged jump short of the release point.
inline bool mouseStroke(int x0, int y0, int x1, int y1) {
  constexpr int kStep = 8;
  const int steps = std::max(1, std::max(std::abs(x1 - x0), std::abs(y1 - y0)) / kStep);
  if (!sendMouse({mouseInput(x0, y0, 0), mouseInput(x0, y0, MOUSEEVENTF_LEFTDOWN)})) return false;
  for (int i = 1; i <= steps; ++i) {
    pumpFor(10);
    if (!sendMouse({mouseInput(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, 0)})) return false;
  }
  pumpFor(10);
  return sendMouse({mouseInput(x1, y1, MOUSEEVENTF_LEFTUP)});
}

// The screen's pixels in the rectangle.
using platform_windows::testsupport::captureScreen;

// Pixel (x, y) of a 32-bit CVkBitmap as 0xRRGGBB.
inline uint32_t rgbAt(const platform_windows::CVkBitmap& bitmap, int x, int y) {
  const uint8_t* row = bitmap.row(y);
  if (!row || x < 0 || x >= bitmap.width()) return 0xFFFFFFFFu;
  uint32_t pixel;
  std::memcpy(&pixel, row + x * 4, 4);
  return pixel & 0xFFFFFFu;
}

// Saves a screen shot as an opaque PNG in the test's working folder, to look at.
inline bool savePicture(const platform_windows::CVkBitmap& shot, const char* name) {
  quillora::Ptr<quillora::bitmap::wBitmap32> picture = quillora::bitmap::wBitmap32::create(shot.width(), shot.height());
  if (!picture) return false;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) picture->row(y)[x] = 0xFF000000u | rgbAt(shot, x, y);
  }
  return quillora::document::testsupport::writePngFile(*picture, quillora::document::testsupport::inWorkingFolder(name));
}

}  // namespace testsupport
}  // namespace view
}  // namespace main
