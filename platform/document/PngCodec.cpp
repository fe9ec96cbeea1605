/*
 * Keeps the current codec pointer in one atomic; the release store and acquire load let a reading
 * thread see the codec's construction.
 */
#include "platform/document/PngCodec.h"

#include <atomic>

namespace quillora {
namespace document {

namespace {

std::atomic<PngCodec*> currentCodec{nullptr};

}  // namespace

void setPngCodec(PngCodec* codec) { currentCodec.store(codec, std::memory_order_release); }

PngCodec* pngCodec() { return currentCodec.load(std::memory_order_acquire); }

}  // namespace document
}  // namespace quillora
