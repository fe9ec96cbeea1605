// What the reader's bars show of the page view: its layout, rotation and current row,
// the numbers drawn into menu items and the display options. The frame hands the bars a
// source that reads it from the page view when they paint or update.
#pragma once

#include <cstdint>
#include <functional>

namespace reader {

struct ReaderViewState {
  bool hasPageView = false;  // a document is shown
  int layout = 1;            // in force: 0 half page, 1 single page, 2 two pages
  int rotation = 0;          // quarter turns clockwise, 0..3
  int page = 0;              // page index of the current row (-1: a lone first page on the right)
  int currentRow = 0;
  bool rowExists = true;  // the current row lies within the rows
  int firstPageNumber = 1;
  int pageCount = 0;
  bool annotationMode = false;
  int emphasisLevel = 0;
  uint32_t backgroundColour = 0x00FFFFFF;  // 0x00RRGGBB
  bool invertBrightness = false;
  bool invertColour = false;
};

using ReaderViewStateSource = std::function<ReaderViewState()>;

}  // namespace reader
