#pragma once
// The device library's own DIB-section bitmap, into which a sensor picture is assembled:
// bottom-up rows, 8 bits with a grey palette or 32 bits, selected into a memory DC.
// clang-format off
#include <windows.h>
// clang-format on

#include <cstdint>

namespace qm8_hid_library {

class CVkBitmap {
 public:
  CVkBitmap() = default;
  virtual ~CVkBitmap() { Release(); }
  CVkBitmap(const CVkBitmap&) = delete;
  CVkBitmap& operator=(const CVkBitmap&) = delete;

  virtual int ClearRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  virtual int Clear();

  // 1 or 0; any other depth than 8 or 32 is created with a stride of 0.
  int Create(int32_t width, int32_t height, int32_t bitCount);
  int Release();
  int CopyFrom(const CVkBitmap& source);

  HDC GetDC() const { return dc_; }
  uint8_t* GetBits() const { return bits_; }
  int32_t GetStride() const { return stride_; }
  const BITMAPINFO* GetHeader() const { return header_; }
  int32_t Width() const { return header_ ? header_->bmiHeader.biWidth : 0; }
  int32_t Height() const { return header_ ? header_->bmiHeader.biHeight : 0; }
  int32_t BitCount() const { return header_ ? header_->bmiHeader.biBitCount : 0; }

 private:
  BITMAPINFO* header_ = nullptr;  // owned, with the palette behind it for 8 bits
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;  // what the DC held before the bitmap
  uint8_t* bits_ = nullptr;     // owned by the bitmap
  HDC dc_ = nullptr;
  int32_t stride_ = 0;
};

}  // namespace qm8_hid_library
