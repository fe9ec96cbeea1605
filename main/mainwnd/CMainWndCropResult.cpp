// The main window's crop results: the picture a crop made, to the clipboard (with its
// base64 text when asked) or to a file.
#include <cstring>
#include <string>
#include <vector>

#include "classlib/wnd/CBitmap.h"
#include "main/host/HostCalls.h"
#include "main/mainwnd/Base64Lines.h"
#include "main/mainwnd/CMainWndScreens.h"
#include "main/dialogs/cropsave/DSavePngDialog.h"
#include "main/screens/PopupRule.h"
#include "platform/Log.h"
#include "platform/stroke/engine/StrokePictureParam.h"
#include "platform_windows/gdi/GdiplusPngCodec.h"
#include "platform_windows/text/LanguageText.h"

namespace main {

// --- crop results ---

void CMainWnd::applyCropResult(quillora::stroke::StrokePictureParam* result) {
  using quillora::stroke::StrokePictureParam;
  // A null result and an action outside these three end here without a log line. The three
  // accepted ones share the checks and the PNG encoding below.
  if (!result || (result->action != StrokePictureParam::kClipboard &&
                  result->action != StrokePictureParam::kClipboardWithBase64 &&
                  result->action != StrokePictureParam::kSaveFile)) {
    return;
  }
  // The picture stays owned by result, so the caller has to keep result alive until this returns.
  quillora::bitmap::wBitmap32* picture = result->picture.get();
  if (!picture || !picture->pixels()) {
    quillora::logError(QX_HERE, "MM", "EmptyBmp");
    return;
  }
  const int32_t width = picture->width(), height = picture->height();
  // Encoding comes before the split by action because both the saver and the clipboard take the
  // PNG bytes. A failure here leaves the open popup and the clipboard's old contents as they were.
  quillora::Bytes png;
  platform_windows::GdiplusPngCodec codec;
  const auto status = codec.encode(reinterpret_cast<const uint32_t*>(picture->pixels()), width, height,
                                   picture->pitch(), png);
  if (!status.ok() || png.empty()) {
    quillora::logError(QX_HERE, "MM", "can't encode bitmap (%d:%d)", static_cast<int>(status.status),
                       static_cast<int>(status.lastError));
    return;
  }
  if (result->action == StrokePictureParam::kSaveFile) {
    deletePopup();
    screens::MonitorInfo monitor;
    const bool found = currentMonitor(monitor);
    RECT work = found ? toRect(monitor.rect) : RECT{};
    if (found) {
      // The work area, which leaves out the taskbar, replaces the full rectangle only when Windows
      // reports a monitor with exactly the same bounds. MonitorFromRect returns the nearest
      // monitor even for a stale rectangle, hence the comparison.
      MONITORINFO info = {sizeof info};
      const HMONITOR handle = MonitorFromRect(&work, MONITOR_DEFAULTTONEAREST);
      if (GetMonitorInfoW(handle, &info) && EqualRect(&info.rcMonitor, &work)) work = info.rcWork;
    }
    // The saver gets its own copy of the bytes, since png ends with this call.
    popup_ = dialogs::DSavePngDialog::start(*this, std::vector<uint8_t>(png.data(), png.data() + png.size()), work);
    return;
  }
  // From here on a return has to close the clipboard first, or other programs could not open it.
  if (!::OpenClipboard(GetSafeHwnd())) {
    quillora::logError(QX_HERE, "MM", "OpenClipboard Err");
    return;
  }
  // SetClipboardData wants movable memory. If an allocation fails, that one format is left out and
  // the others still go on.
  HGLOBAL pngBlock = GlobalAlloc(GMEM_MOVEABLE, static_cast<size_t>(png.size()));
  if (pngBlock) {
    std::memcpy(GlobalLock(pngBlock), png.data(), static_cast<size_t>(png.size()));
    GlobalUnlock(pngBlock);
  }
  // The block has to hold the 23-character prefix as well as the base64 text.
  const size_t textSize = base64BlockSize(static_cast<size_t>(png.size()));
  HGLOBAL textBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, textSize);
  if (textBlock) {
    char* text = static_cast<char*>(GlobalLock(textBlock));
    static constexpr char kPrefix[] = "data:image/png;base64,\r";
    std::memcpy(text, kPrefix, sizeof kPrefix - 1);
    // The prefix is copied without its terminator, so the encoded text starts right behind the
    // carriage return.
    base64Encode(png.data(), static_cast<size_t>(png.size()), text + sizeof kPrefix - 1);
    GlobalUnlock(textBlock);
  }
  // Emptying makes this window the clipboard's owner and throws out the old formats, so it has to
  // come before the first SetClipboardData. On failure both blocks still belong to this method and
  // are freed here.
  if (!EmptyClipboard()) {
    quillora::logError(QX_HERE, "MM", "EmptyClipboard Err(%lu)", static_cast<unsigned long>(GetLastError()));
    CloseClipboard();
    if (pngBlock) GlobalFree(pngBlock);
    if (textBlock) GlobalFree(textBlock);
    return;
  }
  if (result->action == StrokePictureParam::kClipboardWithBase64 && textBlock &&
      SetClipboardData(CF_TEXT, textBlock)) {
    // After a successful SetClipboardData the system owns the block. Clearing the pointer keeps
    // the next line from freeing it; a block not wanted or not accepted is freed there.
    textBlock = nullptr;
  }
  if (textBlock) GlobalFree(textBlock);
  if (pngBlock && !SetClipboardData(RegisterClipboardFormatW(L"PNG"), pngBlock)) {
    quillora::logError(QX_HERE, "MM", "SetClipboardData Err(%lu)", static_cast<unsigned long>(GetLastError()));
    GlobalFree(pngBlock);
  }
  // The bitmap: the background colour, opaque, with the picture drawn over it.
  CBitmap mixedPicture;
  void* bits = nullptr;
  const HDC screen = ::GetDC(nullptr);
  if (mixedPicture.CreateDIBSection32(width, height, &bits)) {
    const uint32_t colour = static_cast<uint32_t>(result->backgroundColour);
    // COLORREF keeps red in the low byte, the pixels keep blue there, so the two change places:
    // 0x0000FF (red) becomes 0xFFFF0000.
    const uint32_t back = 0xFF000000u | ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    auto* out = static_cast<uint32_t*>(bits);
    for (int32_t y = 0; y < height; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(picture->pixels()) + static_cast<size_t>(y) * picture->pitch();
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t p = row[x], a = p >> 24;
        uint32_t mixed = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
          const uint32_t over = (p >> shift) & 0xFF, under = (back >> shift) & 0xFF;
          // Adding 127 rounds to the nearest value. With over 200, under 100 and alpha 128: (25600
          // + 12700 + 127) / 255 = 150. Alpha 0 gives the background exactly, alpha 255 the
          // picture.
          mixed |= ((over * a + under * (255 - a) + 127) / 255) << shift;
        }
        // The target rows are width pixels apart, as 32-bit rows need no padding; the source rows
        // are pitch pixels apart.
        out[static_cast<size_t>(y) * width + x] = mixed;
      }
    }
    // The clipboard takes a device-dependent bitmap.
    HBITMAP copy = CreateCompatibleBitmap(screen, width, height);
    const HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
    const HGDIOBJ oldFrom = SelectObject(from, mixedPicture), oldTo = SelectObject(to, copy);
    BitBlt(to, 0, 0, width, height, from, 0, 0, SRCCOPY);
    // Both bitmaps leave their DCs before those are deleted: a bitmap still selected in a DC can
    // be neither handed to the clipboard nor deleted properly.
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
    // The copy belongs to the system once accepted, and is deleted here only when refused.
    if (!SetClipboardData(CF_BITMAP, copy)) DeleteObject(copy);
  }
  ::ReleaseDC(nullptr, screen);
  showAdviceBox(platform_windows::GetText(L"CropTool", L"CRP_CLPMSG"), 1, 0, 0);
  CloseClipboard();
}

}  // namespace main
