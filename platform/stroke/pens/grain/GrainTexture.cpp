/*
 * Holds one process-wide source pointer and fills each texture from it the first time its tile is
 * asked for. The once-flag covers the failed load too, so a source installed later does not reach
 * a texture that is already flat.
 */
#include "platform/stroke/pens/grain/GrainTexture.h"

#include <atomic>

#include "platform/Log.h"

namespace quillora {
namespace stroke {
namespace {

std::atomic<GrainSource*> gSource{nullptr};

}  // namespace

const char* GrainSource::fileNameOf(int32_t resourceId) {
  switch (resourceId) {
    case kChalkGrain: return "chalk_grain.png";
    case kCrayonGrain: return "crayon_grain.png";
    default: return nullptr;
  }
}

// The release pairs with the acquire in grainSource(): a thread that sees the pointer sees the
// source's construction too.
void setGrainSource(GrainSource* source) { gSource.store(source, std::memory_order_release); }

GrainSource* grainSource() { return gSource.load(std::memory_order_acquire); }

const uint8_t* GrainTexture::tile() {
  std::call_once(made_, [this] { make(); });
  return texels_.data();
}

void GrainTexture::make() {
  GrainSource* source = grainSource();
  if (source && source->loadGrain(resourceId_, texels_.data())) {
    fromImage_ = true;
    return;
  }
  // Without its grain the pen would ink at alpha 2 at most: invisible.
  logError(QX_HERE, category_, "grain %d %s: drawing with a flat grain", resourceId_,
           source ? "cannot be read" : "has no source");
  texels_.fill(kFlatGrain);
}

}  // namespace stroke
}  // namespace quillora
