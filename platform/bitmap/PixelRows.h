// The row loops of the colour layers' compositing and display transfers, in up to three
// forms that give the same bits: the scalar rules, SSE2 (every x86 build) and AVX2 (chosen
// at run time where the processor has it). Rows of any length and any start; source and
// destination rows do not overlap unless they are the same row.
#pragma once

#include <cstdint>

namespace quillora {
namespace bitmap {

enum class PixelPath { kScalar, kSse2, kAvx2 };

// Pixels in a line of the record a transfer over the background keeps (a cache line).
constexpr int kHeldLine = 16;

struct PixelRows {
  // Source over (SourceOver.h) of each source pixel onto the destination pixel.
  void (*sourceOver)(uint32_t* destination, const uint32_t* source, int count);
  // The same onto destination pixels that are all opaque (REQUIRES alpha 255 each): the
  // same bits, but a clear source pixel leaves its destination unread and unwritten, so
  // the clear spans of a layer cost a read of the layer alone.
  void (*sourceOverOpaque)(uint32_t* destination, const uint32_t* source, int count);
  // Premultiplied copies: each channel c * a / 255, the alpha kept.
  void (*premultiply)(uint32_t* to, const uint32_t* from, int count);
  // Each pixel (alpha a) over colour (alpha cA), premultiplied: a = 255 copies the pixel,
  // a = 0 gives colour; otherwise h = cA - a * cA / 255, each channel
  // (p * a + c * h) / 255 and alpha a + h.
  void (*overColour)(uint32_t* to, const uint32_t* from, int count, uint32_t colour);
  // Each pixel over the background pixel at the same place, opaque: each channel
  // (b * (255 - a) + p * a) / 255, alpha 255.
  void (*overBackground)(uint32_t* to, const uint32_t* from, const uint32_t* background, int count);
  // The same, writing to memory around the caches where the processor can: for transfers
  // much larger than the caches, whose output is not read back soon.
  void (*overBackgroundStreamed)(uint32_t* to, const uint32_t* from, const uint32_t* background, int count);
  // overBackground of lines whole lines of kHeldLine pixels, with held a byte a line: 1
  // where the line of to holds its background as a transfer of clear pixels left it. A
  // line of clear pixels that is held is left unread and unwritten; one that is not gets
  // the background and is held; any other is composed and held no more.
  void (*overBackgroundHeld)(uint32_t* to, const uint32_t* from, const uint32_t* background, int lines,
                             uint8_t* held);
  // The same writing around the caches. REQUIRES to aligned to 32 bytes.
  void (*overBackgroundHeldStreamed)(uint32_t* to, const uint32_t* from, const uint32_t* background, int lines,
                                     uint8_t* held);
};

// Whether every pixel of the row has alpha 0.
bool isClearRow(const uint32_t* row, int count);

// The rows of one form; null when this build or this processor cannot run it.
const PixelRows* pixelRows(PixelPath path);
// The fastest rows this processor runs.
const PixelRows& pixelRows();

}  // namespace bitmap
}  // namespace quillora
