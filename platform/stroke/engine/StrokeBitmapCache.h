// The one-entry bitmap cache of the stroke workers and the views, under the name the
// stroke engine uses for it. The interface lives with the bitmaps, so that the note
// model can draw through it without depending on the stroke engine.
#pragma once

#include "platform/bitmap/BitmapCache.h"

namespace quillora {
namespace stroke {

using StrokeBitmapCache = bitmap::BitmapCache;

}  // namespace stroke
}  // namespace quillora
