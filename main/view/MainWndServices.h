// What the view groups and their views ask of the board's main window: the one interface
// between them, so that the views are tested on a fake and the main window implements it.
// UI thread only.
#pragma once

#include <windows.h>

#include <cstdint>

#include "classlib/CString.h"
#include "platform/JObject.h"
#include "platform/dataspace/DirectBinaryIO.h"

class CWnd;

namespace quillora {
namespace stroke {
class StrokePictureParam;
}
namespace view {
namespace controlbar {
class ControlBar;
}
}  // namespace view
}  // namespace quillora

namespace main {
namespace view {

class CViewGroup;

// One entry of the main window's screen list.
struct ScreenInfo {
  CString deviceName;
  RECT rect;
  int32_t dpiX;
  int32_t dpiY;
  int32_t mode;          // 0 none, 2 annotation, 3 crop, 4 full-screen note, 5 windowed note, 6 split
  int32_t recorderId;    // 0: none
  CViewGroup* group;     // not owned; null when the screen shows none
};

// One entry of the keyboard hook's hot-key table.
struct Hotkey {
  uint8_t modifiers;   // 1 Ctrl, 2 Shift, 4 Alt, 8 Windows key
  uint8_t virtualKey;
  uint16_t command;    // WM_COMMAND id posted to the main window
};

class MainWndServices {
 public:
  // Commands the views post to the main window.
  static constexpr uint32_t kMakeThisNoteNew = 32779;
  static constexpr uint32_t kToggleVideoCam = 32846;

  // The screen list, in list order.
  virtual int32_t screenCount() = 0;
  virtual ScreenInfo screen(int32_t index) = 0;

  // A new editor channel to the note store; null (after the "busy" advice) while a backup,
  // restore or sync window holds the store, unless force.
  virtual quillora::JObject::Ptr<quillora::dataspace::DirectBinaryIO> getDirectBinaryIO(BOOL force) = 0;
  // Closes any other group in full-screen note mode; the group's screen becomes mode 4.
  virtual void enterDocumentMode(CViewGroup* group) = 0;
  // Clears the screen entry that holds the group; may switch it back to its default mode.
  virtual void onViewGroupDestroyed(CViewGroup* group) = 0;

  // The screen recorder.
  virtual int32_t getScreenRecorder(CViewGroup* group) = 0;
  virtual int32_t setScreenRecorder(int32_t id, CViewGroup* group) = 0;
  virtual CString makeRecordingFileName() = 0;
  virtual uint32_t getRecordingState() = 0;
  // A recorder of the screen area into path: its id, 0 when none started. op: 0 resume,
  // 1 pause, 2 stop.
  virtual int32_t startRecorder(int32_t left, int32_t top, int32_t width, int32_t height, const CString& path) {
    (void)left, (void)top, (void)width, (void)height, (void)path;
    return 0;
  }
  virtual void controlRecorder(int32_t id, int32_t op) { (void)id, (void)op; }

  // The board's windows, on the screen of that rectangle.
  virtual void showSettingDialog(const RECT* screen) = 0;
  virtual void showNotePrintDialog(const RECT* screen, BOOL print) = 0;
  virtual void showDatabaseDialog(const RECT* screen) = 0;
  // The note properties window over the bar, owned by ownerWindow and kept in the bar's
  // slot.
  virtual void openNoteProperties(quillora::view::controlbar::ControlBar* bar, CWnd* ownerWindow) {
    (void)bar, (void)ownerWindow;
  }
  // The remote settings window over the bar, owned by ownerWindow and kept in the bar's
  // slot.
  virtual void openRemoteSettings(quillora::view::controlbar::ControlBar* bar, CWnd* ownerWindow) {
    (void)bar, (void)ownerWindow;
  }
  // A finished crop: clipboard, Base64 text or PNG file. The picture stays the caller's.
  virtual void applyCropResult(quillora::stroke::StrokePictureParam* picture) = 0;

  // The advice window: a notice of kind (1 information, 2 warning) for that kind's time,
  // and a question whose Yes posts WM_COMMAND yesCommand to the main window.
  virtual void showNotice(const CString& text, int32_t kind) { (void)text, (void)kind; }
  virtual void askToConfirm(const CString& text, uint32_t yesCommand) { (void)text, (void)yesCommand; }

  // Hook service 22: replaces the keyboard hook's hot-key table (count 0 empties it).
  virtual void setHotkeys(const Hotkey* table, int32_t count) = 0;
  // Posts WM_COMMAND (kMakeThisNoteNew, kToggleVideoCam ...) to the main window.
  virtual void postCommand(uint32_t command) = 0;

  // The touch sensor: a text command (-1 without an open sensor), the sensor state word
  // (bit 0: a view holds the sensor in instant mode), whether the camera preview shows.
  virtual int32_t deviceControl(const char* command, BOOL async, int32_t timeoutMs) = 0;
  virtual uint32_t& sensorStateWord() = 0;
  virtual BOOL cameraShown() = 0;
  // TRUE when the sensor is open, after opening the first one found when it was not.
  virtual BOOL openSensor() { return FALSE; }

 protected:
  ~MainWndServices() = default;
};

// The board's one main window; null before it exists and after it is gone.
MainWndServices* mainWnd();
void setMainWnd(MainWndServices* services);

}  // namespace view
}  // namespace main
