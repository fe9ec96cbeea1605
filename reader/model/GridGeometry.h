// Where the thumbnail grid puts its cells: columns, cell size, pitches, the frame of the
// current row and the scroll range, for a paint rectangle at the row model's DPI scale.
#pragma once

#include <cstdint>

#include "reader/model/PageLayout.h"
#include "reader/model/RowModel.h"

namespace reader::model {

struct GridGeometry {
  int32_t margin = 0;       // trunc(10 x scale)
  int32_t labelHeight = 0;  // font height of the page labels
  int32_t textGap = 0;      // between a cell and its label
  int32_t columns = 1;
  int32_t cellWidth = 0;
  int32_t cellHeight = 0;
  int32_t x0 = 0;         // left of column 0
  float columnPitch = 0;  // column c starts at x0 + trunc(c x columnPitch)
  int32_t rowPitch = 1;
  Rect target;  // the current row's cell, unscrolled
  int32_t maxScroll = 0;
  int32_t centre = 0;  // the scroll that centres the current row, within 0..maxScroll
};

// thumbnailRows: the user's "1 row" .. "10 rows", the limit of thumbnails side by side.
GridGeometry computeGridGeometry(const RowModel& rows, int32_t thumbnailRows, const Rect& paint);

}  // namespace reader::model
