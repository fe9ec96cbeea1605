// The point records that page objects and strokes store. In each, a non-zero flag marks
// the last point of a run (a touch, or one continuous eraser movement); coordinates are
// page units unless an operation says otherwise.
#pragma once

#include <cstdint>

namespace quillora::document {

struct QuilloraPoint {
  int32_t flag;
  float x;
  float y;
};

struct QuilloraWidthPoint {
  int32_t flag;
  float x;
  float y;
  float width;
};

struct QuilloraOpacityPoint {
  int32_t flag;
  float x;
  float y;
  uint8_t opacity;  // 255 for a point made empty
};

struct QuilloraWidthOpacityPoint {
  int32_t flag;
  float x;
  float y;
  float width;
  uint8_t opacity;  // 255 for a point made empty
};

}  // namespace quillora::document
