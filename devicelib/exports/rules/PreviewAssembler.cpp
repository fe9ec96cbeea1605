#include "devicelib/exports/rules/PreviewAssembler.h"

namespace qm8_hid_library {

bool VectorPreviewPixels::Create(int32_t width, int32_t height) {
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  return true;
}

void PreviewAssembler::DropRows() { rows_.Drop(); }

PreviewAssembler::Result PreviewAssembler::AddRow(uint16_t height, int16_t rowPosition, const uint8_t* grey,
                                                  uint16_t width) {
  if (!grey || width == 0 || height == 0) return kIgnored;
  // The size comes from the sensor: a picture it cannot mean is refused before any memory.
  if (!PreviewRows::SizeAccepted(width, height)) return kTooLarge;
  if (width != width_ || height != height_) {
    width_ = 0;
    height_ = 0;
    rows_.Drop();
    if (!pixels_.Create(width, height)) return kIgnored;
    width_ = width;
    height_ = height;
  }
  if (!rows_.Present()) rows_.Allocate(height_);
  const int32_t row = PreviewRows::MemoryRow(height_, rowPosition);
  uint32_t* bits = pixels_.Bits();
  if (row < 0 || !bits) return kIgnored;
  // The same memory row as the control's picture, so both faces show one sensor alike.
  uint32_t* line = bits + static_cast<size_t>(row) * static_cast<size_t>(width_);
  for (int32_t x = 0; x < width_; ++x) line[x] = grey[x] * 0x010101u;
  return rows_.Mark(row) ? kComplete : kTaken;
}

}  // namespace qm8_hid_library
