#include "record/screen/GdiFrameSource.h"

#include <cstring>
#include <vector>

namespace quillora::record {

namespace {

media::ScreenRect screenRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// A copy that took less is no first copy any more.
constexpr LONGLONG kUsualCopyMs = 50;

}  // namespace

GdiFrameSource::GdiFrameSource(DWORD rop, std::function<DisplayLayout()> layout)
    : rop_(rop), layout_(std::move(layout)) {}

GdiFrameSource::~GdiFrameSource() { end(); }

bool GdiFrameSource::locate(const RECT& rect) {
  const DisplayLayout layout = layout_();
  std::vector<media::ScreenRect> monitors;
  for (const DisplayMonitor& monitor : layout.monitors) monitors.push_back(screenRect(monitor.rect));
  area_ = media::findCaptureArea(screenRect(rect), monitors, screenRect(layout.virtualScreen));
  device_.clear();
  if (area_.kind == media::CaptureArea::Kind::kMonitor) device_ = layout.monitors[static_cast<size_t>(area_.monitor)].device;
  return area_.kind != media::CaptureArea::Kind::kNone;
}

bool GdiFrameSource::begin() {
  end();
  if (area_.kind == media::CaptureArea::Kind::kNone) return false;
  desktopDc_ = area_.kind == media::CaptureArea::Kind::kVirtualScreen;
  screen_ = desktopDc_ ? GetDC(nullptr) : CreateDCW(device_.c_str(), nullptr, nullptr, nullptr);
  if (screen_ == nullptr) return false;
  memory_ = CreateCompatibleDC(screen_);
  bitmap_ = CreateCompatibleBitmap(screen_, area_.width, area_.height);
  if (memory_ == nullptr || bitmap_ == nullptr) {
    end();
    return false;
  }
  previous_ = SelectObject(memory_, bitmap_);
  BITMAP info = {};
  GetObjectW(bitmap_, sizeof info, &info);
  rowBytes_ = info.bmWidthBytes;
  // The copy hands on 32-bit rows; a screen of another depth gets a 32-bit bitmap.
  if (info.bmBitsPixel != 32) {
    SelectObject(memory_, previous_);
    DeleteObject(bitmap_);
    BITMAPINFO header = {};
    header.bmiHeader.biSize = sizeof header.bmiHeader;
    header.bmiHeader.biWidth = area_.width;
    header.bmiHeader.biHeight = -area_.height;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(screen_, &header, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap_ == nullptr) {
      end();
      return false;
    }
    previous_ = SelectObject(memory_, bitmap_);
    rowBytes_ = area_.width * 4;
  }
  // Under Wine the first two copies of a screen take a fifth of a second each, the rest a
  // few milliseconds: they are taken here, before the recording's time 0, until one comes
  // at a usual cost (four at most).
  std::vector<uint8_t> first(static_cast<size_t>(rowBytes_) * static_cast<size_t>(area_.height));
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  for (int i = 0; i < 4; ++i) {
    LARGE_INTEGER before, after;
    QueryPerformanceCounter(&before);
    if (!copy(first.data())) break;
    QueryPerformanceCounter(&after);
    if ((after.QuadPart - before.QuadPart) * 1000 < frequency.QuadPart * kUsualCopyMs) break;
  }
  return true;
}

bool GdiFrameSource::copy(uint8_t* pixels) {
  if (memory_ == nullptr) return false;
  if (!BitBlt(memory_, 0, 0, area_.width, area_.height, screen_, area_.sourceX, area_.sourceY, rop_)) return false;
  const LONG bytes = rowBytes_ * area_.height;
  return GetBitmapBits(bitmap_, bytes, pixels) == bytes;
}

void GdiFrameSource::end() {
  if (memory_ != nullptr && previous_ != nullptr) SelectObject(memory_, previous_);
  previous_ = nullptr;
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
  bitmap_ = nullptr;
  if (memory_ != nullptr) DeleteDC(memory_);
  memory_ = nullptr;
  if (screen_ != nullptr) {
    if (desktopDc_) {
      ReleaseDC(nullptr, screen_);
    } else {
      DeleteDC(screen_);
    }
  }
  screen_ = nullptr;
}

}  // namespace quillora::record
