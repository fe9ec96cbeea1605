/*
 * Hands the bar a new surface on each call; the caller owns it and must create() it before
 * drawing.
 */
#include "platform/view/controlbar/MemoryBarServices.h"

#include "platform/view/controlbar/MemoryLayeredSurface.h"

namespace quillora {
namespace view {
namespace controlbar {

std::unique_ptr<LayeredSurface> MemoryBarServices::createSurface() { return std::make_unique<MemoryLayeredSurface>(); }

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
