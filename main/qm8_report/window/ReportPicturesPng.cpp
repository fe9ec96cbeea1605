/*
 * Turns the sensor's pixels, or a placeholder drawn with GDI, into PNG files. Both ways end in
 * encodeAndWrite, which expects rows bottom-up, flips them, makes them opaque and hands the
 * encoded bytes to writeFile. Nothing is returned: a failure at any step shows only in the missing
 * file.
 */
#include "main/qm8_report/window/ReportPicturesPng.h"

#include <windows.h>

#include <vector>

#include "platform/Bytes.h"
#include "platform_windows/gdi/CVkBitmap.h"
#include "platform_windows/gdi/GdiplusPngCodec.h"

namespace main::qm8_report {

namespace {

// The whole file or nothing: a partly written picture is removed.
void writeFile(const CString& path, const quillora::Bytes& bytes) {
  HANDLE file = CreateFileW(path.GetString(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  // A short write can still report success, as on a full disk, so the count is compared too.
  if (!ok || written != static_cast<DWORD>(bytes.size())) DeleteFileW(path.GetString());
}

// Rows top-down, every pixel opaque: the sensor leaves the top byte unset.
void encodeAndWrite(const CString& path, int32_t width, int32_t height, const uint32_t* bottomUp) {
  std::vector<uint32_t> topDown(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y) {
    // With a height of 3, target rows 0, 1 and 2 read source rows 2, 1 and 0.
    const uint32_t* source = bottomUp + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width);
    uint32_t* target = topDown.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int32_t x = 0; x < width; ++x) target[x] = source[x] | 0xFF000000u;
  }
  quillora::Bytes png;
  platform_windows::GdiplusPngCodec codec;
  // Returns before the file is opened, so a failed encoding leaves an older picture at this path
  // as it was.
  if (!codec.encode(topDown.data(), width, height, width, png).ok() || png.empty()) return;
  writeFile(path, png);
}

}  // namespace

void ReportPicturesPng::savePicture(const CString& path, int32_t width, int32_t height, const uint32_t* bottomUp) {
  // Guards the size calculation, where a negative side would turn into a huge unsigned number.
  if (!bottomUp || width <= 0 || height <= 0) return;
  encodeAndWrite(path, width, height, bottomUp);
}

void ReportPicturesPng::saveNoImage(const CString& path) {
  platform_windows::CVkBitmap bitmap;
  if (!bitmap.create(32, kNoImageWidth, kNoImageHeight) || !bitmap.dc()) return;
  HDC dc = bitmap.dc();
  RECT all = {0, 0, kNoImageWidth, kNoImageHeight};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  SetBkColor(dc, RGB(0, 0, 0));
  SetTextColor(dc, RGB(255, 255, 255));
  SetBkMode(dc, OPAQUE);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  DrawTextW(dc, L"No Image", -1, &all, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  SelectObject(dc, old);
  // GDI may still hold the drawing calls in its batch; the bits are read directly below, so it
  // must finish them first.
  GdiFlush();
  // The bitmap's rows: bottom-up when its height is positive.
  std::vector<uint32_t> pixels(static_cast<size_t>(kNoImageWidth) * kNoImageHeight);
  const bool bottomUp = bitmap.height() > 0;
  for (int y = 0; y < kNoImageHeight; ++y) {
    // Brings both layouts to the bottom-up order encodeAndWrite expects: in a top-down bitmap y =
    // 0 reads row 48, the lowest of the 49.
    const int row = bottomUp ? y : kNoImageHeight - 1 - y;
    const auto* source = reinterpret_cast<const uint32_t*>(bitmap.bits() + static_cast<size_t>(row) * bitmap.stride());
    std::copy(source, source + kNoImageWidth, pixels.begin() + static_cast<ptrdiff_t>(y) * kNoImageWidth);
  }
  encodeAndWrite(path, kNoImageWidth, kNoImageHeight, pixels.data());
}

}  // namespace main::qm8_report
