// The codings of one annotation picture, made in one pass over its rows: the PNG file of
// the picture folder and the two deflated planes the engine stamps as they are (the
// colour as RGB bytes, the alpha as grey bytes). zlib's run-length strategy and no row
// filters: the pictures are mostly transparent runs, which it codes several times
// faster than zlib's fastest level and smaller; nothing here allocates in proportion to
// the picture.
#pragma once

#include <cstdint>
#include <vector>

namespace reader::model {

struct CodedPicture {
  std::vector<uint8_t> png;     // 8-bit RGBA PNG file
  std::vector<uint8_t> colour;  // zlib stream of width x height x 3 bytes
  std::vector<uint8_t> alpha;   // zlib stream of width x height bytes
};

// Straight 0xAARRGGBB words, rows from the top `pitch` words apart. False, with `out`
// emptied, when the size is outside the picture limits (PngHeader.h), the pitch is
// smaller than the width, or memory or zlib fails.
bool codePicture(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch, CodedPicture& out);

}  // namespace reader::model
