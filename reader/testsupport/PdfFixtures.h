// The PDF files the engine's tests open, each written by PdfFixtureWriter at test time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillora::pdf::testsupport {

struct Box {
  double x0, y0, x1, y1;
};

struct PlainPage {
  Box media{0, 0, 612, 792};
  bool hasCrop = false;
  Box crop{0, 0, 0, 0};
  int32_t rotate = 0;  // written as it stands: -450 stays -450
};

// The page-specific colour of plain's corner square, 0xRRGGBB.
uint32_t plainSquareColor(int32_t page);

// Pages with the given boxes and rotations. Each draws a frame 10 points inside its
// displayed box, a filled 100 x 100 square in its colour at the box's top-left corner
// (before rotation) and its number in Helvetica in the middle.
std::string plain(const std::vector<PlainPage>& pages);

// Quiet areas of busy's pages, in points from the page's bottom-left: nothing is drawn at
// least 3 points around them, or they lie inside one flat patch of its picture.
struct FlatSpot {
  double x, y;
  uint32_t rgb;
};
std::vector<FlatSpot> busyFlatSpots();

// Letter page 1: 400 filled and stroked Bezier shapes, 60 lines of Helvetica, a
// 256 x 256 Flate RGB picture; page 2 the same with /Rotate 90.
std::string busy();

// n pages, alternately 612 x 792 and 842 x 595 points.
std::string many(int32_t n);

// A letter page of running text: 66 lines of 10-point Helvetica and Times across the page.
std::string textPage();

// A letter page of line art: a grid, 800 short stroked curves and 300 filled polygons.
std::string vectorPage();

// Media box, resources and rotation only on the page tree's nodes:
// page 1 takes [0 0 500 700] and /Rotate 90 from the root node; page 2 has its own
// media box [0 0 300 400]; page 3 sits under a second node that adds a crop box
// [50 60 450 660] and /Rotate 180.
std::string inherited();

struct HostileFixture {
  std::string name;
  std::string bytes;
  bool opens;  // whether a sound engine opens it (it may still fail to draw its page)
};

// Broken and malicious files: not a PDF, truncated, lost startxref, a lying /Count, page
// tree cycles, deep nesting, a q-bomb, an operator bomb, an image bomb, a launch link
// with a JavaScript open action, inverted and zero boxes.
std::vector<HostileFixture> hostileSet();

// The q-bomb alone: 500,000 q without Q, then a path.
std::string qBomb();
// A page that takes long to draw: `count` large filled and stroked Bezier shapes.
std::string operatorBomb(int32_t count);

}  // namespace quillora::pdf::testsupport
