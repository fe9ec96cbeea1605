// A framed popup opened from a tool bar (the touch size setting, note properties, the
// remote settings): the bar keeps it in its slot, closes it when another replaces it,
// and the window deletes itself after its last message, clearing the slot when the slot
// still holds it. Create it with new and hand it to the bar's slot (set) once it has a
// window. UI thread only.
#pragma once

#include "platform/gui/WindowOnBarSlot.h"
#include "platform_windows/gui/CQuilloraWindow.h"

namespace platform_windows {

class CWindowOnControlBar : public CQuilloraWindow, public quillora::gui::WindowOnBar {
  DECLARE_DYNAMIC(CWindowOnControlBar)

 public:
  // Destroys the window; nothing when there is none.
  void close() override;

 protected:
  // bar: the slot of the bar the window is opened over (may be null).
  explicit CWindowOnControlBar(quillora::gui::WindowOnBarSlot* bar);
  // Deleted only by itself, after its window; a window deleted while it still exists
  // is destroyed first and leaves the slot too.
  ~CWindowOnControlBar() override;

  // Leaves the bar's slot, then deletes the object.
  void PostNcDestroy() override;

  quillora::gui::WindowOnBarSlot* bar;  // not owned

  DECLARE_MESSAGE_MAP()
};

}  // namespace platform_windows
