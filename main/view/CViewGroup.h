// A view group: the top-level window that covers one screen and owns that screen's drawing
// view and its bar. The main window knows its groups only through this class; the modes
// (annotation, crop, note pages, split) are its subclasses.
#pragma once

#include <windows.h>

#include <cstdint>

#include "classlib/wnd/CWnd.h"
#include "main/view/OwnedWindowsKeeper.h"
#include "platform/Bytes.h"
#include "platform/view/controlbar/ControlBar.h"

namespace main {
namespace view {

class CViewGroup : public CWnd, public quillora::view::controlbar::ControlBar::Listener {
 public:
  // The group types of create.
  enum Type : int32_t { kAnnotation = 0, kCrop = 1, kFullScreenNote = 2, kWindowedNote = 3, kSplit = 4 };

  // After a change of activation or of the group's place in the window order, and after a
  // click into it, the windows it owns are put back above it, at once and for a while
  // after; and from then on whenever the order shows one below it (OwnedWindowsKeeper).
  static constexpr UINT_PTR kRaiseOwnedTimer = OwnedWindowsKeeper::kRaiseTimer;
  static constexpr UINT_PTR kWatchOwnedTimer = OwnedWindowsKeeper::kWatchTimer;

  ~CViewGroup() override = default;

  // Builds the window over (left, top, right, bottom) with that monitor's DPI.
  virtual BOOL create(int32_t type, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t dpiX,
                      int32_t dpiY) {
    (void)type, (void)left, (void)top, (void)right, (void)bottom, (void)dpiX, (void)dpiY;
    return FALSE;
  }
  virtual void installHotkeys() {}
  // Codes from the group's own views: 1 close, 10 turn the annotation into a note page.
  virtual int32_t handleAction(int32_t code) { return (void)code, 0; }
  virtual void setRecordingState(int32_t stateWord, DWORD changeTick, BOOL recordingHere) {
    (void)stateWord, (void)changeTick, (void)recordingHere;
  }
  virtual void newNote() {}
  virtual void updateViewStyle() {}
  virtual void setBackgroundImage(const wchar_t* imageFile) { (void)imageFile; }
  virtual void requestClose() {}
  virtual int32_t setRemotePen(int32_t penCode, int32_t colour, int32_t level) {
    (void)penCode, (void)colour, (void)level;
    return 0;
  }
  virtual int32_t getRemotePen() { return 0; }
  virtual void remoteAction(int32_t code) { (void)code; }
  // TRUE when a full-screen page view was open; the window is closed before it returns.
  virtual BOOL closeGroup() { return FALSE; }

  // ControlBar::Listener: a group listens to nothing but actions unless a mode says so.
  void setControlBar(quillora::view::controlbar::ControlBar*) override {}
  void action(int32_t code) override { handleAction(code); }
  void toolChanged(const quillora::Bytes&, const quillora::Bytes&) override {}
  void saveToolsInfo(const quillora::Bytes&) override {}
  void setInputMode(int32_t, BOOL) override {}
  void setScale(float) override {}
  int32_t query(int32_t) override { return 0; }

 protected:
  // Tells the main window the group is gone, then deletes the group.
  void PostNcDestroy() override;
  // The messages every group answers alike: its end reaches OnDestroy before the default
  // handling, its new size and its move reach OnSize and OnMove after it; an activation,
  // a deactivation, a move in the window order or a click into it puts its bars and the
  // windows opened from them back above it, at once and for a while after.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Puts the owned windows back above the group now and on the next ticks.
  void keepOwnedAbove();
  virtual void OnDestroy() {}
  virtual void OnSize(int cx, int cy) { (void)cx, (void)cy; }
  virtual void OnMove() {}

 private:
  OwnedWindowsKeeper ownedAbove_;
};

}  // namespace view
}  // namespace main
