// A drawing view's WM_TOUCH: the message's contacts read into buffers of the view (no
// allocation per message) and handed to the input road. The touch handle is closed on
// every path, a failed read included, so that no handle outlives its message.
#pragma once

#include <windows.h>

#include <cstdint>

#include "main/view/input/InputRoad.h"
#include "platform_windows/input/TouchEntryPoints.h"

namespace main {
namespace view {

class TouchMessage {
 public:
  // Always 0, the WM_TOUCH answer of a window that handled it.
  LRESULT onTouch(const platform_windows::TouchEntryPoints& entryPoints, HWND view, WPARAM wParam,
                  LPARAM lParam, uint32_t tick, InputRoad& road, InputRoadSink& sink);

 private:
  TOUCHINPUT inputs_[kMaxTouchContacts];
  TouchContact contacts_[kMaxTouchContacts];
};

}  // namespace view
}  // namespace main
