// The bar's services in memory, for native builds and tests: the tick of a clock the
// owner chooses (a hand-set one in tests), memory surfaces, and the pictures, fonts and
// language texts the owner hands it (none by default).
#pragma once

#include <memory>

#include "platform/gui/AnimationClock.h"
#include "platform/view/controlbar/BarServices.h"

namespace quillora {
namespace view {
namespace controlbar {

class MemoryBarServices : public BarServices {
 public:
  // clock: not owned, outlives the services.
  // pictures, fonts, texts: not owned, may be null, outlive the services.
  explicit MemoryBarServices(gui::AnimationClock& clock = gui::AnimationClock::system(),
                             BarPictures* pictures = nullptr, CanvasFontFactory* fonts = nullptr,
                             BarTexts* texts = nullptr)
      : clock_(clock), pictures_(pictures), fonts_(fonts), texts_(texts) {}

  uint32_t now() override { return clock_.now(); }
  // A MemoryLayeredSurface.
  std::unique_ptr<LayeredSurface> createSurface() override;
  CanvasFontFactory* fonts() override { return fonts_; }
  BarPictures* pictures() override { return pictures_; }
  BarTexts* texts() override { return texts_; }

 private:
  gui::AnimationClock& clock_;  // not owned
  BarPictures* pictures_;       // not owned
  CanvasFontFactory* fonts_;    // not owned
  BarTexts* texts_;             // not owned
};

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
