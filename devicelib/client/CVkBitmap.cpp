/*
 * Keeps one GDI DIB section together with its memory DC, its heap-allocated header and the pointer
 * to its pixels. Create first drops the old state through Release and returns to that empty state
 * when a step fails, so Release has to cope with a half-built object. Clear and ClearRect write
 * straight into the pixel memory, and CopyFrom rebuilds the target with Create before copying
 * rows.
 */
#include "devicelib/client/CVkBitmap.h"

#include <cstdlib>
#include <cstring>

#include "devicelib/client/rules/VkBitmapRules.h"

namespace qm8_hid_library {

int CVkBitmap::Release() {
  if (dc_) {
    // GDI does not delete a bitmap that is still selected into a DC, so the earlier object goes
    // back first.
    if (previous_) SelectObject(dc_, previous_);
    DeleteDC(dc_);
  }
  if (bitmap_) DeleteObject(bitmap_);
  std::free(header_);
  header_ = nullptr;
  bitmap_ = nullptr;
  previous_ = nullptr;
  bits_ = nullptr;
  dc_ = nullptr;
  stride_ = 0;
  return 1;
}

int CVkBitmap::Create(int32_t width, int32_t height, int32_t bitCount) {
  Release();
  dc_ = CreateCompatibleDC(nullptr);
  const size_t paletteEntries = bitCount == 8 ? 256 : 0;
  // For 8 bits this is 40 + 256 * 4 = 1064 bytes; calloc leaves biClrUsed at 0, which means the
  // full 256 entries.
  const size_t headerBytes = sizeof(BITMAPINFOHEADER) + paletteEntries * sizeof(RGBQUAD);
  header_ = static_cast<BITMAPINFO*>(std::calloc(1, headerBytes));
  if (!dc_ || !header_) {
    Release();
    return 0;
  }
  BITMAPINFOHEADER& h = header_->bmiHeader;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = width;
  h.biHeight = height;  // positive: bottom-up rows
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bitCount);
  h.biCompression = BI_RGB;
  for (size_t i = 0; i < paletteEntries; ++i) {
    const BYTE grey = static_cast<BYTE>(i);
    header_->bmiColors[i] = RGBQUAD{grey, grey, grey, 0};
  }
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(dc_, header_, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap_ || !bits) {
    Release();
    return 0;
  }
  bits_ = static_cast<uint8_t*>(bits);
  stride_ = VkStride(width, bitCount);
  Clear();
  previous_ = SelectObject(dc_, bitmap_);
  return 1;
}

int CVkBitmap::Clear() {
  if (!bits_ || Height() <= 0) return 0;
  std::memset(bits_, 0, static_cast<size_t>(stride_) * static_cast<size_t>(Height()));
  return 1;
}

int CVkBitmap::ClearRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (!bits_) return 0;
  VkClearRect(bits_, Width(), Height(), BitCount(), stride_, VkRect{left, top, right, bottom});
  return 1;
}

int CVkBitmap::CopyFrom(const CVkBitmap& source) {
  if (&source == this) return bits_ ? 1 : 0;
  // An empty source is refused before Create, so the target keeps its picture.
  if (!source.bits_ || !source.header_) return 0;
  if (!Create(source.Width(), source.Height(), source.BitCount())) return 0;
  if (stride_ == source.stride_)
    std::memcpy(bits_, source.bits_, static_cast<size_t>(stride_) * static_cast<size_t>(Height()));
  return 1;
}

}  // namespace qm8_hid_library
