// The QR code of the board's address on the Remote page: the modules from qrcodegen, and
// the picture of the page's code view, the code or, without one, a red cross.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace main::setting {

// text as a QR code at error-correction level LOW with qrcodegen's defaults (the
// smallest version, the best mask, the level raised while the version stays): the
// code's side in modules, and modules filled with side x side bytes, row by row from the
// top, 1 for a dark module. 0 and no modules when the text does not fit a code.
int32_t encodeServerCode(const std::string& text, std::vector<uint8_t>& modules);

// Where the view paints: cells of cell pixels from (offset, offset).
struct CodeGrid {
  int32_t cell = 0;
  int32_t offset = 0;
};
// A code of side modules on a view width pixels wide: whole pixels per module, the
// remainder split around it.
CodeGrid codeGrid(int32_t width, int32_t side);
// The red cross of 21 cells: a twentieth of the width each; the offset is negative when
// the cross is wider than the view, and what lies outside is cut.
CodeGrid crossGrid(int32_t width);

// Paints the view into 32-bit pixels 0x00RRGGBB: top is the first byte of the top row and
// stride the bytes from one row to the next (negative for a bottom-up picture). White,
// then with side > 0 every dark module black, else the red cross; cut at the edges.
void paintServerCode(uint8_t* top, int32_t stride, int32_t width, int32_t height, int32_t side,
                     const uint8_t* modules);

}  // namespace main::setting
