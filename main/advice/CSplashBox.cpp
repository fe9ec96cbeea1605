/*
 * Shows two kinds of picture as fading windows: the start splash at the bottom right of the
 * primary work area, and a host's picture in the popup stack. GDI+ decodes each picture, its
 * pixels are copied out, and composeSplashPixel turns them into what the layered bitmap takes. The
 * constructors prepare pixels only; placing waits for draw, which has the layout. The built-in
 * splash can also have a cover that reveal_ wears away, and each change to it means a new compose.
 * When the fade is over, draw asks the owner to remove the box.
 */
#include "main/advice/CSplashBox.h"

// PROPID for GDI+, which the lean windows.h leaves out.
#include <objidl.h>
#include <propidl.h>

#include <gdiplus.h>

#include <algorithm>

#include "main/advice/CAdviceMainWnd.h"
#include "main/advice/PopupGeometry.h"
#include "main/host/CodeModule.h"
#include "main/host/HostCalls.h"
#include "os/TickCount.h"
#include "platform/Log.h"
#include "platform_windows/gdi/LoadPngBitmap.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/text/AliasText.h"
#include "platform_windows/text/LanguageText.h"

namespace main {

namespace {

constexpr int32_t kSplashDuration = 5000;

// The picture's straight ARGB pixels; null when it has none.
quillora::Ptr<quillora::bitmap::wBitmap32> pixelsOf(Gdiplus::Bitmap* picture) {
  if (!picture || picture->GetLastStatus() != Gdiplus::Ok) return nullptr;
  const int width = static_cast<int>(picture->GetWidth());
  const int height = static_cast<int>(picture->GetHeight());
  if (width <= 0 || height <= 0) return nullptr;
  quillora::Ptr<quillora::bitmap::wBitmap32> pixels = quillora::bitmap::wBitmap32::create(width, height);
  if (!pixels) return nullptr;
  Gdiplus::Rect all(0, 0, width, height);
  Gdiplus::BitmapData data = {};
  if (picture->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok) return nullptr;
  for (int y = 0; y < height; ++y) {
    // The stride may exceed the width in bytes, or be negative for bottom-up rows, so each row is
    // found through it.
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(data.Scan0) + y * data.Stride);
    std::copy(row, row + width, pixels->row(y));
  }
  picture->UnlockBits(&data);
  return pixels;
}

std::unique_ptr<Gdiplus::Bitmap> loadFile(const CString& file) {
  if (file.IsEmpty()) return nullptr;
  // GDI+ reports a bad file through the status, and holds the file open while the Bitmap lives;
  // callers copy the pixels and let it go.
  auto picture = std::make_unique<Gdiplus::Bitmap>(file.GetString(), TRUE);
  if (picture->GetLastStatus() != Gdiplus::Ok) return nullptr;
  return picture;
}

// Premultiplied pixels into the layered bitmap.
void showPixels(const quillora::bitmap::wBitmap32& pixels, platform_windows::CVkBitmap& layered) {
  if (layered.width() != pixels.width() || layered.height() != pixels.height()) {
    if (!layered.create(32, pixels.width(), pixels.height())) return;
  }
  for (int y = 0; y < pixels.height(); ++y) {
    auto* to = reinterpret_cast<uint32_t*>(layered.row(y));
    const uint32_t* from = pixels.row(y);
    // A cover pixel of 0 is fully transparent, leaving the picture alone.
    for (int x = 0; x < pixels.width(); ++x) to[x] = composeSplashPixel(0, from[x]);
  }
}

// FALSE ends the enumeration at the primary monitor. If none is found, the caller's rectangle
// keeps its preset value.
BOOL CALLBACK findPrimaryWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM area) {
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info) && (info.dwFlags & MONITORINFOF_PRIMARY)) {
    *reinterpret_cast<RECT*>(area) = info.rcWork;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

CString getSplashPictureFile() { return queryHostString(CString(L""), host::kStringSplash); }
CString getUserSplashFile() { return queryHostString(CString(L""), host::kStringUserSplash); }

CSplashBox::CSplashBox(CAdviceMainWnd& owner) : CAdviceBox(owner, 0, std::u16string(), 0, kSplashDuration, 0) {
  std::unique_ptr<Gdiplus::Bitmap> picture = loadFile(getSplashPictureFile());
  if (picture) base_ = pixelsOf(picture.get());
  if (!base_) {
    picture = platform_windows::loadPngBitmap(1042, codeModule());
    base_ = pixelsOf(picture.get());
    std::unique_ptr<Gdiplus::Bitmap> cover = platform_windows::loadPngBitmap(1043, codeModule());
    cover_ = pixelsOf(cover.get());
    // compose walks both pictures by the base's size, so a cover of another size is dropped and
    // the picture shows uncovered from the start.
    if (cover_ && base_ && (cover_->width() != base_->width() || cover_->height() != base_->height())) cover_ = nullptr;
    if (cover_) reveal_ = std::make_unique<SplashReveal>(*cover_, owner.clock().now());
  }
  compose();
  // INT_MAX marks the box as not placed yet; draw replaces it once.
  right_ = INT_MAX;
  y_ = 0;
}

CSplashBox::~CSplashBox() = default;

void CSplashBox::compose() {
  if (!base_) return;
  if (!cover_) {
    showPixels(*base_, picture_);
    return;
  }
  if (picture_.width() != base_->width() || picture_.height() != base_->height()) {
    if (!picture_.create(32, base_->width(), base_->height())) return;
  }
  for (int y = 0; y < base_->height(); ++y) {
    auto* to = reinterpret_cast<uint32_t*>(picture_.row(y));
    const uint32_t* over = cover_->row(y);
    const uint32_t* under = base_->row(y);
    for (int x = 0; x < base_->width(); ++x) to[x] = composeSplashPixel(over[x], under[x]);
  }
}

int CSplashBox::draw(uint32_t now, const AdviceLayout& layout) {
  ++draws_;
  if (!window_ || layout.fontHeight == 0 || !base_) return 0;
  bool changed = false;
  // The first usable draw fixes the place for good. A picture 300 high over a work area ending at
  // 1040 gets y_ 740.
  if (right_ == INT_MAX) {
    RECT area = {layout.left, layout.top, layout.right, layout.top + GetSystemMetrics(SM_CYFULLSCREEN)};
    EnumDisplayMonitors(nullptr, nullptr, findPrimaryWorkArea, reinterpret_cast<LPARAM>(&area));
    right_ = area.right;
    y_ = area.bottom - base_->height();
    changed = true;
  }
  if (reveal_ && reveal_->advance(now)) {
    compose();
    changed = true;
  }
  const PopupFade::Step step = fade_.tick(now, 50);
  if (step == PopupFade::kGone) {
    quillora::logInfo(QX_HERE, "Advice", "DestroySplashBox");
    owner_.removeBox(this);
    return 0;
  }
  changed = changed || step == PopupFade::kChanged;
  // Once true, the time condition holds for the following ticks too, so the flag keeps the notice
  // to one request.
  if (!askedForVersion_ && quillora::os::tickDifference(fade_.end(), now) <= 1100) {
    askedForVersion_ = true;
    CString version;
    version.Format(platform_windows::GetText(nullptr, L"QX_NVER").GetString(), 3, 12, 5, 4363);
    showAdviceBox(platform_windows::aliasText((CString(L"Quillora3 ") + version).GetString()), 1, 5000, 0);
  }
  if (changed) showPicture(picture_, right_ - base_->width(), y_, fade_.alpha(), true);
  return 0;
}

void CSplashBox::onClick(POINT) {
  // Uncovers the picture first, so that no half-revealed one fades out.
  if (reveal_) {
    reveal_->clear();
    compose();
  }
  closeFast();
}

CUserSplashBox::CUserSplashBox(CAdviceMainWnd& owner, const CString& pictureFile)
    : CAdviceBox(owner, 0, std::u16string(), 0, kSplashDuration, 0) {
  std::unique_ptr<Gdiplus::Bitmap> picture = loadFile(pictureFile);
  // A picture that cannot be loaded leaves picture_ without bits: the box then runs out its time
  // unseen and takes no room.
  if (quillora::Ptr<quillora::bitmap::wBitmap32> pixels = pixelsOf(picture.get())) showPixels(*pixels, picture_);
  right_ = INT_MAX;
  y_ = 0;
}

int CUserSplashBox::draw(uint32_t now, const AdviceLayout& layout) {
  ++draws_;
  if (!window_ || layout.fontHeight == 0) return 0;
  // Halfway up while nothing above has taken room. Compared with the first place itself:
  // 71 per mille rounded down equals it at 800 lines, and the box would sit lower there.
  const int32_t wanted = layout.nextTop - layout.top <= (layout.bottom - layout.top) * 70 / 1000
                             ? (layout.top + layout.nextTop) / 2
                             : layout.nextTop;
  // With top 0 and bottom 1000 the limit is 70: a nextTop of 70 gives wanted 35, one of 71 stays
  // 71.
  moveTowards(y_, right_, wanted, layout.right);
  if (fade_.waiting(now)) return 0;
  if (fade_.tick(now, 50) == PopupFade::kGone) {
    quillora::logInfo(QX_HERE, "Advice", "DestroyAdviceBox");
    owner_.removeBox(this);
    return 0;
  }
  if (!picture_.bits()) return 0;
  showPicture(picture_, right_ - layout.margin - picture_.width(), y_, fade_.alpha(), true);
  // nextTop plus this result is the picture's lower edge at its wanted place: nextTop 70, wanted
  // 35 and height 200 return 165, and 70 + 165 = 35 + 200. Using wanted rather than y_ keeps the
  // result steady while the box is still moving.
  return picture_.height() + wanted - layout.nextTop;
}

}  // namespace main
