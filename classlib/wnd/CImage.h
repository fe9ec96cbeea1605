// A PNG picture decoded by GDI+ from a stream, from bytes or from a resource (only a PNG
// whose header passes readPngHeader reaches GDI+), held as a 32-bit top-down DIB section with its pixels premultiplied by
// their alpha, as AlphaBlend and layered windows want them. GDI+ must be running (the
// mode's GdiplusSession) while pictures are loaded.
#pragma once

#include <windows.h>
// IStream, which the lean windows.h leaves out.
#include <objidl.h>

#include <cstdint>
#include <utility>

#include "classlib/wnd/CBitmap.h"

class CImage {
 public:
  CImage() = default;
  CImage(CImage&& other) noexcept { *this = std::move(other); }
  CImage& operator=(CImage&& other) noexcept;

  // S_OK; E_INVALIDARG for no data, E_FAIL when GDI+ is not running or the data is not
  // a sound PNG, E_OUTOFMEMORY when the picture is beyond the picture limits. The previous picture is
  // released first, so a failed load leaves the image empty.
  HRESULT Load(IStream* stream);
  HRESULT Load(const void* data, size_t size);
  // A resource of the given type ("PNG") of the module (null: AfxGetResourceHandle()).
  HRESULT LoadFromResource(HINSTANCE module, UINT id, LPCWSTR type = L"PNG");
  void Destroy();

  bool IsNull() const { return !bitmap_.GetSafeHandle(); }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  int GetBPP() const { return IsNull() ? 0 : 32; }
  // Bytes from one row to the next (rows run top-down).
  int GetPitch() const { return width_ * 4; }
  // The top row's first pixel (0xAARRGGBB words, premultiplied), or null.
  void* GetBits() const { return bits_; }
  uint32_t* GetPixelAddress(int x, int y) const;
  operator HBITMAP() const { return bitmap_; }

  // Draws the picture (alpha-blended) at its own size, or stretched into the
  // destination, from the source rectangle (default: the whole picture).
  BOOL Draw(HDC dc, int x, int y) const;
  BOOL Draw(HDC dc, const RECT& destination) const;
  BOOL Draw(HDC dc, const RECT& destination, const RECT& source) const;

 private:
  static HRESULT screen(IStream* stream);
  CBitmap bitmap_;
  uint32_t* bits_ = nullptr;  // inside bitmap_
  int width_ = 0;
  int height_ = 0;
};
