// A child window that a thread of its own paints every 20 ms, for overlays shown while the
// UI thread is busy with the work. The thread is joined in WM_DESTROY, and a subclass's
// destructor calls endPainting first, so that no frame runs into a half-destroyed object.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "classlib/wnd/CWnd.h"
#include "main/dialogs/notedatabase/PaintLoop.h"

namespace main {
namespace dialogs {

class ThreadPaintedWnd : public CWnd {
 public:
  // The clock of the frames; GetTickCount unless set before create (tests).
  std::function<uint32_t()> clock;
  // Whether the painting thread runs.
  bool painting() const { return loop_.running(); }

  // Paints the window as it looks now into dc, of the client's size.
  virtual void paintInto(HDC dc) = 0;

 protected:
  // A visible child of parent over area (client coordinates).
  BOOL createChild(CWnd* parent, const RECT& area);
  void endPainting();
  uint32_t startTick() const { return startTick_; }

  // On the UI thread when the window is made, at the clock's time then.
  virtual void started(uint32_t) {}
  // On the painting thread, each frame.
  virtual void frame();

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  uint32_t startTick_ = 0;
  PaintLoop loop_;
};

}  // namespace dialogs
}  // namespace main
