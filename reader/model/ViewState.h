// The page view's share of a file's stored view state: three words of bits and three
// floats (words 0 to 5 of the eight the recent-files store keeps). Bits not named here
// belong to the frame and pass through unchanged.
#pragma once

#include <cstdint>

#include "reader/model/PageLayout.h"

namespace reader::model {

struct ReaderViewState {
  uint32_t flags = 0;       // layouts, rotation, gaps, first page alone
  uint32_t colourWord = 0;  // background colour, the two invert flags
  uint32_t pageWord = 0;    // current page in bits 0-11, first page number + 30 in 16-27
  float anchorX = 0;        // page units from the current page's left edge
  float anchorY = 0;
  float zoom = 0;  // the zoom selector
};

// What the frame uses for a file never opened: single page at fit width and free zoom,
// two pages at fit page, gaps on, page 0, first page number 1, white, no inversion.
constexpr uint32_t kDefaultFlags = 0x11118049;
constexpr uint32_t kDefaultColourWord = 0x70FFFFFF;
constexpr uint32_t kDefaultPageWord = 0x001F0000;

// The highest page the 12 bits of the page word hold; later pages are stored as it.
constexpr int32_t kLastStorablePage = 0xFFF;

// Fills the page view's bits of the words the caller passes and the three floats.
void getViewState(const PageLayout& layout, ReaderViewState& state);

// Restores a file's view once its page sizes are in the row model: rebuilds the rows and
// makes the stored page's row current. Returns the page shown (the stored page limited
// to the document), with which the view sets up its annotation document.
int32_t applyViewState(PageLayout& layout, const ReaderViewState& state);

}  // namespace reader::model
