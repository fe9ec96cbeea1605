/*
 * Turns a picture file into a bitmap of the board's own, refusing bad input as early as it can.
 * The path is judged before the file is opened, the size before the pixels are decoded, and only
 * then are the rows copied out of GDI+. The drive question goes through a replaceable function
 * pointer.
 */
#include "main/view/BackgroundPictureFile.h"

#include <windows.h>

// gdiplus.h needs the property ids that WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>
#include <propidl.h>

#include <gdiplus.h>

#include <cstring>
#include <memory>

#include "classlib/PngHeader.h"
#include "os/LocalDrivePath.h"
#include "platform/Log.h"
#include "platform_windows/gdi/LoadBitmapFile.h"

namespace main {
namespace view {

using quillora::Ptr;
using quillora::bitmap::wBitmap32;

namespace {

bool systemDriveIsRemote(wchar_t letter) {
  // GetDriveTypeW wants the root with its trailing backslash, such as "C:\".
  const wchar_t root[] = {letter, L':', L'\\', 0};
  return GetDriveTypeW(root) == DRIVE_REMOTE;
}

// A plain pointer without a lock, so it must be replaced and read on the same thread.
bool (*driveIsRemote)(wchar_t) = systemDriveIsRemote;

}  // namespace

void setDriveIsRemote(bool (*answer)(wchar_t letter)) { driveIsRemote = answer ? answer : systemDriveIsRemote; }

bool backgroundPathAllowed(const wchar_t* path) {
  if (!path) return false;
  if (quillora::os::isLocalDrivePath(quillora::os::wideToUtf16(path),
                                     [](quillora::os::Utf16Char letter) { return driveIsRemote(letter); })) {
    return true;
  }
  quillora::logError(QX_HERE, "QX", "background picture refused: not a full path on a local drive");
  return false;
}

Ptr<wBitmap32> readBackgroundPicture(const wchar_t* path) {
  if (!backgroundPathAllowed(path)) return nullptr;
  std::unique_ptr<Gdiplus::Bitmap> image = platform_windows::loadBitmapFile(path);
  if (!image || image->GetLastStatus() != Gdiplus::Ok) {
    quillora::logError(QX_HERE, "QX", "background picture not read");
    return nullptr;
  }
  const UINT width = image->GetWidth(), height = image->GetHeight();
  // Checked before the pixels are locked: the lock would decode the whole size.
  if (!quillora::pictureSizeAllowed(width, height)) {
    quillora::logError(QX_HERE, "QX", "background picture %ux%u refused", width, height);
    return nullptr;
  }
  Gdiplus::Rect all(0, 0, static_cast<INT>(width), static_cast<INT>(height));
  Gdiplus::BitmapData data{};
  // GDI+ converts other pixel formats to the one asked for here, so the copy below can count on 4
  // bytes per pixel.
  if (image->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok) {
    quillora::logError(QX_HERE, "QX", "background picture not locked");
    return nullptr;
  }
  Ptr<wBitmap32> picture = wBitmap32::create(static_cast<int>(width), static_cast<int>(height));
  // If no bitmap could be made, only the copy is skipped: the pixels must still be unlocked before
  // null is returned.
  if (picture) {
    for (UINT y = 0; y < height; ++y) {
      // Rows are copied one by one because Stride can be wider than the pixels, or negative for a
      // bottom-up image. The signed ptrdiff_t keeps the offset right in that case.
      std::memcpy(picture->row(static_cast<int>(y)), static_cast<const uint8_t*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride,
                  static_cast<size_t>(width) * 4);
    }
  }
  image->UnlockBits(&data);
  return picture;
}

}  // namespace view
}  // namespace main
