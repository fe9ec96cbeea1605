// The reader's pen bar in annotation mode: close, undo and redo at each end, and in the
// middle up to four pens from the tool list, the eraser and (while palm handling is on)
// the touch-mode button, with the pens' panels opening between the eraser and the
// touch-mode button. It is the board's annotation bar without a crop tool, on the same
// tool slots and buttons. Its window is a layered, non-activating popup owned by the
// page view and as large as it; only the band and the open popups are presented.
// UI thread of the page view.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "main/view/HistoryModeBar.h"
#include "platform/gui/AnimationClock.h"

namespace reader {

class CAnnotationControlBar : public main::view::HistoryModeBar {
 public:
  // listener: the page view, not owned, outlives the bar. slideRatio: the band's share of
  // the window's height.
  CAnnotationControlBar(Listener* listener, float slideRatio);
  // The same on a clock of the caller's (tests), not owned.
  CAnnotationControlBar(Listener* listener, float slideRatio, quillora::gui::AnimationClock& clock);

  // The window, owned by owner, at (0, 0, 1, 1) until the first present. FALSE when the
  // system refuses.
  BOOL create(CWnd* owner);
  // The eraser's colour, 0xAARRGGBB (the page background it paints with): kept, the
  // eraser's face repainted, the bar redrawn.
  void setEraserColor(int32_t argb);
  int32_t eraserColor() const { return eraserColor_; }

  // Same size as before: only the origin moves and the band slides in again; the buttons
  // are neither made nor laid out anew.
  void setBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;

  // The length the buttons need (14 b + n b); 0 before the first layout.
  int32_t contentLength() const { return contentLength_; }
  // How often the buttons were laid out.
  int32_t layouts() const { return layouts_; }

 protected:
  void buildButtons() override;
  // No third tool: select items are passed over, crop items traced.
  std::unique_ptr<ToolButton> makeThirdTool(int32_t index, quillora::view::ToolsInfo::ToolItem* entry) override;
  bool startsApplied(int32_t kind, bool selected) const override;

 private:
  int32_t contentLength_ = 0;
  int32_t layouts_ = 0;
  int32_t eraserColor_ = static_cast<int32_t>(0xFFFFFFFFu);
  bool moveOnly_ = false;
};

}  // namespace reader
