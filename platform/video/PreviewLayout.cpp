#include "platform/video/PreviewLayout.h"

namespace quillora::video {

int32_t validOrientation(int64_t stored) {
  return stored >= 0 && stored <= kMaxOrientation ? static_cast<int32_t>(stored) : 0;
}

PreviewLayout layoutPreview(int32_t frameWidth, int32_t frameHeight, int32_t orientation,
                            int32_t areaWidth, int32_t areaHeight) {
  PreviewLayout layout;
  if (areaWidth <= 0 || areaHeight <= 0) return layout;
  if (frameWidth <= 0 || frameHeight <= 0) {
    layout.strips[0] = {0, 0, areaWidth, areaHeight};
    return layout;
  }
  orientation = validOrientation(orientation);
  const int32_t turn = orientation & 3;
  layout.transposed = turn == 1 || turn == 3;
  // The signs of the stretch per value; on the transposed frame (a reflection across
  // the anti-diagonal) a mirror along y gives the clockwise quarter turn.
  static constexpr bool kMirrorX[8] = {false, false, true, true, true, true, false, false};
  static constexpr bool kMirrorY[8] = {false, true, true, false, false, true, true, false};
  layout.mirrorX = kMirrorX[orientation];
  layout.mirrorY = kMirrorY[orientation];

  const int64_t pictureW = layout.transposed ? frameHeight : frameWidth;
  const int64_t pictureH = layout.transposed ? frameWidth : frameHeight;
  PreviewRect& picture = layout.picture;
  // Compared as pictureH / pictureW < areaHeight / areaWidth, without division.
  if (pictureH * areaWidth < int64_t{areaHeight} * pictureW) {
    picture.width = areaWidth;
    picture.height = static_cast<int32_t>(pictureH * areaWidth / pictureW);
    picture.top = (areaHeight - picture.height) / 2;
    layout.strips[0] = {0, 0, areaWidth, picture.top};
    layout.strips[1] = {0, picture.top + picture.height, areaWidth,
                        areaHeight - picture.top - picture.height};
  } else {
    picture.height = areaHeight;
    picture.width = static_cast<int32_t>(pictureW * areaHeight / pictureH);
    picture.left = (areaWidth - picture.width) / 2;
    layout.strips[0] = {0, 0, picture.left, areaHeight};
    layout.strips[1] = {picture.left + picture.width, 0,
                        areaWidth - picture.left - picture.width, areaHeight};
  }
  // A picture thinner than a pixel leaves the whole area to the background.
  layout.drawn = !picture.empty();
  if (!layout.drawn) {
    layout.strips[0] = {0, 0, areaWidth, areaHeight};
    layout.strips[1] = {};
  }
  return layout;
}

}  // namespace quillora::video
