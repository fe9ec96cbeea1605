// The drop-down of a bar button, drawn over the bar while it lasts.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/canvas/Canvas.h"

namespace main {
namespace view {
namespace controlbar {

// Draws the popup, if any, and lets it go once it has finished. True while it animates.
template <class Popup>
bool drawButtonPopup(std::unique_ptr<Popup>& popup, quillora::Canvas& canvas, uint32_t now) {
  if (!popup) return false;
  if (popup->draw(canvas, now)) return true;
  if (popup->finished()) popup.reset();
  return false;
}

}  // namespace controlbar
}  // namespace view
}  // namespace main
