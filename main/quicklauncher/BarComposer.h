// Composes a quick-launcher bar into one straight-ARGB image the size of its window: the
// pieces stacked from the bottom up with their icons, mirrored for the right-hand bar and
// pushed back into the screen edge by the slide.
#pragma once

#include <cstdint>
#include <functional>

#include "main/quicklauncher/LauncherBar.h"
#include "platform/bitmap/wBitmap32.h"

namespace main {
namespace quicklauncher {

// The pictures by resource number: pieces 1107 (bottom), 1108 (middle), 1109 (top)
// already cut to their used rows and scaled to the layout's sizes; icons at the layout's
// icon box. Null for a picture that is missing (it is left out).
using PictureSource = std::function<const quillora::bitmap::wBitmap32*(int32_t id)>;

struct BarLook {
  uint32_t recordingState = 0, castState = 0, remoteState = 0;
  bool recordingBlink = false, castBlink = false;
  bool recordingHere = true, castHere = true;
};

BarLook lookOf(const LauncherBar& bar, uint32_t remoteState);

// The picture of a button's icon for the states given, and the one drawn under it first
// (0 when none).
int32_t iconFor(int32_t button, const BarLook& look);
int32_t underlayFor(int32_t button, const BarLook& look);

quillora::Ptr<quillora::bitmap::wBitmap32> composeBar(const LauncherBar::Layout& layout, int32_t side, const BarLook& look,
                                            const PictureSource& pictures);

}  // namespace quicklauncher
}  // namespace main
