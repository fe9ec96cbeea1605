// A stand-in for the windows the logo menu opens over its bar until they are built (Note
// Properties, Remote Settings): a framed, titled, empty window 370 x 400 at 96 dpi,
// scaled, centred on its owner's monitor, held by the bar like the real ones. UI thread.
#pragma once

#include "platform/view/controlbar/ControlBar.h"
#include "platform_windows/gui/CWindowOnControlBar.h"

namespace main {
namespace view {
namespace controlbar {

class CBarWindowStandIn : public platform_windows::CWindowOnControlBar {
 public:
  static constexpr int kWidth = 370;
  static constexpr int kHeight = 400;

  explicit CBarWindowStandIn(quillora::view::controlbar::ControlBar* bar)
      : CWindowOnControlBar(bar ? &bar->windowOnBarSlot() : nullptr) {}

  // Makes the window with that title on owner's monitor; FALSE when it cannot.
  BOOL create(CWnd* owner, const wchar_t* title);
  // Made and handed to the bar's slot, or deleted when it could not be made.
  static void open(quillora::view::controlbar::ControlBar* bar, CWnd* owner, const wchar_t* title);
};

}  // namespace controlbar
}  // namespace view
}  // namespace main
