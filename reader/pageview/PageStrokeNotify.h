// The page view's ear for its stroke workers: reports made on any thread reach the UI
// thread through the frame's dispatcher. Until annotation commits strokes into the note
// document, a released stroke is freed and updates redraw the view.
#pragma once

#include <windows.h>

#include "platform/stroke/engine/StrokeNotifyHandler.h"

namespace reader {

class PageStrokeNotify : public quillora::stroke::StrokeNotifyHandler {
 public:
  // Registers with the process's current dispatcher. view (not owned) is redrawn.
  explicit PageStrokeNotify(HWND view) : view_(view) {}

  int Stroke_OnUpdate(quillora::stroke::Stroke* stroke, int level) override;
  void Stroke_OnStroke(quillora::stroke::Stroke* stroke, BOOL released) override;

 private:
  HWND view_;  // not owned
};

}  // namespace reader
