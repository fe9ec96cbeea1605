// The full-screen page view on the note store: opened by its hot key, a stroke that
// reaches the store's files, a page added and a page turned back; after the restart, the
// stroke read back from the disk.
#include <windows.h>

#include "launchers/boarduser/Steps.h"
#include "os/AwaitTestSupport.h"
#include "platform_windows/input/SystemInputTestSupport.h"

namespace boarduser {

using platform_windows::testsupport::clickAt;
using platform_windows::testsupport::pressKeys;

namespace {

// The page stroke's path: across the middle of the screen, which the page covers.
struct PagePath {
  int left, right, y;
};
PagePath pagePath() {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  return {width * 3 / 8, width * 5 / 8, height * 2 / 5};
}

}  // namespace

// Ink (a pixel off the white paper; the pen is the yellow highlighter picked on the band)
// near the path in most columns of its middle half, where a late or merged move cannot
// shorten it.
bool showsPageStroke(const platform_windows::ReadPixels& screen) {
  const PagePath path = pagePath();
  const int from = path.left + (path.right - path.left) / 4, to = path.right - (path.right - path.left) / 4;
  int columns = 0, inked = 0;
  for (int x = from; x < to; x += 8) {
    ++columns;
    for (int dy = -6; dy <= 42; ++dy) {
      const uint32_t pixel = screenPixel(screen, x, path.y + dy);
      if ((pixel >> 16 & 0xFF) < 0xE0 || (pixel >> 8 & 0xFF) < 0xE0 || (pixel & 0xFF) < 0xE0) {
        ++inked;
        break;
      }
    }
  }
  return inked * 4 > columns * 3;
}

bool pageStrokeShown() {
  platform_windows::ReadPixels screen;
  return platform_windows::readScreenPixels(screen) && showsPageStroke(screen);
}

// Ctrl+Shift+Alt+F9 switches the screen to document mode: the full-screen page view on
// the note store, its grey desk around a white page.
bool openDocument(Run& run) {
  return openDocumentBy(run, [] { pressKeys({VK_CONTROL, VK_SHIFT, VK_MENU, VK_F9}); });
}

bool openDocumentBy(Run& run, void (*pressChord)()) {
  pressChord();
  if (!quillora::testsupport::awaitTrue([&] { return (run.group = shownGroup()) != nullptr; })) return false;
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const PagePath path = pagePath();
  platform_windows::ReadPixels screen;
  const bool shown = quillora::testsupport::awaitTrue([&] {
    return platform_windows::readScreenPixels(screen) && screenPixel(screen, 2, 2) == 0xC0C0C0u &&
           screenPixel(screen, width / 2, path.y - 30) == 0xFFFFFFu;
  });
  return shown && screenSettled() && platform_windows::readScreenPixels(run.page);
}

// A pen stroke on the page, then its ink on the screen and its object record file in
// doc_edit.
bool drawPageStroke(Run& run) {
  run.objects = objectFiles();
  if (showsPageStroke(run.page)) return false;  // the store did not start empty
  const PagePath path = pagePath();
  dragAcross(path.left, path.right, path.y);
  platform_windows::ReadPixels screen;
  if (!quillora::testsupport::awaitTrue([&] { return platform_windows::readScreenPixels(screen) && showsPageStroke(screen); })) {
    return false;
  }
  return quillora::testsupport::awaitTrue([&] { return objectFiles() == run.objects + 1; });
}

// The add button on the right edge puts a blank page after this one and turns to it.
bool addPage(Run&) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  const int side = sideButton(height, width);
  clickAt(width - side / 2, 9 * height / 14 + side / 2);
  platform_windows::ReadPixels screen;
  return quillora::testsupport::awaitTrue([&] {
    return platform_windows::readScreenPixels(screen) && !showsPageStroke(screen) && screenSettled();
  });
}

// The previous-page button on the left edge turns back to the stroke's page.
bool turnPage(Run&) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  const int side = sideButton(height, width);
  clickAt(side / 2, height / 2 + side / 2);
  platform_windows::ReadPixels screen;
  return quillora::testsupport::awaitTrue([&] {
    return platform_windows::readScreenPixels(screen) && showsPageStroke(screen) && screenSettled();
  });
}

// After the restart: the page view shows the first page with the stroke, read back from
// the store's files.
bool readBack(Run& run) {
  platform_windows::ReadPixels screen;
  const bool found = quillora::testsupport::awaitTrue([&] {
    return platform_windows::readScreenPixels(screen) && showsPageStroke(screen);
  });
  return found && screenSettled() && IsWindow(run.group);
}

}  // namespace boarduser
