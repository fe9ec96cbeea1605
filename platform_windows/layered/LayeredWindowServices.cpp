/*
 * Gives each caller a surface of its own that keeps just the window pointer, not the window.
 */
#include "platform_windows/layered/LayeredWindowServices.h"

#include "platform_windows/layered/LayeredWindowSurface.h"

namespace platform_windows {

std::unique_ptr<quillora::view::controlbar::LayeredSurface> LayeredWindowServices::createSurface() {
  return std::make_unique<LayeredWindowSurface>(window_);
}

}  // namespace platform_windows
