// The overlay that covers the backup and restore window while the work runs: a child
// window whose own thread paints it every 20 ms (the UI thread is busy with the work
// meanwhile), with the percent the working routine writes and a line sweeping down once
// a second. The thread is joined in WM_DESTROY, before the window object can go.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>

#include "classlib/CString.h"
#include "main/dialogs/notedatabase/ThreadPaintedWnd.h"

namespace main {
namespace dialogs {

// The overlay's picture into target, width by height: grey, the line elapsedMs into its
// sweep with its gradients, the text centred at that size in points. Also the remote
// transfer windows' progress.
void paintOverlay(HDC target, int width, int height, uint32_t elapsedMs, const CString& text, float points);

class ProgressWnd : public ThreadPaintedWnd {
 public:
  ProgressWnd() = default;
  ~ProgressWnd() override;

  // A visible child of parent over area (client coordinates), with the backup's or the
  // restore's text; progress 0.
  BOOL create(BOOL backup, CWnd* parent, const RECT& area);
  // The same with a text of its own, made from the progress at every frame (the print
  // job counts pages instead of percent).
  BOOL create(CWnd* parent, const RECT& area, std::function<CString(int32_t)> text);

  // Written by the working routine, read by the painting thread.
  std::atomic<int32_t> progress{0};
  CString textTemplate() const { return template_; }
  // The text the next frame shows.
  CString currentText() const;

  // Paints the overlay as it looks now into dc, of the client's size.
  void paintInto(HDC dc) override;

 private:
  CString template_;
  std::function<CString(int32_t)> text_;  // set: the text instead of the template's percent
};

}  // namespace dialogs
}  // namespace main
