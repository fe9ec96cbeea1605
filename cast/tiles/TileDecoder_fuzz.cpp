// Arbitrary frames as the cast receiver reads them: never past the bytes, a picture
// always of the size it claims, and tiles only inside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "cast/tiles/TileDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  quillora::cast::tiles::TileDecoder decoder;
  // Twice: the second frame may be a delta on the first's picture.
  for (int i = 0; i < 2; ++i) {
    if (decoder.decode(data, size) != quillora::cast::tiles::TileDecoder::Result::kDrawn) continue;
    if (decoder.picture().size() != static_cast<size_t>(decoder.width()) * static_cast<size_t>(decoder.height())) {
      abort();
    }
    for (const auto& r : decoder.changed()) {
      if (r.x < 0 || r.y < 0 || r.width < 1 || r.height < 1 || r.x + r.width > decoder.width() ||
          r.y + r.height > decoder.height()) {
        abort();
      }
    }
  }
  return 0;
}
