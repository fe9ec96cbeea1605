// The size of an annotated page's picture for the annotated save, and where the note
// page is drawn inside it, from the note document's meta values (page width and height,
// the factor, the four margins).
#pragma once

#include <cstdint>

#include "reader/model/PageLayout.h"

namespace reader::model {

struct NoteMeta {
  float pageWidth = 0;
  float pageHeight = 0;
  float factor = 1;
  float left = 0, top = 0, right = 0, bottom = 0;
};

struct ExportPicture {
  int32_t width = 0;
  int32_t height = 0;
  Rect area;  // the drawing area inside the picture
  bool empty() const { return width <= 0 || height <= 0; }
};

// Factor 1: 1920 wide, the height by the page's aspect; else the page's size times the
// factor. Both truncated. Empty for a page without area or a picture too large to draw.
ExportPicture exportPicture(const NoteMeta& meta);

}  // namespace reader::model
